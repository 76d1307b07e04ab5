#include "analysis/description_block.h"

#include "analysis/ogf_fields.h"
#include "core/cp1251.h"

namespace grimlode {
namespace {
constexpr std::string_view kCrLf = "\r\n";

constexpr std::string_view kBeforePath = "Файл \r\n[ ";
constexpr std::string_view kAfterPath = " ]  \r\nсодержит ";

// "<%1>" with the string read from the file, decoded from Windows-1251.
void addStringLine(std::string& text, const std::string& read) {
  text += '<';
  appendCp1251AsUtf8(text, read);
  text += '>';
  text += kCrLf;
}
}  // namespace

TClassMultiElementEx_8B5C560::TClassMultiElementEx_8B5C560(FileOpener& opener, FileNotices& notices)
    : stream_(opener, notices) {}

void TClassMultiElementEx_8B5C560::doEvent1(const std::string& path) {
  const std::string text = describe(path);
  if (onEvent1) onEvent1(text);
}

std::string TClassMultiElementEx_8B5C560::describe(const std::string& path) {
  std::string text;
  describe(path, text);
  return text;
}

void TClassMultiElementEx_8B5C560::describe(const std::string& path, std::string& text) {
  const OgfFields fields = readOgfFields(stream_, path);
  // The description line: "Файл \r\n[ %1 ]  \r\nсодержит %2", path and type name inserted
  // as they are (a "%1" inside the path stays text).
  const std::string_view typeName = typeNameOf(fields.category);
  // Room for the whole text at once (a decoded string takes at most twice its bytes), and for
  // the line end the command line adds.
  std::size_t room = text.size() + kBeforePath.size() + path.size() + kAfterPath.size() +
                     typeName.size() + 2 * kCrLf.size();
  for (const std::string& read : fields.strings) room += 2 * read.size() + 2 + kCrLf.size();
  text.reserve(room);
  text += kBeforePath;
  text += path;
  text += kAfterPath;
  text += typeName;
  text += kCrLf;
  for (const std::string& read : fields.strings) addStringLine(text, read);
}

}  // namespace grimlode
