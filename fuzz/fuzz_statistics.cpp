// The type code at offset 12 and the counting of the statistics block.
#include <cstdlib>

#include "analysis/ogf_type.h"
#include "analysis/statistics_block.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/memory_files.h"

using namespace grimlode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles files;
  files.add(fuzz::kPath, fuzz::bytesOf(data, size));
  testing::RecordedNotices notices;
  TClassMultiElementEx_8B4FC04 statistics(files, notices);
  std::size_t lines = 0;
  statistics.onEvent1 = [&](const std::string&) { ++lines; };
  statistics.doEvent1();
  statistics.doEvent12(fuzz::kPath);
  statistics.doEvent11();
  // Exactly one category counted the file, and the report has its four lines.
  const int counted = statistics.models().toInteger() + statistics.containers().toInteger() +
                      statistics.lighting().toInteger() + statistics.undefined().toInteger();
  if (counted != 1 || lines != 4 || !notices.paths.empty()) std::abort();
  return 0;
}
