#!/usr/bin/env bash
# The benchmark command: builds Release binaries, generates synthetic trees (10,000 and 100,000
# OGF files, dense; 1,000,000 with --million; a sparse tree of 5,000 OGF files in 20,000
# folders), and times on a warm cache, on each of them and on /usr when present: the limit walk
# (the raw walk on one thread per processor, each with its own table of open files), the raw
# walk on one thread and on eight threads sharing one table, find, fdfind when installed, and
# grimlode-cli scan (plain, --full-log, --json). It prints the medians, the ratios of time and of
# CPU time (user + system) to the limit walk's and the ratio to the one-thread walk's, each
# beside its goal, the time per file and the peak memory. With --cold, the same on the
# 100,000-file tree with the page cache dropped before every run (root only). Then, unless
# --no-wine, under Wine on the 100,000-file tree (and 1,000,000 with --million) and /usr: the
# Win32 baseline, grimlode-cli.exe scan (and --full-log), and grimlode.exe plain and with the
# full log: its total against the command line's, the longest wait of a message sent to its main
# window, and its peak memory. The Find dialog's search: its core over a text as long as the full
# log of 1,000,000 files (natively and under Wine), and grimlode.exe searching the full log of the
# largest tree through its Find dialog.
#
#   bench/run.sh [--million] [--runs N] [--cold] [--no-wine | --wine-only]
# Environment: GRIMLODE_BUILD_ROOT (default <repo>/build), GRIMLODE_BENCH_DATA (trees; default
# /tmp/grimlode-bench, kept between runs).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root="${GRIMLODE_BUILD_ROOT:-$repo_root/build}"
data="${GRIMLODE_BENCH_DATA:-${TMPDIR:-/tmp}/grimlode-bench}"
runs=5
sizes=(10000 100000)
wine_part=1
native_part=1
cold_part=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --million) sizes+=(1000000) ;;
    --runs) runs=$2; shift ;;
    --no-wine) wine_part=0 ;;
    --wine-only) native_part=0 ;;
    --cold) cold_part=1 ;;
    *) echo "usage: bench/run.sh [--million] [--runs N] [--cold] [--no-wine | --wine-only]" >&2; exit 2 ;;
  esac
  shift
done
for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

native="$build_root/release"
echo "== building (Release, no sanitizers) in $native"
cmake --preset release -B "$native" >/dev/null
cmake --build "$native" --target bench_make_tree bench_baseline bench_baseline_parallel grimlode-cli \
  bench_search_core >/dev/null
cli="$native/cli/grimlode-cli"
baseline="$native/bench/bench_baseline"
parallel="$native/bench/bench_baseline_parallel"

# The trees: name, then the generator's arguments. The sparse one has a few files in most
# folders, as a user's tree of textures, sounds and scripts has.
mkdir -p "$data" "$data/results"
trees=()
for n in "${sizes[@]}"; do trees+=("t$n"); done
trees+=(sparse)
declare -A make_args=([sparse]="5000 --dirs 20000")
for n in "${sizes[@]}"; do make_args[t$n]=$n; done
for name in "${trees[@]}"; do
  tree="$data/$name"
  if [[ ! -f "$tree/.complete" ]]; then  # a dot name: the scans skip it
    rm -rf "$tree"
    # shellcheck disable=SC2086  # the arguments are words
    "$native/bench/bench_make_tree" "$tree" ${make_args[$name]}
    touch "$tree/.complete"
  fi
done
declare -A root_of files_of
for name in "${trees[@]}"; do
  root_of[$name]="$data/$name"
  files_of[$name]=${make_args[$name]%% *}
done
if [[ -d /usr ]]; then
  trees+=(usr)
  root_of[usr]=/usr
fi
fd_tool=$(command -v fdfind || command -v fd || true)

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "MISSED") }'; }
# The goals of a tree (the 10,000-file tree has none: starting threads is much of its scan).
has_goals() { [[ $1 != t10000 ]]; }

# ---- the Find dialog's search ------------------------------------------------------------------
# One search that reads the whole text, in a text as long as the full log of 1,000,000 files: a
# word of the last line down from the start, with and without case and whole words only, a word
# of the first line up from the end, and a letter that is nowhere. Goal: each within 250 ms.
search_core_figures() {  # search_core_figures <command...>
  local out name ms
  out=$("$@" 1000000 "$runs")
  printf '  %s units\n' "$(sed -n 's/^units=\([0-9]*\).*/\1/p' <<<"$out")"
  for name in last_line_down last_line_down_case last_line_down_word first_line_up one_letter_down; do
    ms=$(sed -n "s/.* ${name}_ms=\([0-9.]*\).*/\1/p" <<<"$out")
    printf '  %-22s %8s ms  <= 250 %s\n' "$name" "$ms" "$(verdict "$ms" 250)"
  done
}

