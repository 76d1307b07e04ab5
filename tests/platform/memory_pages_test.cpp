// Pages mapped ahead: the bytes stay as they are, whatever the range's start and length, and on
// Linux the range's whole pages are mapped by the call (and no page it only shares).
#include "platform/memory_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace grimlode {
namespace {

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
