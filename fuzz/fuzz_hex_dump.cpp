// The hex dump formatter over arrays of any length and any 32-bit values.
#include <cstdlib>
#include <memory>

#include "analysis/hex_dump_formatter.h"
#include "core/cp1251.h"
#include "fuzz/fuzz_input.h"

using namespace grimlode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto array = std::make_shared<IntegerArray>();
  while (size > 0) array->addInteger(fuzz::takeInt32(data, size));

  TClassMultiElementEx_8B3ED2C dump;
  dump.Array = [&] { return array; };
  std::string hexText;
  std::size_t charEvents = 0;
  dump.onDelete = [&](const std::string& line) {
    if (line.empty() || line.front() == '|') std::abort();
    hexText += line;
  };
  dump.onEvent = [&](std::int32_t) {
    ++charEvents;
    oemGlyphs(dump.Var3());
  };
  dump.doOperation();
  dump.doOperation();  // a second run starts from empty lines again
  if (charEvents < 2) std::abort();
  return 0;
}