native_figures() {
declare -A median
echo
echo "== native, warm cache, $runs runs each (median; x limit and cpu x limit: time and user +"
echo "   system time to the limit walk's; x 1t: time to the one-thread raw walk's)"
for name in "${trees[@]}"; do
  tree=${root_of[$name]}
  json="$data/results/native-$name.json"
  commands=(limit baseline baseline-8 find)
  args=(-n limit "$parallel --own-files $tree 0" -n baseline "$baseline $tree"
    -n baseline-8 "$parallel $tree" -n find "find $tree -iname *.ogf")
  if [[ -n $fd_tool ]]; then
    commands+=(fdfind)
    args+=(-n fdfind "$fd_tool -u -e ogf . $tree")
  fi
  commands+=(scan full-log json)
  args+=(-n scan "$cli scan $tree" -n full-log "$cli scan --full-log $tree"
    -n json "$cli scan --json $tree")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$json" "${args[@]}" >/dev/null 2>&1
  declare -A cpu
  for command in "${commands[@]}"; do
    median[$name.$command]=$(jq -r ".results[] | select(.command == \"$command\") | .median" "$json")
    cpu[$command]=$(jq -r ".results[] | select(.command == \"$command\") | .user + .system" "$json")
  done
  if [[ $name == usr ]]; then
    printf '\n/usr (load average before: %s on %s cores)\n' "$load" "$(nproc)"
  else
    printf '\n%s: %s OGF files (+%s others) (load average before: %s on %s cores)\n' "$name" \
      "${files_of[$name]}" "${files_of[$name]}" "$load" "$(nproc)"
  fi
  printf '  %-10s %10s %8s %8s %6s %8s  %s\n' command median "x limit" "cpu x l" "x 1t" "us/file" goal
  for command in "${commands[@]}"; do
    rl=$(ratio "${median[$name.$command]}" "${median[$name.limit]}")
    cl=$(ratio "${cpu[$command]}" "${cpu[limit]}")
    r1=$(ratio "${median[$name.$command]}" "${median[$name.baseline]}")
    shown=""
    if has_goals "$name"; then
      case $command in
        scan) shown="<= 1.5 $(verdict "$rl" 1.5), cpu <= 1.5 $(verdict "$cl" 1.5), 1t <= 1 $(verdict "$r1" 1)" ;;
        full-log | json) shown="<= 1.6 $(verdict "$rl" 1.6), cpu <= 1.6 $(verdict "$cl" 1.6)" ;;
      esac
    fi
    per=-
    [[ -n ${files_of[$name]:-} ]] &&
      per=$(awk -v s="${median[$name.$command]}" -v n="${files_of[$name]}" 'BEGIN { printf "%.2f", s * 1e6 / n }')
    printf '  %-10s %8s ms %8s %8s %6s %8s  %s\n' "$command" "$(ms "${median[$name.$command]}")" \
      "$rl" "$cl" "$r1" "$per" "$shown"
  done
done

echo
echo "== linearity: scan time per OGF file"
for n in "${sizes[@]}"; do
  awk -v s="${median[t$n.scan]}" -v b="${median[t$n.limit]}" -v n="$n" \
    'BEGIN { printf "  %8d files: scan %.2f us/file, limit walk %.2f us/file\n", n, s*1e6/n, b*1e6/n }'
done

echo
echo "== peak memory (limit: 2 x bytes of the found paths + 50 MB)"
for name in "${trees[@]}"; do
  [[ $name == usr ]] && continue
  tree=${root_of[$name]}
  n=${files_of[$name]}
  path_bytes=$(find "$tree" -name '.*' -prune -o -iname '*.ogf' -printf '%p\n' | wc -c)
  path_bytes=$((path_bytes - n))
  limit_kb=$(((2 * path_bytes + 50 * 1024 * 1024) / 1024))
  for mode in "" --full-log --json; do
    kb=$(/usr/bin/time -f %M "$cli" scan $mode "$tree" 2>&1 >/dev/null | tail -n1)
    printf '  %-8s %8d files, scan %-10s %7d KiB (limit %d KiB) %s\n' "$name" "$n" "$mode" "$kb" \
      "$limit_kb" "$([[ $kb -le $limit_kb ]] && echo met || echo MISSED)"
  done
