#!/usr/bin/env bash
# Compiles a script with varnc in a fresh copy of its folder, then checks the
# compiled files it wrote with varndump.
#
#   compile_and_check.sh VARNC VARNDUMP DIR SCRIPT [VARNC-ARGS...]
set -u
varnc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
varndump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source_dir=$(cd "$3" && pwd)
script=$4
shift 4

work=$(mktemp -d "${TMPDIR:-/tmp}/varndump-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/." "$work/"
cd "$work" || exit 1

"$varnc" "$script" "$@" > .varnc_stdout 2>&1
status=$?
if ! compgen -G "*.gen" > /dev/null && [ ! -f DEBUG.GEN ]; then
  echo "varnc (status $status) wrote no compiled script files:"
  cat .varnc_stdout
  exit 1
fi
"$varndump" --check .
