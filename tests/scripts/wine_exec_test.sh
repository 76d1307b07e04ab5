#!/usr/bin/env bash
# scripts/wine-exec.sh reads the copies of a program's output only once both are complete: a
# program that printed and then failed at once is reported as it ended, not started once more
# as a start that never reached the program. Runs without Wine: a stand-in `wine` prints and
# fails, and a stand-in `tee` is slow to copy, as a busy machine makes it.
set -uo pipefail

script=$1
stand_ins=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-wine-exec-test.XXXXXX")
trap 'rm -rf "$stand_ins"' EXIT

cat >"$stand_ins/wine" <<'STAND_IN'
#!/usr/bin/env bash
echo "printed by the program"
exit 3
STAND_IN
cat >"$stand_ins/tee" <<STAND_IN
#!/usr/bin/env bash
sleep 0.5
exec $(command -v tee) "\$@"
STAND_IN
chmod +x "$stand_ins/wine" "$stand_ins/tee"

errors=$(PATH="$stand_ins:$PATH" GRIMLODE_WINE_READY=1 WINEPREFIX="$stand_ins/prefix" \
  GRIMLODE_WINE_LOCALE= GRIMLODE_WINE_DPI= "$script" program.exe 2>&1 >"$stand_ins/out")
status=$?
failed=0
if [[ $status -ne 3 ]]; then
  echo "wine-exec.sh ended with $status, not the program's 3" >&2
  failed=1
fi
if [[ "$errors" == *"starting it once more"* ]]; then
  echo "wine-exec.sh started the program again although it had printed:" >&2
  echo "$errors" >&2
  failed=1
fi
if [[ "$(cat "$stand_ins/out")" != *"printed by the program"* ]]; then
  echo "the program's output did not come through" >&2
  failed=1
fi
exit "$failed"
