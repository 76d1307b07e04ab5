# Prepares a private Wine environment for running the Windows build: a fresh temporary prefix, a
# private Xvfb display, Wine's virtual desktop (1600 x 1200: room for the main window at 192
# DPI), the fonts, a Russian locale, and a wineserver that outlives single test programs. Source
# it from bash; everything it starts is stopped, and the prefix removed, when the sourcing shell
# exits (or when grimlode_wine_cleanup is called).
#
# Exports: WINEPREFIX, GRIMLODE_WINEPREFIX (the same), DISPLAY, XENVIRONMENT, WINEDEBUG,
# WINEDLLOVERRIDES, GRIMLODE_LOCPATH (a folder holding ru_RU.UTF-8 for LOCPATH), GRIMLODE_WINE_READY=1.
# Optional input: GRIMLODE_LOCALE_DIR (where to build the locale; cached between runs).

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  echo "wine-env.sh: source this file, do not run it" >&2
  exit 2
fi

grimlode_wine_env_main() {
  local repo_root start_seconds
  repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  start_seconds=$(date +%s.%N)

  # Russian locale for Wine's ANSI code page 1251; built once and kept beside the build dirs.
  export GRIMLODE_LOCPATH="${GRIMLODE_LOCALE_DIR:-${GRIMLODE_BUILD_ROOT:-$repo_root/build}/locale}"
  if [[ ! -f "$GRIMLODE_LOCPATH/ru_RU.UTF-8/LC_CTYPE" ]]; then
    mkdir -p "$GRIMLODE_LOCPATH"
    # localedef warns about harmless details of Debian's data and then exits with 1.
    localedef -i ru_RU -f UTF-8 "$GRIMLODE_LOCPATH/ru_RU.UTF-8" >/dev/null 2>&1 || true
    if [[ ! -f "$GRIMLODE_LOCPATH/ru_RU.UTF-8/LC_CTYPE" ]]; then
      echo "wine-env.sh: could not build the ru_RU.UTF-8 locale in $GRIMLODE_LOCPATH" >&2
      return 1
    fi
  fi

  GRIMLODE_WINE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-wine.XXXXXX") || return 1
  export WINEPREFIX="$GRIMLODE_WINE_TMP/prefix"
  export GRIMLODE_WINEPREFIX="$WINEPREFIX"
  export WINEDEBUG=-all
  # No Mono or Gecko installers; no debugger, so a crash ends the program with a non-zero code.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  export WINEARCH=win64

  # Our own X display, chosen by Xvfb itself; it must exist before the first Wine process.
  local display_file="$GRIMLODE_WINE_TMP/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" \
    </dev/null >"$GRIMLODE_WINE_TMP/xvfb.log" 2>&1 &
  GRIMLODE_XVFB_PID=$!
  local tries=0
  # Xvfb writes the display number and a newline once it accepts connections.
  until [[ $(wc -l <"$display_file") -ge 1 ]]; do
    if ! kill -0 "$GRIMLODE_XVFB_PID" 2>/dev/null || ((++tries > 200)); then
      echo "wine-env.sh: Xvfb did not start:" >&2
      cat "$GRIMLODE_WINE_TMP/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$display_file")"
  # A desktop session's X server holds a resource database (xrdb); a bare Xvfb has none, and
  # then libX11 reads ~/.Xdefaults and ~/.Xdefaults-HOST anew whenever Wine asks it for a
  # default. Wine asks for every line an edit control lays out: measured, a third of the time
  # a long log took. One resource of our own makes the database exist, as on a desktop.
  printf 'grimlode.testDisplay: true\n' >"$GRIMLODE_WINE_TMP/xresources"
  export XENVIRONMENT="$GRIMLODE_WINE_TMP/xresources"

  # A server that exits as soon as the last program does, so the settings below are saved at
  # once when we wait for it.
  wineserver -p0 </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1 || true
  if [[ ! -d "$WINEPREFIX/drive_c/windows" ]]; then
    echo "wine-env.sh: wineboot did not create $WINEPREFIX" >&2
    return 1
  fi

  # Debian's Wine does not load the fonts of fonts-wine by itself.
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

  local settings="$GRIMLODE_WINE_TMP/settings.reg"
  cat >"$settings" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1600x1200"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Terminal"="DejaVu Sans Mono"
REG
  wine regedit /S "$(winepath -w "$settings" 2>/dev/null)" </dev/null >/dev/null 2>&1
  # Restart so the desktop and font settings take effect.
  wineserver -w </dev/null >/dev/null 2>&1

  # A lasting server (30 s after the last program; "-p 30" with a blank would mean forever),
  # started here so that no test program starts one tied to CTest's pipes. The warm-up run
  # starts Wine's own service processes detached as well.
  wineserver -p30 </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

  # A lasting desktop. Wine closes its virtual desktop about a second after the last program on
  # it ends, and the next program starts it again (as a child of its own); a program that started
  # as the desktop closed is the likeliest cause of the rare GUI test whose program showed no
  # window at all, twice, on a loaded machine. A console program waiting on a pipe that no one
  # writes is a user of the desktop until the server is ended, so the desktop the first program
  # starts lasts for the whole run.
  mkfifo "$GRIMLODE_WINE_TMP/desktop-keeper"
  (wine cmd <>"$GRIMLODE_WINE_TMP/desktop-keeper" >/dev/null 2>&1 &)

  export GRIMLODE_WINE_READY=1
  GRIMLODE_WINE_SETUP_SECONDS=$(awk -v a="$(date +%s.%N)" -v b="$start_seconds" \
    'BEGIN { printf "%.1f", a - b }')
  export GRIMLODE_WINE_SETUP_SECONDS
}

grimlode_wine_cleanup() {
  if [[ -n "${GRIMLODE_WINEPREFIX:-}" && -d "$GRIMLODE_WINEPREFIX" ]]; then
    WINEPREFIX="$GRIMLODE_WINEPREFIX" wineserver -k </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$GRIMLODE_WINEPREFIX" wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  if [[ -n "${GRIMLODE_XVFB_PID:-}" ]]; then
    kill "$GRIMLODE_XVFB_PID" 2>/dev/null || true
    wait "$GRIMLODE_XVFB_PID" 2>/dev/null || true
    GRIMLODE_XVFB_PID=
  fi
  if [[ -n "${GRIMLODE_WINE_TMP:-}" && -d "$GRIMLODE_WINE_TMP" ]]; then
    rm -rf "$GRIMLODE_WINE_TMP"
  fi
  GRIMLODE_WINE_TMP=
  unset GRIMLODE_WINE_READY GRIMLODE_WINEPREFIX XENVIRONMENT
}

# Runs the cleanup on any exit of the sourcing shell, after whatever EXIT trap it already had.
grimlode_previous_exit_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap "grimlode_wine_cleanup; ${grimlode_previous_exit_trap}" EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
unset grimlode_previous_exit_trap

if ! grimlode_wine_env_main; then
  grimlode_wine_cleanup
  return 1
fi
