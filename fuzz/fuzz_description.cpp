// The description of a file, read directly and through the read-once layer with a prefix of
// any size: both must give the same text.
#include <cstdlib>

#include "analysis/description_block.h"
#include "core/one_file_cache.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/memory_files.h"

using namespace grimlode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t prefixBytes = data[0] % 64;
  ++data;
  --size;
  testing::MemoryFiles files;
  files.add(fuzz::kPath, fuzz::bytesOf(data, size));
  testing::RecordedNotices notices;

  TClassMultiElementEx_8B5C560 direct(files, notices);
  const std::string expected = direct.describe(fuzz::kPath);

  OneFileCache cache(files, prefixBytes);
  TClassMultiElementEx_8B5C560 cached(cache, notices);
  // Twice: the second open is served from the first read.
  if (cached.describe(fuzz::kPath) != expected || cached.describe(fuzz::kPath) != expected)
    std::abort();
  if (expected.rfind("Файл \r\n[ ", 0) != 0 || !notices.paths.empty()) std::abort();
  return 0;
}
