#!/usr/bin/env bash
# The benchmark command: builds Release binaries, generates synthetic trees (10,000 and 100,000
# OGF files, 1,000,000 with --million), times the raw baselines (one thread; eight threads sharing
# a stack of folders), find, and grimlode-cli scan (plain, --full-log, --json) on a warm cache, and
# prints the medians, the ratios to both baselines, the CPU time to the eight-thread baseline's,
# the time per file and the peak memory. With
# --cold, the same on the 100,000-file tree with the page cache dropped before every run (root
# only). Then, unless --no-wine, the Win32 baseline and grimlode-cli.exe under Wine on the
# 100,000-file tree, and grimlode.exe on both trees: its total time and how long its window takes
# at most to answer a message during the scan.
#
#   bench/run.sh [--million] [--runs N] [--cold] [--no-wine]
# Environment: GRIMLODE_BUILD_ROOT (default <repo>/build), GRIMLODE_BENCH_DATA (trees; default
# /tmp/grimlode-bench, kept between runs).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root="${GRIMLODE_BUILD_ROOT:-$repo_root/build}"
data="${GRIMLODE_BENCH_DATA:-${TMPDIR:-/tmp}/grimlode-bench}"
runs=5
sizes=(10000 100000)
wine_part=1
cold_part=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --million) sizes+=(1000000) ;;
    --runs) runs=$2; shift ;;
    --no-wine) wine_part=0 ;;
    --cold) cold_part=1 ;;
    *) echo "usage: bench/run.sh [--million] [--runs N] [--cold] [--no-wine]" >&2; exit 2 ;;
  esac
  shift
done
for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

native="$build_root/release"
echo "== building (Release, no sanitizers) in $native"
cmake --preset release -B "$native" >/dev/null
cmake --build "$native" --target bench_make_tree bench_baseline bench_baseline_parallel grimlode-cli >/dev/null
cli="$native/cli/grimlode-cli"
baseline="$native/bench/bench_baseline"
parallel="$native/bench/bench_baseline_parallel"

mkdir -p "$data" "$data/results"
for n in "${sizes[@]}"; do
  tree="$data/t$n"
  if [[ ! -f "$tree/.complete" ]]; then  # a dot name: the scans skip it
    rm -rf "$tree"
    "$native/bench/bench_make_tree" "$tree" "$n"
    touch "$tree/.complete"
  fi
done

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "MISSED") }'; }

declare -A median
echo
echo "== native, warm cache, $runs runs each (median; ratio to the one-thread baseline's, ratio 8t"
echo "   to the eight-thread baseline's, cpu 8t: user + system time to the eight-thread baseline's)"
echo "   load average now: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for n in "${sizes[@]}"; do
  tree="$data/t$n"
  json="$data/results/native-$n.json"
  hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$json" \
    -n baseline "$baseline $tree" \
    -n baseline-8 "$parallel $tree" \
    -n find "find $tree -iname *.ogf" \
    -n scan "$cli scan $tree" \
    -n full-log "$cli scan --full-log $tree" \
    -n json "$cli scan --json $tree" >/dev/null 2>&1
  declare -A cpu
  for name in baseline baseline-8 find scan full-log json; do
    median[$n.$name]=$(jq -r ".results[] | select(.command == \"$name\") | .median" "$json")
    cpu[$name]=$(jq -r ".results[] | select(.command == \"$name\") | .user + .system" "$json")
  done
  printf '\n%s OGF files (+%s others)\n' "$n" "$n"
  printf '  %-10s %10s %8s %8s %8s %10s  %s\n' command median ratio "ratio 8t" "cpu 8t" "us/file" goal
  for name in baseline baseline-8 find scan full-log json; do
    r8=$(ratio "${median[$n.$name]}" "${median[$n.baseline-8]}")
    c8=$(ratio "${cpu[$name]}" "${cpu[baseline-8]}")
    case $name in
      scan) shown="8t <= 1.15 $(verdict "$r8" 1.15), cpu 8t <= 1.20 $(verdict "$c8" 1.2)" ;;
      full-log | json) shown="8t <= 1.25 $(verdict "$r8" 1.25)" ;;
      *) shown="" ;;
    esac
    per=$(awk -v s="${median[$n.$name]}" -v n="$n" 'BEGIN { printf "%.2f", s * 1e6 / n }')
    printf '  %-10s %8s ms %8s %8s %8s %10s  %s\n' "$name" "$(ms "${median[$n.$name]}")" \
      "$(ratio "${median[$n.$name]}" "${median[$n.baseline]}")" "$r8" "$c8" "$per" "$shown"
  done
