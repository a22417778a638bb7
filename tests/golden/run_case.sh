#!/usr/bin/env bash
# Runs one golden case of varnc and compares its results byte for byte.
#
#   run_case.sh VARNC CASE_DIR [VARNDUMP]
#
# A case folder holds:
#   args              the command-line arguments, one per line (may be empty)
#   expected_stdout   what varnc prints
#   expected_status   its exit status
#   expected/         output files to compare (path relative to the working dir)
# and any other files (scripts, error files): these are copied into a fresh
# working directory in which varnc runs. Given VARNDUMP, the compiled script
# files the run wrote (if any) are checked with `varndump --check` as well.
#
# With VARN_BLESS=1 the case's expectations are rewritten from the actual run
# (stdout, status and every file already listed under expected/). Run it only
# after reviewing the diff a failing run prints.
set -u
varnc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
name=$(basename "$case_dir")

work=$(mktemp -d "${TMPDIR:-/tmp}/varn-golden-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Copy the inputs, leaving out the expectations.
(cd "$case_dir" && find . -mindepth 1 -maxdepth 1 \
   ! -name args ! -name expected_stdout ! -name expected_status ! -name expected \
   -exec cp -r {} "$work/" \;)

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done < "$case_dir/args"
fi

(cd "$work" && "$varnc" "${args[@]+"${args[@]}"}" > "$work/.stdout" 2> "$work/.stderr")
status=$?

if [ "${VARN_BLESS:-0}" = 1 ]; then
  cp "$work/.stdout" "$case_dir/expected_stdout"
  echo "$status" > "$case_dir/expected_status"
  if [ -d "$case_dir/expected" ]; then
    (cd "$case_dir/expected" && find . -type f) | while IFS= read -r f; do
      if [ -f "$work/$f" ]; then cp "$work/$f" "$case_dir/expected/$f"; else echo "not produced, left as it was: $f"; fi
    done
  fi
  echo "blessed $name"
  exit 0
fi

failed=0
if ! cmp -s "$work/.stdout" "$case_dir/expected_stdout"; then
  echo "--- standard output differs (expected vs actual):"
  diff -u "$case_dir/expected_stdout" "$work/.stdout" | head -100
  failed=1
fi
expected_status=$(tr -d '[:space:]' < "$case_dir/expected_status")
if [ "$status" != "$expected_status" ]; then
  echo "--- exit status: expected $expected_status, got $status"
  failed=1
fi
if [ -d "$case_dir/expected" ]; then
  while IFS= read -r f; do
    if [ ! -f "$work/$f" ]; then
      echo "--- file not written: $f"
      failed=1
    elif ! cmp -s "$case_dir/expected/$f" "$work/$f"; then
      echo "--- file differs: $f"
      if grep -qI . "$case_dir/expected/$f" 2>/dev/null || [ ! -s "$case_dir/expected/$f" ]; then
        diff -u "$case_dir/expected/$f" "$work/$f" | head -100
      else
        cmp -l "$case_dir/expected/$f" "$work/$f" | head -20
      fi
      failed=1
    fi
  done < <(cd "$case_dir/expected" && find . -type f | sed 's|^\./||' | sort)
fi
if [ $# -ge 3 ] && { compgen -G "$work/*.gen" > /dev/null || [ -f "$work/DEBUG.GEN" ]; }; then
  if ! (cd "$work" && "$3" --check . > "$work/.dump_stdout" 2>&1); then
    echo "--- varndump finds problems in the compiled files:"
    head -50 "$work/.dump_stdout"
    failed=1
  fi
fi
if [ -s "$work/.stderr" ]; then
  echo "--- standard error:"
  head -50 "$work/.stderr"
fi
if [ $failed -ne 0 ]; then
  echo "golden case $name FAILED; after reviewing the diff, regenerate with:"
  echo "  VARN_BLESS=1 $0 $1 $case_dir"
  exit 1
fi
exit 0
