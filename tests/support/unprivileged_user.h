// Runs a check as a user without privileges, so that access rights are enforced when the tests
// run as root (who may read and list anything). POSIX only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace grimlode::testing {

// The user and group "nobody".
inline constexpr uid_t kUnprivilegedId = 65534;

// Runs `check` in this process when it has no root rights, else in a child process that has
// dropped them; a check that returns false fails the test.
inline void asUnprivilegedUser(const std::function<bool()>& check) {
  if (::geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool dropped = ::setgid(kUnprivilegedId) == 0 && ::setuid(kUnprivilegedId) == 0;
    ::_exit(dropped ? (check() ? 0 : 1) : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot switch to the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed as the user nobody";
}

}  // namespace grimlode::testing

#endif  // _WIN32