done

echo
echo "== linearity: scan time per OGF file"
for n in "${sizes[@]}"; do
  awk -v s="${median[$n.scan]}" -v b="${median[$n.baseline]}" -v n="$n" \
    'BEGIN { printf "  %8d files: scan %.2f us/file, baseline %.2f us/file\n", n, s*1e6/n, b*1e6/n }'
done

echo
echo "== peak memory (limit: 2 x bytes of the found paths + 50 MB)"
for n in "${sizes[@]}"; do
  tree="$data/t$n"
  path_bytes=$(find "$tree" -name '.*' -prune -o -iname '*.ogf' -printf '%p\n' | wc -c)
  path_bytes=$((path_bytes - n))
  limit_kb=$(((2 * path_bytes + 50 * 1024 * 1024) / 1024))
  for mode in "" --full-log --json; do
    kb=$(/usr/bin/time -f %M "$cli" scan $mode "$tree" 2>&1 >/dev/null | tail -n1)
    printf '  %8d files, scan %-10s %7d KiB (limit %d KiB) %s\n' "$n" "$mode" "$kb" "$limit_kb" \
      "$([[ $kb -le $limit_kb ]] && echo met || echo MISSED)"
  done
done

# ---- cold cache -----------------------------------------------------------------------------
# The first scan of a big folder meets a cold page cache: what counts then is how many listings
# and reads are in flight at once. Every run starts with the cache dropped, so this needs root.
cold_cache_part() {  # cold_cache_part <tree> <files>
  local tree=$1 n=$2 cold_runs=$(( runs < 3 ? runs : 3 ))
  echo
  echo "== native, cold cache (page cache dropped before every run), $cold_runs runs each, $n OGF files"
  if [[ $(id -u) -ne 0 || ! -w /proc/sys/vm/drop_caches ]]; then
    echo "   skipped: dropping the page cache needs root"
    return 0
  fi
  echo "   load average now: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
  local json="$data/results/cold-$n.json" name
  hyperfine -N --runs "$cold_runs" --style none --export-json "$json" \
    --prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'" \
    -n baseline "$baseline $tree" \
    -n baseline-8 "$parallel $tree" \
    -n scan "$cli scan $tree" \
    -n full-log "$cli scan --full-log $tree" \
    -n json "$cli scan --json $tree" >/dev/null 2>&1
  declare -A cold
  for name in baseline baseline-8 scan full-log json; do
    cold[$name]=$(jq -r ".results[] | select(.command == \"$name\") | .median" "$json")
  done
  printf '  %-10s %10s %8s %8s  %s\n' command median ratio "ratio 8t" goal
  for name in baseline baseline-8 scan full-log json; do
    local r r8 goal=""
    r=$(ratio "${cold[$name]}" "${cold[baseline]}")
    r8=$(ratio "${cold[$name]}" "${cold[baseline-8]}")
    [[ $name == scan ]] &&
      goal="<= 0.60 $(verdict "$r" 0.6), 8t <= 1.05 $(verdict "$r8" 1.05)"
    printf '  %-10s %8s ms %8s %8s  %s\n' "$name" "$(ms "${cold[$name]}")" "$r" "$r8" "$goal"
  done
}
[[ $cold_part -eq 1 ]] && cold_cache_part "$data/t100000" 100000
# ----------------------------------------------------------------------------------------------

[[ $wine_part -eq 1 ]] || exit 0

echo
echo "== Wine (baseline and command line: 100,000-file tree)"
windows="$build_root/windows-release"
cmake --preset windows-release -B "$windows" >/dev/null
cmake --build "$windows" --target bench_baseline_win32 bench_gui_scan grimlode-cli >/dev/null
cmake --build "$windows" --target grimlode >/dev/null 2>&1 || true
# shellcheck source=../scripts/wine-env.sh
source "$repo_root/scripts/wine-env.sh"
tree_w="Z:${data//\//\\}\\t100000"
wine_runs=$(( runs < 3 ? runs : 3 ))