done

echo
echo "== the Find dialog's search, natively: a text as long as the full log of 1,000,000 files"
search_core_figures "$native/bench/bench_search_core"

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
    -n limit "$parallel --own-files $tree 0" \
    -n baseline "$baseline $tree" \
    -n baseline-8 "$parallel $tree" \
    -n scan "$cli scan $tree" \
    -n full-log "$cli scan --full-log $tree" \
    -n json "$cli scan --json $tree" >/dev/null 2>&1
  declare -A cold
  for name in limit baseline baseline-8 scan full-log json; do
    cold[$name]=$(jq -r ".results[] | select(.command == \"$name\") | .median" "$json")
  done
  printf '  %-10s %10s %8s %8s  %s\n' command median "x limit" "x 1t" goal
  for name in limit baseline baseline-8 scan full-log json; do
    local rl r1 goal=""
    rl=$(ratio "${cold[$name]}" "${cold[limit]}")
    r1=$(ratio "${cold[$name]}" "${cold[baseline]}")
    [[ $name == scan ]] && goal="<= 1.05 $(verdict "$rl" 1.05)"
    printf '  %-10s %8s ms %8s %8s  %s\n' "$name" "$(ms "${cold[$name]}")" "$rl" "$r1" "$goal"
  done
}
if [[ $cold_part -eq 1 ]]; then cold_cache_part "$data/t100000" 100000; fi
}
if [[ $native_part -eq 1 ]]; then native_figures; fi
# ----------------------------------------------------------------------------------------------

[[ $wine_part -eq 1 ]] || exit 0

echo
echo "== Wine: the Win32 baseline, grimlode-cli.exe and grimlode.exe on the same trees"
echo "   load average now: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
windows="$build_root/windows-release"
cmake --preset windows-release -B "$windows" >/dev/null
cmake --build "$windows" --target bench_baseline_win32 bench_gui_scan bench_search_core grimlode-cli >/dev/null
cmake --build "$windows" --target grimlode >/dev/null 2>&1 || true
# shellcheck source=../scripts/wine-env.sh
source "$repo_root/scripts/wine-env.sh"
wine_runs=$(( runs < 3 ? runs : 3 ))

