// Writes the seed corpus of the fuzz targets from the tests' OGF builder:
//   make_fuzz_seeds CORPUS_DIR  (one sub-folder per target)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ogf_builder.h"

using grimlode::testing::OgfBuilder;

namespace {

// The order matters to main: a file's position picks its prefix size, start offset and trailing
// value, so a sample inserted in the middle changes the seeds of those after it.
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

// Lowest byte first, the order in which takeInt32 reads it back: 12 becomes 0C 00 00 00, and -1
// becomes four FF bytes.
std::string int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

void write(const std::filesystem::path& folder, int index, const std::string& bytes) {
  std::filesystem::create_directories(folder);
  // Binary mode keeps CR, LF and zero bytes as given. An existing seed with the same index is
  // replaced.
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
    // The target takes this first byte modulo 64 as the prefix size. The nine samples give 0, 7
    // and so on up to 56, so the modulo changes none of them.
    write(root / "description", index, std::string(1, static_cast<char>(index * 7)) + file);
    write(root / "leading_bytes", index, int32Bytes(offsets[index % 5]) + file);
    // The target reads the whole input in groups of four bytes, so the empty sample at index 8
    // still yields one value, -8.
    write(root / "hex_dump", index, file + int32Bytes(-index));
    ++index;
  }
  // The other input the program reads: "SAV.TXT", its command line, the names in a folder (a
  // mask length byte, the mask, then the name).
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal, so the text after an embedded zero byte
  // stays in the seed.
  const std::string savedFiles[] = {
      "C:\\first\r\nC:\\second\r\n"s,
      "C:\\a\nC:\\b\n"s,
      "C:\\a\rC:\\b\r"s,
      "C:\\a\r\n\nC:\\b"s,
      "C:\\a\0b\r\n"s,
      "\r\nC:\\second\r\n"s,
      "\xEF\xBB\xBF\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0\r\n"s,
      "C:\\\xCF\xE0\xEF\xEA\xE0\x98\r\n"s,
  };
  const std::string commandLines[] = {
      "\"C:\\grimlode.exe\" /ih"s, "grimlode.exe /IH"s, "\"C:\\a b\\g.exe\" \"\" /ih"s,
      "g \"x y\" z\t\x01w"s,       "g \"\"\" \"/ih\""s, "g\0first\0second part\0\"\""s,
  };
  const std::pair<std::string, std::string> masksAndNames[] = {
      {"*.ogf", "MODEL.OGF"},
      {"a?c#", "abc1"},
      {"*", ""},
      {"", "x"},
      {"*a*b", "aaab"},
      {"*.ogf", "C:\\dir\\name.ext.ogf"},
      {"###", "12a"},
  };
  index = 0;
  for (const std::string& bytes : savedFiles) write(root / "saved_lines", index++, bytes);
  index = 0;
  for (const std::string& bytes : commandLines) write(root / "command_line", index++, bytes);
  index = 0;
  for (const auto& [mask, name] : masksAndNames) {
    // The target takes the first byte modulo the input size, which is always larger than the mask
    // length: "*.ogf" with "MODEL.OGF" makes 15 bytes, and 5 % 15 stays 5.
    write(root / "folder_rules", index++, static_cast<char>(mask.size()) + mask + name);
  }
  return 0;
}
