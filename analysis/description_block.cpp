#include "analysis/description_block.h"

#include "analysis/ogf_fields.h"
#include "core/cp1251.h"

namespace grimlode {
namespace {
constexpr std::string_view kCrLf = "\r\n";

// "<%1>" with the string read from the file, decoded from Windows-1251.
void addStringLine(std::string& text, const std::string& read) {
  text += '<';
  text += cp1251ToUtf8(read);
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
  const OgfFields fields = readOgfFields(stream_, path);
  // The description line: "Файл \r\n[ %1 ]  \r\nсодержит %2", path and type name inserted
  // as they are (a "%1" inside the path stays text).
  std::string text;
  // Room for the whole text at once, and for the line end the command line adds.
  std::size_t room = path.size() + 64;
  for (const std::string& read : fields.strings) room += 2 * read.size() + 4;
  text.reserve(room);
  text = "Файл \r\n[ ";
  text += path;
  text += " ]  \r\nсодержит ";
  text += typeNameOf(fields.category);
  text += kCrLf;
  for (const std::string& read : fields.strings) addStringLine(text, read);
  return text;
}

}  // namespace grimlode
