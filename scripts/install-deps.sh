#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the Wine runs need. Quiet and quick
# when everything is already there: apt-get runs only for what is missing.
set -euo pipefail

packages=(
  # native build and tests
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  # Windows cross build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  # running the Windows build: Wine on a virtual X display, fonts, the Russian locale
  wine wine64 xvfb xauth imagemagick fonts-wine fonts-dejavu-core locales
  # timing the command-line program
  hyperfine time fd-find
  # the packages: library dependencies of the Debian package, checking the manifest, the manual
  # page made from the help, checking the Debian package as Debian does
  dpkg-dev file libxml2-utils help2man gzip lintian man-db
  # used by the scripts themselves; script(1) gives the Windows command line a terminal in a test
  git procps coreutils jq bsdutils
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
