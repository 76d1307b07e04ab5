#!/usr/bin/env bash
# Runs `grimlode-cli scan --full-log` many times in a row on a small tree made of the bundled
# samples, each run with its own deadline, and checks that every run ends and prints the same
# text as the first. A lost wake-up between the walking and reading threads shows up as a run
# that never ends (seen at the exit of the Windows build).
#   repeat_cli_scan.sh RUNS SAMPLES_DIR CLI [EMULATOR...]
set -uo pipefail
runs=$1 samples=$2 cli=$3
shift 3
emulator=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-cli-stress.XXXXXX")
trap 'rm -rf "$work"' EXIT
for folder in a b c d e f g h; do
  mkdir -p "$work/tree/$folder/inner"
  cp "$samples"/*.ogf "$work/tree/$folder/"
  cp "$samples"/*.ogf "$work/tree/$folder/inner/"
done
folder="$work/tree"
# The Windows build gets the folder as Wine shows the Linux root: drive Z:.
[[ ${#emulator[@]} -gt 0 ]] && folder="Z:${folder//\//\\}"

run_once() {  # run_once <output file>
  timeout --kill-after=5 30 "${emulator[@]}" "$cli" scan "$folder" --full-log >"$1" 2>"$1.err"
}

run_once "$work/first.txt"
status=$?
if [[ $status -ne 0 ]]; then
  echo "first run failed with exit $status" >&2
  cat "$work/first.txt.err" >&2
  exit 1
fi
started=$(date +%s)
for ((run = 2; run <= runs; ++run)); do
  run_once "$work/out.txt"
  status=$?
  if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "run $run of $runs did not end within 30 s (hang)" >&2
    exit 1
  elif [[ $status -ne 0 ]]; then
    echo "run $run of $runs exited with $status" >&2
    cat "$work/out.txt.err" >&2
    exit 1
  elif ! cmp -s "$work/first.txt" "$work/out.txt"; then
    echo "run $run of $runs printed other text than the first run:" >&2
    diff "$work/first.txt" "$work/out.txt" | head -20 >&2
    exit 1
  fi
done
echo "$runs runs, each ended with the same $(wc -l <"$work/first.txt") lines ($(($(date +%s) - started)) s)"
