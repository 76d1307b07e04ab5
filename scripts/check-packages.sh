#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made, taken as a user takes them.
#
#   check-packages.sh deb
#       The Debian package of grimlode-cli: its name, control fields and files; lintian finds no
#       error or warning in it; its manual page reads without a warning from man; its grimlode-cli,
#       run from an extracted tree, prints the project version and scans samples/.
#   check-packages.sh zip [GUI_TEST_PROGRAM]
#       grimlode-<version>-win64.zip: its files; the exes import nothing but Windows' own DLLs;
#       unpacked in a temporary folder, grimlode-cli.exe prints the version and scans samples/
#       under Wine, and, with a GUI test program of the Windows build, its ScanTest cases drive
#       the unpacked grimlode.exe. Needs the Wine environment of scripts/wine-env.sh.
#
# GRIMLODE_BUILD_ROOT as for scripts/package.sh; the version is the project version of the
# build the package came from. Exits non-zero, naming each fault, when a check fails.
set -uo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root="${GRIMLODE_BUILD_ROOT:-$repo_root/build}"
packages_dir="$build_root/packages"
deadline="$repo_root/scripts/with-deadline.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/grimlode-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0

fault() {
  echo "check-packages: $*" >&2
  faults=$((faults + 1))
}

project_version() {  # project_version <build dir>
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null
}

# The documents the README links to, which the packages carry beside it.
mapfile -t documents < <(cd "$repo_root" && find docs -type f | sort)

expect_files() {  # expect_files <what> <file listing the paths it holds> <expected paths...>
  local expected actual
  expected=$(printf '%s\n' "${@:3}" | sort)
  actual=$(sort "$2")
  if [[ "$actual" != "$expected" ]]; then
    fault "$1 holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
  fi
}

# The command line, started as a user would: --version, then a scan of the samples that must
# end with status 0 and print the total line and the four report lines.
check_command_line() {  # check_command_line <what> <version> <samples folder> <command...>
  local what=$1 version=$2 samples=$3
  shift 3
  local output
  output=$("$deadline" 60 "$@" --version 2>&1 | tr -d '\r')
  [[ "$output" == "$version" ]] || fault "$what: --version printed '$output', not '$version'"
  output=$("$deadline" 60 "$@" scan "$samples" 2>&1 | tr -d '\r')
  local status=${PIPESTATUS[0]}
  local lines
  lines=$(grep -c . <<<"$output")
  if [[ $status -ne 0 || $lines -ne 5 ]]; then
    fault "$what: a scan of the samples ended with $status after $lines lines:"$'\n'"$output"
  fi
}

check_deb() {
  local version arch package
  version=$(project_version "$build_root/release")
  [[ -n "$version" ]] || { fault "no release build in $build_root/release"; return; }
  arch=$(dpkg --print-architecture)
  package="$packages_dir/grimlode-cli_${version}_${arch}.deb"
  [[ -f "$package" ]] || { fault "$package is missing"; return; }
  echo "check-packages: $(basename "$package") ($(stat -c %s "$package") bytes)"

  local field expected
  for field in Package:grimlode-cli Version:"$version" Architecture:"$arch"; do
    expected=${field#*:}
    field=${field%%:*}
    [[ "$(dpkg-deb -f "$package" "$field")" == "$expected" ]] ||
      fault "control field $field is '$(dpkg-deb -f "$package" "$field")', not '$expected'"
  done
  [[ "$(dpkg-deb -f "$package" Depends)" == *libc6* ]] ||
    fault "Depends does not name the C library: '$(dpkg-deb -f "$package" Depends)'"

  dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' >"$work/deb-files"
  expect_files "the Debian package" "$work/deb-files" ./usr/bin/grimlode-cli \
    ./usr/share/doc/grimlode-cli/README.md ./usr/share/doc/grimlode-cli/LICENSE \
    ./usr/share/doc/grimlode-cli/copyright ./usr/share/doc/grimlode-cli/changelog.gz \
    ./usr/share/man/man1/grimlode-cli.1.gz ./usr/share/bash-completion/completions/grimlode-cli \
    "${documents[@]/#/./usr/share/doc/grimlode-cli/}"

  # Debian's own checks: no error and no warning (informational tags are not faults).
  local lintian_output lintian_status
  lintian_output=$(lintian --fail-on error,warning --tag-display-limit 0 "$package" 2>&1)
  lintian_status=$?
  lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output")
  if [[ $lintian_status -ne 0 ]]; then
    fault "lintian finds faults in $(basename "$package"):"$'\n'"$lintian_output"
  elif [[ -n "$lintian_output" ]]; then
    echo "check-packages: lintian, informational only:"$'\n'"$lintian_output"
  fi

  dpkg-deb -x "$package" "$work/deb"
  local page="$work/deb/usr/share/man/man1/grimlode-cli.1.gz" man_warnings
  if [[ -f "$page" ]]; then
    man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z "$man_warnings" ]] || fault "man warns about the manual page:"$'\n'"$man_warnings"
    zgrep -q -- '--offset' "$page" || fault "the manual page does not name --offset"
  fi
  check_command_line "grimlode-cli of the Debian package" "$version" "$repo_root/samples" \
    "$work/deb/usr/bin/grimlode-cli"
}

