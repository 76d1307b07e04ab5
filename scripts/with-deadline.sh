#!/usr/bin/env bash
# Runs a command with a deadline: a hang ends as a named failure after SECONDS, well before the
# test runner's own timeout would end it without a word.
#   with-deadline.sh SECONDS COMMAND [ARGS...]
set -uo pipefail
deadline=$1
shift
timeout --kill-after=10 "$deadline" "$@"
status=$?
if [[ $status -eq 124 || $status -eq 137 ]]; then
  echo "with-deadline.sh: did not finish within ${deadline}s (a hang): $*" >&2
  exit 1
fi
exit "$status"
