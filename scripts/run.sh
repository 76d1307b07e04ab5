#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine. The first run prepares a Wine prefix and
# a working folder whose SAV.TXT names the bundled samples/, so one click on "Заполнить спмсок"
# shows a result. Arguments are handed to the program (for example /ih).
#
# GRIMLODE_HOME    where the prefix and the working folder live (~/.local/share/grimlode)
# GRIMLODE_BUILD_ROOT where the build dirs go (<repo>/build, as for scripts/test.sh)
# GRIMLODE_RUSSIAN=1  run under a Russian locale (code page 1251), as the program's users have it
# GRIMLODE_DPI=144    set the prefix's DPI (Wine's LogPixels; 96 is the default); it stays set
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
home=${GRIMLODE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/grimlode}

"$root/scripts/install-deps.sh"

# The optimised Windows build that the zip package is made from (preset windows-release).
build="${GRIMLODE_BUILD_ROOT:-$root/build}/windows-release"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake --preset windows-release -B "$build"
fi
cmake --build "$build" --target grimlode

if [[ -z "${DISPLAY:-}" ]]; then
  echo "run.sh: no DISPLAY; start it from a desktop session (or under xvfb-run)" >&2
  exit 1
fi

export WINEPREFIX="$home/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -d "$WINEPREFIX/drive_c/windows" ]]; then
  echo "run.sh: preparing the Wine prefix $WINEPREFIX (once)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # Debian's Wine does not load the fonts of fonts-wine by itself.
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
fi

if [[ -n "${GRIMLODE_DPI:-}" ]]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$GRIMLODE_DPI" /f \
    >/dev/null 2>&1
fi

if [[ "${GRIMLODE_RUSSIAN:-0}" == 1 ]]; then
  locales="$home/locale"
  if [[ ! -f "$locales/ru_RU.UTF-8/LC_CTYPE" ]]; then
    mkdir -p "$locales"
    # localedef warns about details of Debian's data and exits with 1; the result is usable.
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >/dev/null 2>&1 || true
  fi
  export LOCPATH="$locales" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
fi

# The program remembers its folder in SAV.TXT of the current folder.
work="$home/work"
mkdir -p "$work"
if [[ ! -e "$work/SAV.TXT" ]]; then
  # The samples as a Wine path (drive Z: is the Unix root), UTF-8 after its byte order mark so
  # that any folder name survives whatever the code page.
  samples_path="Z:${root//\//\\}\\samples"
  printf '\xEF\xBB\xBF%s\r\n' "$samples_path" >"$work/SAV.TXT"
fi

cd "$work"
exec wine "$build/app/grimlode.exe" "$@"
