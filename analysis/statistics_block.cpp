#include "analysis/statistics_block.h"

#include "analysis/ogf_type.h"

namespace grimlode {
namespace {
// The report lines, in report order; three of them end with a blank, the models line not.
constexpr std::string_view kReportMasks[4] = {
    "Обнаруженно %1 моделей",
    "Обнаруженно %1 контейнеров ",
    "Обнаруженно %1 освещение ",
    "Неопределено %1 ",
};

std::string formatLine(std::string_view mask, const std::string& count) {
  std::string line(mask);
  line.replace(line.find("%1"), 2, count);
  return line;
}
}  // namespace

TClassMultiElementEx_8B4FC04::TClassMultiElementEx_8B4FC04(FileOpener& opener, FileNotices& notices)
    : stream_(opener, notices) {}

void TClassMultiElementEx_8B4FC04::doEvent1() { counters_.fill(Value(0)); }

void TClassMultiElementEx_8B4FC04::doEvent11() {
  for (std::size_t i = 0; i < counters_.size(); ++i) {
    const std::string line = formatLine(kReportMasks[i], counters_[i].toText());
    if (onEvent1) onEvent1(line);
  }
}

OgfCategory countedCategory(OgfStream& stream, const std::string& path) {
  stream.open(path);
  stream.seek(kTypeCodeOffset);
  const Value typeCode = stream.readInt32();
  stream.close();
  return categoryOf(typeCode);
}

void TClassMultiElementEx_8B4FC04::doEvent12(const std::string& path) {
  count(countedCategory(stream_, path));
}

void TClassMultiElementEx_8B4FC04::count(OgfCategory category) {
  // The adder takes the count as a real and adds 1.0: the first count turns the integer 0
  // into a real, which prints the same.
  Value& cell = counters_[static_cast<std::size_t>(category)];
#if defined(__GNUC__) && !defined(__clang__)
  // GCC 12 with -O3 and the sanitizers warns that the string and shared_ptr alternatives may be
  // used uninitialized in this move assignment; they are not: the temporary holds a real.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  cell = Value(cell.toReal() + 1.0);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace grimlode
