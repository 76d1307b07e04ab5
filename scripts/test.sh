#!/usr/bin/env bash
# The test command: installs what is missing, builds the native (Debug, sanitizers) and the
# Windows (MinGW-w64, Release) configurations, runs every CTest test of the native build, then
# every test of the Windows build under a private Wine environment. Exits non-zero when any step
# fails.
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
native_dir="$GRIMLODE_BUILD_ROOT/native"
windows_dir="$GRIMLODE_BUILD_ROOT/windows"
log_dir="$GRIMLODE_BUILD_ROOT/logs"
mkdir -p "$log_dir"

summary=()
failed=0
tests_passed=0
tests_failed=0
tests_skipped=0
skipped_names=()

record() {  # record <step name> <exit status> [detail]
  local state=ok
  if [[ $2 -ne 0 ]]; then
    state="FAILED (exit $2)"
    failed=1
  fi
  summary+=("$(printf '%-22s %s%s' "$1" "$state" "${3:+  $3}")")
}

# Targets to build (all when empty); set just before a call of configure_and_build.
build_targets=()

configure_and_build() {  # configure_and_build <name> <dir> <cmake args...>
  local name=$1 dir=$2
  shift 2
  echo "== $name: configure"
  cmake -S "$repo_root" -B "$dir" -G Ninja "$@"
  local status=$?
  if [[ $status -ne 0 ]]; then
    record "$name build" "$status" "(configure)"
    return 1
  fi
  echo "== $name: build"
  local targets=()
  [[ ${#build_targets[@]} -gt 0 ]] && targets=(--target "${build_targets[@]}")
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
  status=$?
  build_targets=()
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

native_built=0
windows_built=0
configure_and_build native "$native_dir" -DCMAKE_BUILD_TYPE=Debug && native_built=1
configure_and_build windows "$windows_dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" && windows_built=1

# ---- Fuzz build slot -------------------------------------------------------------------------
# A clang build with -DGRIMLODE_FUZZ=ON: the libFuzzer targets run once over their committed
# corpus (no new fuzzing), so a regression in reading file bytes fails the tests.
fuzz_dir="$GRIMLODE_BUILD_ROOT/fuzz"
echo "== fuzz: configure and build"
if cmake -S "$repo_root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGRIMLODE_FUZZ=ON &&
  cmake --build "$fuzz_dir" -j "$jobs" --target grimlode_fuzz; then
  record "fuzz build" 0
  run_ctest fuzz "$fuzz_dir/fuzz"
else
  record "fuzz build" 1
fi
# ----------------------------------------------------------------------------------------------

if [[ $native_built -eq 1 ]]; then
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  run_ctest native "$native_dir" -j "$jobs"
fi

# ThreadSanitizer over the threaded code: the stress tests (the read-ahead tests repeated, the
# command line's threaded scan run again and again) in a native build of their own.
tsan_dir="$GRIMLODE_BUILD_ROOT/tsan"
build_targets=(grimlode_core_tests grimlode-cli)
if configure_and_build tsan "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMLODE_TSAN=ON; then
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}" \
    run_ctest tsan "$tsan_dir" -L stress
fi

wine_setup=""
if [[ $windows_built -eq 1 ]]; then
  echo "== windows: preparing Wine"
  # Cleans up after itself (prefix, wineserver, Xvfb) when this script exits.
  # shellcheck source=wine-env.sh
  if source "$repo_root/scripts/wine-env.sh"; then
    record "wine environment" 0 "${GRIMLODE_WINE_SETUP_SECONDS}s"
    wine_setup=" (Wine set-up ${GRIMLODE_WINE_SETUP_SECONDS}s)"
    run_ctest windows "$windows_dir"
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