median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
time_wine() {  # seconds of one run of a Wine program, output discarded
  local start end
  start=$(date +%s.%N)
  wine "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
wine "$windows/bench/bench_baseline_win32.exe" "$tree_w" >/dev/null 2>&1  # warms the cache
base_w=$(for _ in $(seq "$wine_runs"); do time_wine "$windows/bench/bench_baseline_win32.exe" "$tree_w"; done | median_of)
cli_w=$(for _ in $(seq "$wine_runs"); do time_wine "$windows/cli/grimlode-cli.exe" scan "$tree_w"; done | median_of)
printf '  %-28s %9s ms\n' "Win32 baseline" "$(ms "$base_w")"
printf '  %-28s %9s ms  ratio %s\n' "grimlode-cli.exe scan" "$(ms "$cli_w")" "$(ratio "$cli_w" "$base_w")"

gui="$windows/app/grimlode.exe"
if [[ ! -f "$gui" ]]; then
  echo "  grimlode.exe: not built; GUI figures pending"
  exit 0
fi

# One run of grimlode.exe driven by bench_gui_scan.exe: prints "SCAN_MS LONGEST_ANSWER_MS
# [MEMO_MS]", or nothing when the program did not scan.
gui_scan_run() {  # gui_scan_run TREE_W plain|full [--memo-twin]
  local out
  out=$(wine "$windows/bench/bench_gui_scan.exe" "$(winepath -w "$gui")" "$@" 2>&1) || return 0
  sed -n 's/.*scan_ms=\([0-9.]*\) longest_answer_ms=\([0-9.]*\).*/\1 \2/p' <<<"$out" | tr -d '\n'
  sed -n 's/.*memo_ms=\([0-9.]*\).*/ \1/p' <<<"$out"
  echo
}

# The program's scan under Wine: the total time from the click to the last report line, and the
# longest time its window took to answer a message sent every 50 ms meanwhile (medians of the
# runs). Goals at 100,000 files: the window answers within 0.25 s (plain) and 0.5 s (full
# log); the plain scan within 1.20 x the Win32 baseline; the full log within the plain scan plus
# the memo taking the whole log in one step (both of this run), as the window thread did it
# before it handed the scan to a worker.
gui_responsiveness() {
  printf '  %-30s %12s %12s  %s\n' "grimlode.exe" "total ms" "longest ms" "goals"
  local n mode tree_n results total answer memo plain_total budget goal r
  for n in "${sizes[@]}"; do
    [[ $n -le 100000 ]] || continue
    tree_n="Z:${data//\//\\}\\t$n"
    for mode in plain full; do
      results=$(for _ in $(seq "$wine_runs"); do
        if [[ $mode == full ]]; then gui_scan_run "$tree_n" full --memo-twin; else gui_scan_run "$tree_n" plain; fi
      done)
      if [[ -z ${results//[[:space:]]/} ]]; then
        echo "  grimlode.exe ($n, $mode): the program does not scan yet; GUI figures pending"
        continue
      fi
      total=$(awk '{ print $1 }' <<<"$results" | median_of)
      answer=$(awk '{ print $2 }' <<<"$results" | median_of)
      goal=""
      if [[ $mode == plain ]]; then
        plain_total=$total
        if [[ $n -eq 100000 ]]; then
          r=$(awk -v a="$total" -v b="$base_w" 'BEGIN { printf "%.2f", a / 1000 / b }')
          goal="answer <= 250 $(verdict "$answer" 250); total/baseline $r <= 1.20 $(verdict "$r" 1.2)"
        fi
      else
        memo=$(awk '{ print $3 }' <<<"$results" | median_of)
        budget=$(awk -v p="${plain_total:-0}" -v m="$memo" 'BEGIN { printf "%.1f", p + m }')
        goal="total <= plain + memo in one step ($budget) $(verdict "$total" "$budget")"
        [[ $n -eq 100000 ]] && goal="answer <= 500 $(verdict "$answer" 500); $goal"
      fi
      printf '  %-30s %12s %12s  %s\n' "$n files, $mode" "$total" "$answer" "$goal"
    done
  done
}
gui_responsiveness
