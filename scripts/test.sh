#!/usr/bin/env bash
# The test command: installs what is missing, then builds and tests every configuration of
# CMakePresets.json that CI needs, each in <build root>/<preset>:
#   dev          native Debug, ASan + UBSan, warnings as errors: every native test
#   windows-dev  MinGW-w64, optimised, warnings as errors: every test under a private Wine
#   fuzz         clang libFuzzer targets, replaying their corpus
#   clang        native with clang, warnings as errors: every native test
#   tsan         native ThreadSanitizer: the stress tests
# then makes the packages from the release presets (scripts/package.sh) and checks them
# (scripts/check-packages.sh). Exits non-zero when any step fails.
#
# Environment:
#   GRIMLODE_BUILD_ROOT    where the build dirs go (default: <repo>/build)
#   GRIMLODE_JOBS          parallel build and native test jobs (default: 2)
#   GRIMLODE_TEST_TIMEOUT  per-test timeout in seconds where a test sets none (default: 300)
set -uo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo_root" || exit 1
started_at=$(date +%s)

export GRIMLODE_BUILD_ROOT="${GRIMLODE_BUILD_ROOT:-$repo_root/build}"
mkdir -p "$GRIMLODE_BUILD_ROOT"
GRIMLODE_BUILD_ROOT=$(cd "$GRIMLODE_BUILD_ROOT" && pwd)
jobs="${GRIMLODE_JOBS:-2}"
test_timeout="${GRIMLODE_TEST_TIMEOUT:-300}"
log_dir="$GRIMLODE_BUILD_ROOT/logs"
mkdir -p "$log_dir"

summary=()
failed=0
tests_passed=0
tests_failed=0
tests_skipped=0
skipped_names=()

step_started_at=$started_at
record() {  # record <step name> <exit status> [detail]: the step ran since the previous record
  local state=ok now
  if [[ $2 -ne 0 ]]; then
    state="FAILED (exit $2)"
    failed=1
  fi
  now=$(date +%s)
  summary+=("$(printf '%-22s %5ss  %s%s' "$1" "$((now - step_started_at))" "$state" "${3:+  $3}")")
  step_started_at=$now
}

# The targets of a preset's build preset, one a line; none means all.
preset_targets() {  # preset_targets <preset>
  jq -r --arg name "$1" '.buildPresets[] | select(.name == $name) | .targets // [] | .[]' \
    "$repo_root/CMakePresets.json"
}

configure_and_build() {  # configure_and_build <preset>: the build dir is <build root>/<preset>
  local name=$1 dir="$GRIMLODE_BUILD_ROOT/$1"
  echo "== $name: configure"
  cmake --preset "$name" -B "$dir"
  local status=$?
  if [[ $status -ne 0 ]]; then
    record "$name build" "$status" "(configure)"
    return 1
  fi
  echo "== $name: build"
  local targets=()
  mapfile -t targets < <(preset_targets "$name")
  [[ ${#targets[@]} -gt 0 ]] && targets=(--target "${targets[@]}")
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
  status=$?
  record "$name build" "$status"
  return "$status"
}

run_ctest() {  # run_ctest <name> <dir> <extra ctest args...>
  local name=$1 dir=$2 log="$log_dir/$1-ctest.log"
  shift 2
  echo "== $name: tests"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout "$test_timeout" "$@" \
    2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  # "100% tests passed, 0 tests failed out of 57"
  local counts
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
    "$log" | tail -n1)
  # CTest counts a skipped test as passed; its list of tests that did not run names them:
  # "	 66 - RealFileOpener.Something (Skipped)".
  local skipped=()
  mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Not Run\|Disabled\))$/\1/p' "$log")
  local detail=""
  if [[ -n "$counts" ]]; then
    local failures=${counts% *} total=${counts#* }
    local passed=$((total - failures - ${#skipped[@]}))
    tests_failed=$((tests_failed + failures))
    tests_passed=$((tests_passed + passed))
    tests_skipped=$((tests_skipped + ${#skipped[@]}))
    detail="$passed/$total passed"
    [[ ${#skipped[@]} -gt 0 ]] && detail+=", ${#skipped[@]} skipped"
  fi
  local test_name
  for test_name in "${skipped[@]}"; do skipped_names+=("$name: $test_name"); done
  record "$name tests" "$status" "$detail"
}

echo "== dependencies"
"$repo_root/scripts/install-deps.sh"
record "dependencies" $?

dev_built=0
windows_built=0
configure_and_build dev && dev_built=1
configure_and_build windows-dev && windows_built=1

# ---- Fuzz build slot -------------------------------------------------------------------------
# The libFuzzer targets run once over their committed corpus (no new fuzzing), so a regression
# in reading file bytes fails the tests.
if configure_and_build fuzz; then
  run_ctest fuzz "$GRIMLODE_BUILD_ROOT/fuzz"
fi
# ----------------------------------------------------------------------------------------------

if [[ $dev_built -eq 1 ]]; then
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  run_ctest dev "$GRIMLODE_BUILD_ROOT/dev" -j "$jobs"
fi

# The same native code and tests built by clang, so that code only one compiler accepts, or
# warns about, is caught.
if configure_and_build clang; then
  run_ctest clang "$GRIMLODE_BUILD_ROOT/clang" -j "$jobs"
fi

# ThreadSanitizer over the threaded code: the stress tests (the read-ahead and scan-session test
# programs repeated, the command line's threaded scan run again and again) in a native build of
# their own.
if configure_and_build tsan; then
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}" \
    run_ctest tsan "$GRIMLODE_BUILD_ROOT/tsan" -L stress
fi

# The packages as users get them, made by the one packaging command and taken apart again.
echo "== packages"
packages_made=0
if "$repo_root/scripts/package.sh"; then
  packages_made=1
  record "packages made" 0 "$(find "$GRIMLODE_BUILD_ROOT/packages" -maxdepth 1 -type f \
    \( -name '*.deb' -o -name '*.zip' \) -printf '%f (%s bytes)  ' | sort)"
  "$repo_root/scripts/check-packages.sh" deb
  record "deb package check" $?
else
  record "packages made" 1
fi

wine_setup=""
if [[ $windows_built -eq 1 || $packages_made -eq 1 ]]; then
  echo "== windows: preparing Wine"
  # Cleans up after itself (prefix, wineserver, Xvfb) when this script exits.
  # shellcheck source=wine-env.sh
  if source "$repo_root/scripts/wine-env.sh"; then
    record "wine environment" 0 "${GRIMLODE_WINE_SETUP_SECONDS}s"
    wine_setup=" (Wine set-up ${GRIMLODE_WINE_SETUP_SECONDS}s)"
    [[ $windows_built -eq 1 ]] && run_ctest windows-dev "$GRIMLODE_BUILD_ROOT/windows-dev"
    if [[ $packages_made -eq 1 ]]; then
      # The unpacked grimlode.exe is driven by the Windows build's GUI tests, when it has them.
      gui_tests="$GRIMLODE_BUILD_ROOT/windows-dev/tests/gui/grimlode_gui_tests.exe"
      [[ $windows_built -eq 1 && -f "$gui_tests" ]] || gui_tests=""
      "$repo_root/scripts/check-packages.sh" zip "$gui_tests"
      record "zip package check" $?
    fi
  else
    record "wine environment" 1
  fi
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "elapsed: $(($(date +%s) - started_at))s${wine_setup}"
echo "tests: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
for test_name in "${skipped_names[@]}"; do echo "  skipped: $test_name"; done
exit "$failed"
