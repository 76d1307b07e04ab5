// What the read-ahead's threads ask of the system: how many processors they may run on, which a
// narrower affinity mask lowers, and on Linux a table of open files of a thread's own: what the
// thread opens afterwards is its own, what the process had open stays open to it, and its
// closes leave the other threads' files open.
#include <gtest/gtest.h>

#include <thread>

#include "platform/processors.h"
#include "platform/thread_files.h"

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace grimlode {
namespace {

TEST(ProcessorsTest, CountsAtLeastOneAndOnlyThoseOfTheAffinityMask) {
  EXPECT_GE(usableProcessors(), 1u);
#ifdef __linux__
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  unsigned narrowed = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (::sched_setaffinity(0, sizeof one, &one) == 0) narrowed = usableProcessors();
  }).join();
  EXPECT_EQ(narrowed, 1u) << "a thread narrowed to one processor, as by taskset";
#endif
}

#ifdef __linux__
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(ThreadFilesTest, AThreadsOwnTableKeepsItsFilesToItselfAndLeavesTheOthersOpen) {
  char path[] = "/tmp/grimlode-thread-files-XXXXXX";
  const int before = ::mkstemp(path);
  ASSERT_GE(before, 0);
  ASSERT_EQ(::write(before, "bytes", 5), 5);
  bool inheritedReads = false, closedInherited = false;
  int own = -1;
  bool ownOpenInThread = false, ownTable = false;
  std::thread([&] {
    ownTable = useOwnFileTable();
    if (!ownTable) return;
    char byte = 0;
    inheritedReads = ::pread(before, &byte, 1, 0) == 1 && byte == 'b';
    own = ::open(path, O_RDONLY | O_CLOEXEC);
    ownOpenInThread = isOpen(own);
    closedInherited = ::close(before) == 0;
  }).join();
  if (!ownTable) {
    ::close(before);
    ::unlink(path);
    GTEST_SKIP() << "this system refuses a thread a table of its own (unshare)";
  }
  EXPECT_TRUE(inheritedReads) << "a file open before stays open to the thread";
  EXPECT_TRUE(ownOpenInThread);
  EXPECT_TRUE(closedInherited);
  EXPECT_TRUE(isOpen(before)) << "the thread closed its own copy only";
  EXPECT_FALSE(isOpen(own)) << "what the thread opened was open to it alone";
  ::close(before);
  ::unlink(path);
}
#endif

}  // namespace
}  // namespace grimlode
