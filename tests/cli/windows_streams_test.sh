#!/usr/bin/env bash
# grimlode-cli.exe's standard streams under Wine, as a user meets them: in a terminal (a pseudo
# terminal made by script(1)) the Russian text reads right and every line ends once; redirected,
# the same text is UTF-8; into a full device every command fails with the reason and the status
# 1; a reader that closed the pipe ends it quietly; and the usage rules of numbers and folders.
# Needs the environment of scripts/wine-env.sh.
#
#   windows_streams_test.sh GRIMLODE_CLI_EXE SAMPLES_FOLDER
set -uo pipefail

exe=$1
samples=$2
if [[ -z "${GRIMLODE_WINE_READY:-}" ]]; then
  echo "windows_streams_test: no Wine environment (source scripts/wine-env.sh)" >&2
  exit 1
fi
export WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-streams.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() {
  echo "windows_streams_test: $*" >&2
  faults=$((faults + 1))
}

# The log of the samples, one line each, in CR LF line ends.
expected_log=$'Всего  найдено  12 файлов\r\nОбнаруженно 4 моделей\r\nОбнаруженно 3 контейнеров \r\n'
expected_log+=$'Обнаруженно 2 освещение \r\nНеопределено 3 \r\n'

# Runs the program in a pseudo terminal and keeps what the terminal got. The terminal's own
# output processing is turned off (stty -onlcr): Wine's console ends each line it draws with CR
# LF, and a terminal that adds a CR to every LF makes that CR CR LF for any console program
# (a bare WriteConsoleW or WriteFile of "A\r\n" comes out the same), so only with it off does the
# capture show what the console itself was given.
in_terminal() {  # in_terminal <capture file> <shell command line>
  script -qec "stty -onlcr; $2" /dev/null </dev/null >"$1" 2>&1
}

# What a terminal shows of Wine's console output: the console's cursor and erase sequences
# removed. Wine draws trailing blanks as "erase to the end of the line".
shown() {  # shown <capture file>
  sed -e $'s/\x1b\\[?25[lh]//g' -e $'s/\x1b\\[K//g' "$1"
}

without_trailing_blanks() { sed -e $'s/ *\r$/\r/'; }

# 1. A terminal: UTF-16 to the console, one CR LF per line, on standard output and standard error.
in_terminal "$work/terminal" "wine '$exe' scan '$samples'"
status=$?
[[ $status -eq 0 ]] || fault "the scan in a terminal ended with $status"
if [[ "$(shown "$work/terminal" | without_trailing_blanks)" != \
  "$(printf '%s' "$expected_log" | without_trailing_blanks)" ]]; then
  fault "the terminal showed"$'\n'"$(od -c "$work/terminal" | head -20)"
fi
in_terminal "$work/terminal-error" "wine '$exe' describe '$samples/none.ogf'"
expected_notice="grimlode-cli: $samples/none.ogf: File name not found!"$'\r'
if ! shown "$work/terminal-error" | grep -qxF "$expected_notice"; then
  fault "the notice in a terminal read"$'\n'"$(od -c "$work/terminal-error" | head -20)"
fi

# 2. Redirected in the same terminal: the results in a file are the UTF-8 bytes.
in_terminal "$work/terminal-redirected" "wine '$exe' scan '$samples' >'$work/redirected'"
if [[ "$(cat "$work/redirected")" != "$(printf '%s' "$expected_log")" ]]; then
  fault "the redirected scan wrote"$'\n'"$(od -c "$work/redirected" | head -20)"
fi

# 3. A full device: every command fails with the reason on standard error and the status 1.
commands=(
  "scan|$samples"
  "scan|--full-log|$samples"
  "scan|--json|$samples"
  "describe|$samples/barrel.ogf"
  "dump|$samples/barrel.ogf|--offset|0x10"
  "--help"
  "--help-all"
  "--version"
)
for command in "${commands[@]}"; do
  IFS='|' read -r -a words <<<"$command"
  wine "$exe" "${words[@]}" >/dev/full 2>"$work/full-error"
  status=$?
  error=$(tr -d '\r' <"$work/full-error")
  if [[ $status -ne 1 || "$error" != "grimlode-cli: standard output: "?* ]]; then
    fault "${words[*]} into /dev/full ended with $status, saying '$error'"
  fi
done

# 4. A pipe whose reader has gone before the first write: status 1, and nothing said.
exec {closed}> >(exit 0)
wait $!
wine "$exe" scan --json "$samples" >&"$closed" 2>"$work/pipe-error"
status=$?
exec {closed}>&-
if [[ $status -ne 1 || -s "$work/pipe-error" ]]; then
  fault "a scan into a closed pipe ended with $status, saying '$(cat "$work/pipe-error")'"
fi

# 5. The usage rules hold in the Windows build too: a file as FOLDER, a hexadecimal offset, a
# path from the root of the drive (not a Windows-style option).
wine "$exe" scan "$samples/barrel.ogf" >/dev/null 2>"$work/usage-error"
status=$?
if [[ $status -ne 2 ]] || ! grep -qF 'is a file, not a folder' "$work/usage-error"; then
  fault "a file as FOLDER ended with $status, saying '$(cat "$work/usage-error")'"
fi
if [[ "$(wine "$exe" dump "$samples/barrel.ogf" --offset 0x10)" != \
  "$(wine "$exe" dump "$samples/barrel.ogf" --offset 16)" ]]; then
  fault "--offset 0x10 is not --offset 16"
fi

[[ $faults -eq 0 ]] && echo "windows_streams_test: all checks hold"
exit $((faults > 0))
