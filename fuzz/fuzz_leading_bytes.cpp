// The 513 leading bytes from any start offset, rendered as the information window does.
#include <cstdlib>
#include <memory>

#include "analysis/hex_dump_formatter.h"
#include "analysis/leading_bytes_reader.h"
#include "core/cp1251.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/memory_files.h"

using namespace grimlode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Takes up to four bytes off the front of the input, so the file below holds only the rest and
  // is empty for inputs of four bytes or fewer. The offset may be negative or far past that file's
  // end.
  const std::int32_t offset = fuzz::takeInt32(data, size);
  testing::MemoryFiles files;
  files.add(fuzz::kPath, fuzz::bytesOf(data, size));
  testing::RecordedNotices notices;
  auto array = std::make_shared<IntegerArray>();

  TClassMultiElementEx_8B47C50 reader(files, notices);
  reader.FileName = [] { return Value(fuzz::kPath); };
  reader.Array = [&] { return array; };
  reader.doClear(Value(offset));
  // The count must not depend on the file's length or the offset, since the line totals below rely
  // on it.
  if (array->count() != TClassMultiElementEx_8B47C50::kByteCount) std::abort();
  for (const std::int32_t value : array->items())
    if (value < 0 || value > 255) std::abort();

  TClassMultiElementEx_8B3ED2C dump;
  dump.Array = [&] { return array; };
  std::size_t hexLines = 0, charLines = 0;
  dump.onDelete = [&](const std::string&) { ++hexLines; };
  dump.onEvent = [&](std::int32_t) {
    ++charLines;
    if (oemGlyphs(dump.Var3()).find('\n') != std::string::npos) std::abort();
  };
  dump.doOperation();
  // 513 bytes at 16 a line give 32 full lines and one holding a single byte, hence 33.
  if (hexLines != 33 || charLines != 35) std::abort();
  return 0;
}
