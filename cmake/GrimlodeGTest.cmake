# GoogleTest for the tests, never downloaded: an installed GoogleTest first, then a source tree
# (Debian's googletest package puts one in /usr/src/googletest; the Windows cross build can only
# use that one, as no installed GoogleTest is built for it). Without either, the program is built
# and the tests are not.
set(GRIMLODE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built along when no installed GoogleTest is found")

find_package(GTest QUIET)
if(TARGET GTest::gtest_main)
  message(STATUS "Tests: installed GoogleTest ${GTest_VERSION}")
elseif(EXISTS ${GRIMLODE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${GRIMLODE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  message(STATUS "Tests: GoogleTest built from ${GRIMLODE_GTEST_SOURCE_DIR}")
endif()

if(TARGET GTest::gtest_main)
  include(GoogleTest)
else()
  message(WARNING
    "GoogleTest was not found, so the tests are not built (the programs are). Install it "
    "(Debian: libgtest-dev, or googletest for the sources), point GTest_DIR at an installed "
    "one, or GRIMLODE_GTEST_SOURCE_DIR at its sources; -DGRIMLODE_TESTS=OFF silences this.")
endif()
