#!/usr/bin/env bash
# Compiles the bundled example in a fresh copy of examples/ with the trace
# and extract-strings mode on, requires a run without warnings or errors and
# every output file, and has varndump check every compiled file.
#
#   example_compiles.sh VARNC VARNDUMP EXAMPLES_DIR
set -u
varnc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
varndump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/varn-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$3/." "$work/"
cd "$work" || exit 1
"$varnc" quest.a -trace -extract_strings > .stdout 2>&1
status=$?
if [ $status -ne 0 ] || ! tail -1 .stdout | grep -qx "0 warnings, 0 errors."; then
  echo "varnc quest.a (status $status):"
  cat .stdout
  exit 1
fi
for f in quest.h quest.prc DEBUG.INC quest.gen quest.cht quest.pht quest.rht DEBUG.GEN DEBUG.CHT DEBUG.PHT \
         DEBUG.RHT debug.files debug.rooms debug.events UserFunc.Inc identhash.cm strhash.cm quest. quest.txt \
         quest.a_ quest_items.a_; do
  [ -f "$f" ] || { echo "not written: $f"; exit 1; }
done
"$varndump" --check .
