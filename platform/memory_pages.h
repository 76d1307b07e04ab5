// Memory about to be filled: its pages mapped in one call rather than one fault at a time.
#pragma once

#include <cstddef>

namespace grimlode {

// Maps the whole pages inside [data, data + bytes) before they are first written, where the
// system can do so in one call; the bytes are left as they are. A first write to a page not
// yet mapped stops the thread for the system to map it, which costs a few microseconds on
// bare hardware and over ten inside some virtual machines, while mapping a run of pages in one
// call costs well under one per page. Does nothing where the system cannot.
void mapPagesAhead(void* data, std::size_t bytes);

}  // namespace grimlode
