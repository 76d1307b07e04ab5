#include "analysis/description_block.h"

#include "analysis/ogf_type.h"
#include "core/cp1251.h"

namespace grimlode {
namespace {
constexpr std::string_view kCrLf = "\r\n";

// "<%1>" with the string read from the file, decoded from Windows-1251.
void addStringLine(std::string& text, const Value& read) {
  text += '<';
  text += cp1251ToUtf8(read.toText());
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
  stream_.open(path);
  stream_.seek(kTypeCodeOffset);
  const Value typeCode = stream_.readInt32();
  const OgfCategory category = categoryOf(typeCode);

  // The description line: "Файл \r\n[ %1 ]  \r\nсодержит %2", path and type name inserted
  // as they are (a "%1" inside the path stays text).
  std::string text = "Файл \r\n[ ";
  text += path;
  text += " ]  \r\nсодержит ";
  text += typeNameOf(category);
  text += kCrLf;

  if (category == OgfCategory::Model) {
    stream_.seek(typeCode.toInteger() == 2 ? kModelPairOffset : kModel17PairOffset);
    addStringLine(text, stream_.readString());
    addStringLine(text, stream_.readString());
  } else if (category == OgfCategory::Container) {
    stream_.seek(kEntryCountOffset);
    const std::int32_t count = stream_.readByte().toInteger();
    stream_.seek(kEntryStringsOffset);
    for (std::int32_t i = 1; i <= count; ++i) addStringLine(text, stream_.readString());
  }
  stream_.close();
  return text;
}

}  // namespace grimlode
