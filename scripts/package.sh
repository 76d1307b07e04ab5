#!/usr/bin/env bash
# Makes the packages from the release presets: the Debian package of grimlode-cli (`release`)
# and grimlode-<version>-win64.zip (`windows-release`), in <build root>/packages. Only the
# programs that go into them are built.
#
#   scripts/package.sh [deb] [zip]     (both when none is named)
#
# Environment:
#   GRIMLODE_BUILD_ROOT  where the build dirs go (default: <repo>/build)
#   GRIMLODE_JOBS        parallel build jobs (default: 2)
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root="${GRIMLODE_BUILD_ROOT:-$repo_root/build}"
jobs="${GRIMLODE_JOBS:-2}"
packages_dir="$build_root/packages"

kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(deb zip)

make_package() {  # make_package <configure preset> <targets the install rules take...>
  local preset=$1 dir="$build_root/$1"
  shift
  echo "== package: $preset"
  cmake --preset "$preset" -B "$dir" --log-level=WARNING
  cmake --build "$dir" -j "$jobs" --target "$@"
  # The generator (DEB or ZIP) and the file name come from the build's CPack settings.
  cpack --config "$dir/CPackConfig.cmake" -B "$packages_dir"
}

mkdir -p "$build_root" "$packages_dir"
for kind in "${kinds[@]}"; do
  case $kind in
    deb)
      rm -f "$packages_dir"/grimlode-cli_*.deb
      make_package release grimlode-cli grimlode-cli-package-files
      ;;
    zip)
      rm -f "$packages_dir"/grimlode-*-win64.zip
      make_package windows-release grimlode grimlode-cli
      ;;
    *) echo "usage: scripts/package.sh [deb] [zip]" >&2; exit 2 ;;
  esac
done
rm -rf "$packages_dir/_CPack_Packages"
echo "== packages in $packages_dir"
find "$packages_dir" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -printf '%f  %s bytes\n' | sort