median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
time_wine() {  # seconds of one run of a Wine program, output discarded
  local start end
  start=$(date +%s.%N)
  wine "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<" $2"; }  # field NAME LINE

gui="$windows/app/grimlode.exe"
[[ -f "$gui" ]] || echo "  grimlode.exe: not built; GUI figures pending"

# The trees of the window program's goals: 100,000 files (1,000,000 with --million) and /usr
# (many folders, no OGF file). A million-file tree is run once per program: its full log alone
# takes minutes under Wine.
wine_trees=()
for n in "${sizes[@]}"; do [[ $n -ge 100000 ]] && wine_trees+=("$n"); done
wine_trees+=(usr)

# Goals of the window program: its total (from the click on "Заполнить спмсок" to the last
# report line) at most 1.1 x grimlode-cli.exe scan of the same tree, 1.2 x with the full log
# (against scan --full-log), at 100,000 files and on /usr; on each tree, no message sent to its main window waits more than 100 ms
# (plain) or 250 ms (full log); with the full log the peak working set at most the plain scan's
# plus twice the log in UTF-16; the plain scan at 1,000,000 files under 400 MiB.
printf '  %-26s %10s %6s %8s %6s %6s %9s  %s\n' "program, tree" "total ms" "x cli" "wait ms" \
  ">100" ">250" "peak MiB" goals
for n in "${wine_trees[@]}"; do
  if [[ $n == usr ]]; then tree_w='Z:\usr'; else tree_w="Z:${data//\//\\}\\t$n"; fi
  these=$wine_runs
  [[ $n == 1000000 ]] && these=1
  wine "$windows/bench/bench_baseline_win32.exe" "$tree_w" >/dev/null 2>&1  # warms the cache
  base_w=$(for _ in $(seq "$these"); do time_wine "$windows/bench/bench_baseline_win32.exe" "$tree_w"; done | median_of)
  cli_w=$(for _ in $(seq "$these"); do time_wine "$windows/cli/grimlode-cli.exe" scan "$tree_w"; done | median_of)
  printf '  %-26s %10s\n' "Win32 baseline, $n" "$(ms "$base_w")"
  printf '  %-26s %10s %6s\n' "cli scan, $n" "$(ms "$cli_w")" "$(ratio "$cli_w" "$base_w")"
  cli_full_w=""
  if [[ $n != usr ]]; then
    cli_full_w=$(for _ in $(seq "$these"); do time_wine "$windows/cli/grimlode-cli.exe" scan --full-log "$tree_w"; done | median_of)
    printf '  %-26s %10s %6s\n' "cli scan --full-log, $n" "$(ms "$cli_full_w")" "$(ratio "$cli_full_w" "$cli_w")"
  fi
  [[ -f "$gui" ]] || continue
  plain_peak=""
  for mode in plain full; do
    [[ $n == usr && $mode == full ]] && continue
    lines=$(for _ in $(seq "$these"); do
      wine "$windows/bench/bench_gui_scan.exe" "$(winepath -w "$gui")" "$tree_w" "$mode" 2>/dev/null | grep scan_ms=
    done)
    if [[ -z $lines ]]; then
      echo "  grimlode.exe ($n, $mode): the program did not scan"
      continue
    fi
    total=$(while read -r l; do field scan_ms "$l"; done <<<"$lines" | median_of)
    wait=$(while read -r l; do field longest_answer_ms "$l"; done <<<"$lines" | median_of)
    slow100=$(while read -r l; do field slow_100ms "$l"; done <<<"$lines" | median_of)
    slow250=$(while read -r l; do field slow_250ms "$l"; done <<<"$lines" | median_of)
    peak=$(while read -r l; do field peak_mib "$l"; done <<<"$lines" | median_of)
    chars=$(field chars "$(head -n1 <<<"$lines")")
    if [[ $mode == plain ]]; then
      against=$cli_w wait_goal=100 speed_goal=1.1
      plain_peak=$peak
    else
      against=$cli_full_w wait_goal=250 speed_goal=1.2
    fi
    r=$(awk -v a="$total" -v b="$against" 'BEGIN { printf "%.2f", a / 1000 / b }')
    goal="wait <= $wait_goal $(verdict "$wait" "$wait_goal")"
    # The speed goals are set at 100,000 files and on /usr.
    [[ $n == 1000000 ]] || goal="x cli <= $speed_goal $(verdict "$r" "$speed_goal"); $goal"
    if [[ $mode == full && -n $plain_peak ]]; then
      limit=$(awk -v p="$plain_peak" -v c="$chars" 'BEGIN { printf "%.0f", p + 2 * 2 * c / 1048576 }')
      goal="$goal; peak <= plain + 2 x log in UTF-16 ($limit) $(verdict "$peak" "$limit")"
    fi
    [[ $mode == plain && $n == 1000000 ]] && goal="$goal; peak < 400 $(verdict "$peak" 399.99)"
    printf '  %-26s %10s %6s %8s %6s %6s %9s  %s\n' "grimlode.exe $mode, $n" "$total" "$r" "$wait" \
      "$slow100" "$slow250" "$peak" "$goal"
  done
done
echo
echo "== the Find dialog's search under Wine: its core, a text as long as the full log of 1,000,000 files"
search_core_figures wine "$windows/bench/bench_search_core.exe"

# grimlode.exe after a full-log scan of the largest tree: one "Find Next" (search, selection and
# scroll) down from the start to the last report line and up from the end to the total line, and
# the paint of the log that follows it (the log view's own). Goal at 1,000,000 files: the
# search within 250 ms.
largest=${sizes[-1]}
echo
echo "== grimlode.exe's Find dialog in the full log of $largest files (one run)"
out=$(wine "$windows/bench/bench_gui_scan.exe" "$(winepath -w "$gui")" "Z:${data//\//\\}\\t$largest" full \
  --search 2>&1) || true
if [[ $out != *search_down_ms=* ]]; then
  echo "  no figures: $out"
  exit 0
fi
printf '  lines %s\n' "$(sed -n 's/.* lines=\([0-9]*\).*/\1/p' <<<"$out")"
for way in down up; do
  ms=$(sed -n "s/.* search_${way}_ms=\([0-9.]*\).*/\1/p" <<<"$out")
  paint=$(sed -n "s/.* paint_${way}_ms=\([0-9.]*\).*/\1/p" <<<"$out")
  goal=""
  [[ $largest -ge 1000000 ]] && goal="<= 250 $(verdict "$ms" 250)"
  printf '  search %-4s %9s ms  %s; the paint after it %s ms\n' "$way" "$ms" "$goal" "$paint"
done
