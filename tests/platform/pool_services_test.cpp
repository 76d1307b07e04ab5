// What the read-ahead's pools ask of the system: how many processors they may run on, which a
// narrower affinity mask lowers; on Linux a table of open files of a thread's own: what the
// thread opens afterwards is its own, it keeps nothing the process had open but the standard
// three, and the other threads keep their files open; and pages mapped ahead: the bytes stay as
// they are, whatever the range's start and length, and on Linux the range's whole pages are mapped
// by the call (and no page it only shares).
#include "platform/pool_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The descriptors the calling thread's table holds, but the one that lists them.
std::vector<int> descriptorsOfThisThread() {
  std::vector<int> fds;
  DIR* listing = ::opendir("/proc/thread-self/fd");
  if (!listing) return fds;
  while (const dirent* entry = ::readdir(listing))
    if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(listing))
      fds.push_back(std::atoi(entry->d_name));
  ::closedir(listing);
  std::sort(fds.begin(), fds.end());
  return fds;
}

TEST(ThreadFilesTest, AThreadsOwnTableKeepsItsFilesToItselfAndLeavesTheOthersOpen) {
  char path[] = "/tmp/grimlode-thread-files-XXXXXX";
  const int before = ::mkstemp(path);
  ASSERT_GE(before, 0);
  ASSERT_EQ(::write(before, "bytes", 5), 5);
  char ownPath[] = "/tmp/grimlode-thread-files-XXXXXX";  // the file the thread opens
  const int made = ::mkstemp(ownPath);
  ASSERT_GE(made, 0);
  ASSERT_EQ(::write(made, "own", 3), 3);
  struct stat ownFile {};
  ASSERT_EQ(::fstat(made, &ownFile), 0);
  ::close(made);
  bool inheritedOpen = true;
  std::vector<int> held, heldWithOwn;
  int own = -1;
  bool ownReads = false, ownTable = false;
  std::thread([&] {
    ownTable = useOwnFileTable();
    if (!ownTable) return;
    inheritedOpen = isOpen(before);
    held = descriptorsOfThisThread();
    own = ::open(ownPath, O_RDONLY | O_CLOEXEC);
    char byte = 0;
    ownReads = ::pread(own, &byte, 1, 0) == 1 && byte == 'o';
    heldWithOwn = descriptorsOfThisThread();
  }).join();
  const auto cleanUp = [&] {
    ::close(before);
    ::unlink(path);
    ::unlink(ownPath);
  };
  if (!ownTable) {
    cleanUp();
    GTEST_SKIP() << "this system refuses a thread a table of its own (unshare)";
  }
  EXPECT_FALSE(inheritedOpen) << "the thread keeps a file the process had open";
  EXPECT_EQ(held, (std::vector<int>{0, 1, 2})) << "only the standard three are left to it";
  EXPECT_TRUE(ownReads);
  EXPECT_EQ(heldWithOwn, (std::vector<int>{0, 1, 2, own}));
  EXPECT_TRUE(isOpen(before)) << "the thread closed its own copy only";
  // The number may be taken here, by another file.
  struct stat here {};
  EXPECT_TRUE(::fstat(own, &here) != 0 || here.st_ino != ownFile.st_ino ||
              here.st_dev != ownFile.st_dev)
      << "what the thread opened was open to it alone";
  cleanUp();
}
#endif

TEST(MemoryPagesTest, LeavesEveryByteAsItIs) {
  constexpr std::size_t kPage = 4096;
  std::vector<std::uint8_t> bytes(6 * kPage);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::vector<std::uint8_t> before = bytes;
  const struct {
    std::size_t offset, length;
  } ranges[] = {{0, 0}, {1, 1}, {3, kPage - 3}, {0, bytes.size()}, {kPage + 5, 3 * kPage + 11}};
  for (const auto& range : ranges) {
    mapPagesAhead(bytes.data() + range.offset, range.length);
    ASSERT_EQ(bytes, before) << "from " << range.offset << ", " << range.length << " bytes";
  }
}

#ifdef __linux__
TEST(MemoryPagesTest, MapsTheWholePagesOfTheRangeOnLinux) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t kPages = 8;
  void* mapped =
      ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* base = static_cast<std::uint8_t*>(mapped);
  if (::madvise(base + (kPages - 1) * page, page, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
    GTEST_SKIP() << "this kernel maps no pages ahead (before Linux 5.14)";
  // From inside the first page to inside the sixth: the second to the fifth are whole.
  mapPagesAhead(base + 100, 5 * page);
  std::vector<unsigned char> resident(kPages);
  ASSERT_EQ(::mincore(base, kPages * page, resident.data()), 0);
  EXPECT_EQ(resident[0] & 1, 0) << "a page the range only shares was mapped";
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(resident[i] & 1, 1) << "page " << i;
  EXPECT_EQ(resident[5] & 1, 0) << "a page the range only shares was mapped";
  EXPECT_EQ(base[page], 0);  // fresh memory reads as zeros, mapped or not
  ::munmap(mapped, kPages * page);
}
#endif

}  // namespace
}  // namespace grimlode
