// Writes the seed corpus of the fuzz targets from the tests' OGF builder:
//   make_fuzz_seeds CORPUS_DIR  (one sub-folder per target)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ogf_builder.h"

using grimlode::testing::OgfBuilder;

namespace {

std::vector<std::string> sampleFiles() {
  OgfBuilder model17;
  model17.typeCode(17).stringsAt(48, {"skeleton", "motion"});
  OgfBuilder unterminated;
  unterminated.typeCode(5).entryCount(255).stringsAt(24, {"only one"}).truncate(31);
  return {
      OgfBuilder::model("mesh", "texture").str(),
      model17.str(),
      OgfBuilder::container({"first", "second", "third"}).str(),
      OgfBuilder().typeCode(6).padTo(32).str(),
      OgfBuilder().typeCode(-1).str(),
      OgfBuilder().typeCode(2).truncate(14).str(),
      OgfBuilder::model("\xc0\xe1\xe2", std::string(90, 'x')).str(),
      unterminated.str(),
      std::string(),
  };
}

std::string int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

void write(const std::filesystem::path& folder, int index, const std::string& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / ("seed-" + std::to_string(index)), std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::vector<std::string> files = sampleFiles();
  const std::int32_t offsets[] = {0, 12, 500, -1, 0x7fffffff};
  int index = 0;
  for (const std::string& file : files) {
    write(root / "statistics", index, file);
    write(root / "description", index, std::string(1, static_cast<char>(index * 7)) + file);
    write(root / "leading_bytes", index, int32Bytes(offsets[index % 5]) + file);
    write(root / "hex_dump", index, file + int32Bytes(-index));
    ++index;
  }
  return 0;
}
