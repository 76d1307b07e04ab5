// Pages mapped ahead with madvise(MADV_POPULATE_WRITE) (Linux 5.14); an older system says
// EINVAL and the pages are mapped as they are first written, as without the call.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory_pages.h"

namespace grimlode {

void mapPagesAhead(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Whole pages only: a page shared with other data is mapped by that data's first write.
  const std::uintptr_t first = (start + pageBytes - 1) & ~(pageBytes - 1);
  const std::uintptr_t end = (start + bytes) & ~(pageBytes - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace grimlode
