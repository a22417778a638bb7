#!/usr/bin/env bash
# Runs every fuzz target for a set time, one process each, after writing the
# seed corpora. Usage: fuzz/run.sh BUILD_DIR SECONDS
# Corpora grow in BUILD_DIR/fuzz-corpus/<target> from run to run; a crash or
# leak leaves its input in BUILD_DIR/fuzz-artifacts and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=$2
bin=$build/bin
seeds=$build/fuzz-seeds
corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts

# The targets' scratch directories go here (libFuzzer may end without
# running exit handlers that would remove them).
export TMPDIR=$build/fuzz-scratch
rm -rf "$seeds" "$TMPDIR"
mkdir -p "$seeds/frontend" "$corpus" "$artifacts" "$TMPDIR"
"$bin/make_fuzz_seeds" "$seeds" examples tests/golden/cases
cp examples/*.a "$seeds/frontend/"
for script in tests/golden/cases/*/*.a tests/golden/cases/*/*/*.a; do
  [ -f "$script" ] || continue
  case_name=$(basename "$(dirname "$script")")
  cp "$script" "$seeds/frontend/${case_name}_$(basename "$script")"
done

failed=0
TIMEFORMAT="%U s user, %S s system"
for target in frontend tables package dump; do
  mkdir -p "$corpus/$target"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  [ "$target" = frontend ] && options+=(-dict=fuzz/varn.dict)
  echo "== fuzz_$target for $seconds s"
  log=$build/fuzz-$target.log
  if ! { time "$bin/fuzz_$target" "${options[@]}" "$corpus/$target" "$seeds/$target" >"$log" 2>&1; } 2>"$build/fuzz-$target.time"; then
    failed=1
    echo "fuzz_$target FAILED; the end of its log ($log):"
    tail -n 60 "$log"
  fi
  echo "   CPU time: $(cat "$build/fuzz-$target.time")"
  grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE)" "$log" | tail -n 1 | sed 's/^/   last status: /' || true
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed 's/^/   /' || true
done
exit $failed
