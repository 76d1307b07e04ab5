// Windows maps the pages of fresh memory as they are first written: it has no call that maps
// demand-zero pages ahead, so nothing is done here.
#include "platform/memory_pages.h"

namespace grimlode {

void mapPagesAhead(void*, std::size_t) {}

}  // namespace grimlode
