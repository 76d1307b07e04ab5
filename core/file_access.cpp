#include "core/file_access.h"

namespace grimlode {

HeadRead FileOpener::readHead(const std::string& path, std::span<std::uint8_t> head) {
  HeadRead result;
  OpenedFile opened = open(path);
  result.outcome = opened.outcome;
  if (opened.outcome != OpenOutcome::Opened || !opened.source) return result;
  while (result.bytes < head.size()) {
    const std::size_t read =
        opened.source->readAt(result.bytes, head.data() + result.bytes, head.size() - result.bytes);
    if (read == 0) break;
    result.bytes += read;
  }
  // A file that ends inside the head has its size known without asking the system.
  result.size = result.bytes < head.size() ? result.bytes : opened.source->size();
  return result;  // the file is closed here, with opened.source
}

}  // namespace grimlode
