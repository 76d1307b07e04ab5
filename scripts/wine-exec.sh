#!/usr/bin/env bash
# Runs a Windows program under Wine: the CTest emulator of the Windows build. Needs the
# environment of scripts/wine-env.sh (a private prefix, display and wineserver).
#
# GRIMLODE_WINE_LOCALE (for instance set as a test's ENVIRONMENT property) runs the program under
# that Linux locale: ru_RU.UTF-8 (built by wine-env.sh) gives Wine's ANSI code page 1251,
# C.UTF-8 gives 1252.
# GRIMLODE_WINE_DPI runs it at that DPI: Wine 8 reads HKCU\Control Panel\Desktop\LogPixels
# whenever a program starts (no restart of the wineserver), and the programs it starts get the
# same. The setting stays in the prefix until changed: every test that cares sets it.
set -euo pipefail

if [[ -z "${GRIMLODE_WINE_READY:-}" || -z "${WINEPREFIX:-}" ]]; then
  echo "wine-exec.sh: no Wine environment; run scripts/test.sh, or source scripts/wine-env.sh" \
    "before ctest" >&2
  exit 125
fi

# Without a debugger a crash exits with a non-zero code (5 for an access violation, 3 for an
# uncaught C++ exception) instead of opening a dialog or, on some runs, passing as 0.
case ",${WINEDLLOVERRIDES:-}," in
  *winedbg.exe=d*) ;;
  *) export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winedbg.exe=d" ;;
esac
export WINEDEBUG="${WINEDEBUG:--all}"

if [[ -n "${GRIMLODE_WINE_LOCALE:-}" ]]; then
  export LANG="$GRIMLODE_WINE_LOCALE" LC_ALL="$GRIMLODE_WINE_LOCALE"
  # Locales the system lacks (ru_RU.UTF-8) come from the folder wine-env.sh built them in.
  if [[ -d "${GRIMLODE_LOCPATH:-}/$GRIMLODE_WINE_LOCALE" ]]; then
    export LOCPATH="$GRIMLODE_LOCPATH"
  fi
fi

if [[ -n "${GRIMLODE_WINE_DPI:-}" ]]; then
  # Remembered beside the prefix, so that a run of tests at one DPI changes the registry once.
  dpi_mark="$WINEPREFIX/grimlode-dpi"
  if [[ "$(cat "$dpi_mark" 2>/dev/null)" != "$GRIMLODE_WINE_DPI" ]]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$GRIMLODE_WINE_DPI" \
      /f </dev/null >/dev/null 2>&1
    echo "$GRIMLODE_WINE_DPI" >"$dpi_mark"
  fi
fi

# Not exec: a program that ends in failure before it prints anything still leaves a line in the
# test's log saying how and when it ended.
#
# Now and then Wine fails to start a program at all: the run ends with status 1 within a tenth of
# a second, before the program has printed a byte (twice in some ten thousand starts; 600 starts
# in a row did not bring it back). Such a run is started once more. Every program run here prints
# something when it fails on its own (GoogleTest its header, the command line its notices), so
# only a start that never reached the program is repeated. Its output is copied on the way to
# tell, and still streams to the caller as it comes.
printed=$(mktemp "${TMPDIR:-/tmp}/grimlode-wine-exec.XXXXXX")
trap 'rm -f "$printed"' EXIT
run_once() {
  started=$SECONDS
  : >"$printed"
  # Each copy is a process of its own; a bare `wait` would wait for the last one started only, so
  # both are waited for by their ids before the file is read.
  local out err out_copy err_copy
  exec {out}> >(tee -a "$printed")
  out_copy=$!
  exec {err}> >(tee -a "$printed" >&2)
  err_copy=$!
  wine "$@" >&"$out" 2>&"$err" {out}>&- {err}>&-
  status=$?
  exec {out}>&- {err}>&-
  wait "$out_copy" "$err_copy"
}
set +e
run_once "$@"
if [[ $status -ne 0 && $((SECONDS - started)) -le 1 && ! -s "$printed" ]]; then
  echo "wine-exec.sh: ${1##*/} ended with status $status before printing anything;" \
    "starting it once more" >&2
  run_once "$@"
fi
if [[ $status -ne 0 ]]; then
  echo "wine-exec.sh: ${1##*/} ended with status $status after $((SECONDS - started)) s" >&2
fi
exit "$status"
