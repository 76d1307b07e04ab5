#include "analysis/leading_bytes_reader.h"

namespace grimlode {

TClassMultiElementEx_8B47C50::TClassMultiElementEx_8B47C50(FileOpener& opener, FileNotices& notices)
    : stream_(opener, notices) {}

void TClassMultiElementEx_8B47C50::doClear(const Value& startOffset) {
  startCell_ = startOffset;
  doEvent1();
}

void TClassMultiElementEx_8B47C50::doEvent1() {
  stream_.open(FileName ? FileName().toText() : std::string());
  stream_.seek(startCell_.toInteger());

  // The size is compared by kind and value, so the first read always reports it.
  const Value size(static_cast<std::int32_t>(static_cast<std::uint32_t>(stream_.size())));
  if (!(size == sizeMonitor_)) {
    sizeMonitor_ = size;
    if (onEvent2) onEvent2(size.toInteger());
  }

  const std::shared_ptr<IntegerArray> array = Array ? Array() : nullptr;
  for (int i = 0; i < kByteCount; ++i) {
    const Value byte = stream_.readByte();  // 0 past the end, null with no file open
    if (array) array->add(byte);
  }
  stream_.close();
}

}  // namespace grimlode
