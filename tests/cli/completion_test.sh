#!/usr/bin/env bash
# The bash completion of grimlode-cli offers what the program's help names: the commands at the
# start, each command's options after a "-", folders for scan and files for describe and dump.
#
#   completion_test.sh GRIMLODE_CLI COMPLETION_SCRIPT
set -uo pipefail

cli=$1
# shellcheck source=/dev/null
source "$2"
faults=0
fault() {
  echo "completion_test: $*" >&2
  faults=$((faults + 1))
}

complete_words() {  # complete_words <word>...: what the completion offers for the last word
  COMP_WORDS=(grimlode-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _grimlode_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The long options a help text lists on its option lines ("  -h, --help", "      --json").
help_options() {
  sed -n 's/^ *\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort -u
}

# The commands the program's help lists under "Commands:".
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p' | sort)
[[ -n "$commands" ]] || fault "the help lists no commands"
offered=$(complete_words "")
[[ "$offered" == "$commands" ]] || fault "at the start: '$offered', the help: '$commands'"

# The options of the program itself, then of each command.
expected=$("$cli" --help | sed -n '/^Options:/,/^$/p' | help_options)
offered=$(complete_words -)
[[ "$offered" == "$expected" ]] || fault "options at the start: '$offered', the help: '$expected'"
for command in $commands; do
  expected=$( ("$cli" "$command" --help | help_options; echo --help) | sort -u)
  offered=$(complete_words "$command" -)
  [[ "$offered" == "$expected" ]] ||
    fault "options of $command: '$offered', the help: '$expected'"
  offered=$(complete_words "$command" /tmp/grimlode-none "--he")
  [[ "$offered" == "--help" ]] || fault "$command --he completes to '$offered'"
done

# Operands: folders for scan, files for describe and dump; nothing after an option's number.
work=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/models folder"
touch "$work/model.ogf"
offered=$(complete_words scan "$work/mo")
[[ "$offered" == "$work/models folder" ]] || fault "scan completes '$work/mo' to '$offered'"
offered=$(complete_words dump "$work/mo")
[[ "$offered" == "$work/model.ogf"$'\n'"$work/models folder" ]] ||
  fault "dump completes '$work/mo' to '$offered'"
offered=$(complete_words dump --offset "")
[[ -z "$offered" ]] || fault "a number after --offset completes to '$offered'"

[[ $faults -eq 0 ]] && echo "completion_test: the completion offers what the help names"
exit $((faults > 0))