# Windows' own DLLs; a DLL of the MinGW runtime here would be missing on a user's machine.
windows_dlls="advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi"
windows_dlls+=" user32 uxtheme version"

check_zip() {
  local gui_tests=${1:-}
  local version name package
  version=$(project_version "$build_root/windows-release")
  [[ -n "$version" ]] || { fault "no Windows build in $build_root/windows-release"; return; }
  name="grimlode-$version-win64"
  package="$packages_dir/$name.zip"
  [[ -f "$package" ]] || { fault "$package is missing"; return; }
  echo "check-packages: $(basename "$package") ($(stat -c %s "$package") bytes)"
  if [[ -z "${GRIMLODE_WINE_READY:-}" ]]; then
    fault "no Wine environment (source scripts/wine-env.sh first)"
    return
  fi

  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$package") || { fault "$package does not unpack"; return; }
  (cd "$work/zip" && find . -type f | sed 's|^\./||') >"$work/zip-files"
  expect_files "$name.zip" "$work/zip-files" "$name/grimlode.exe" "$name/grimlode-cli.exe" \
    "$name/README.md" "$name/LICENSE" "${documents[@]/#/$name/}"
  local folder="$work/zip/$name"

  local exe dll
  for exe in grimlode.exe grimlode-cli.exe; do
    [[ -f "$folder/$exe" ]] || continue
    for dll in $(x86_64-w64-mingw32-objdump -p "$folder/$exe" | sed -n 's/^\s*DLL Name: //p'); do
      dll=${dll,,}
      [[ " $windows_dlls " == *" ${dll%.dll} "* ]] ||
        fault "$exe needs $dll, which is not part of Windows"
    done
  done

  local samples="Z:${repo_root//\//\\}\\samples"
  check_command_line "grimlode-cli.exe of the zip" "$version" "$samples" \
    "$repo_root/scripts/wine-exec.sh" "$folder/grimlode-cli.exe"

  if [[ -n "$gui_tests" ]]; then
    local output
    output=$(GRIMLODE_EXE="$folder/grimlode.exe" GRIMLODE_ARTEFACTS="$work/artefacts" \
      GRIMLODE_WINE_LOCALE=ru_RU.UTF-8 "$deadline" 150 "$repo_root/scripts/wine-exec.sh" \
      "$gui_tests" --gtest_filter='ScanTest.*' 2>&1)
    local status=$?
    if [[ $status -ne 0 || "$output" != *"[  PASSED  ] "[1-9]* ]]; then
      fault "the GUI tests on the unpacked grimlode.exe ended with $status:"$'\n'"$output"
    else
      echo "check-packages: $(grep -F '[  PASSED  ]' <<<"$output") on the unpacked grimlode.exe"
    fi
  fi
}

case "${1:-}" in
  deb) check_deb ;;
  zip) check_zip "${2:-}" ;;
  *)
    echo "usage: check-packages.sh deb | zip [GUI_TEST_PROGRAM]" >&2
    exit 2
    ;;
esac
[[ $faults -eq 0 ]] && echo "check-packages: $1 package ok"
exit $((faults > 0))
