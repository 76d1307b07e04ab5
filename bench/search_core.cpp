// Times one search of the Find dialog's core in a text as long as the full log of FILES files
// (the format of the window's full log, some 146 characters a file): the worst case, a word
// found only on the last line, down from the start, and a word of the first line, up from the
// end; each with and without case, and whole words only. Built natively and for Windows.
//   bench_search_core FILES [RUNS]
// Prints "units=... <case>_ms=..." with the median of the runs of each case.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "core/text_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// A full log: the total line, each file's description (a container of three entries), and the
// report lines.
std::u16string fullLog(long files) {
  std::u16string log = u"Всего  найдено  " + std::u16string(u"N") + u" файлов\r\n";
  log.reserve(static_cast<std::size_t>(files) * 150 + 200);
  for (long i = 0; i < files; ++i) {
    std::u16string tag;
    for (long n = i; n > 0 || tag.empty(); n /= 10)
      tag.insert(tag.begin(), static_cast<char16_t>(u'0' + n % 10));
    log += u"Файл \r\n[ C:\\Users\\user\\Documents\\models\\d" + tag.substr(0, 2) + u"\\sub\\f" +
           tag + u".ogf ]  \r\n";
    log += u"содержит  КОНТЕЙНЕР \r\n<part_a_" + tag + u">\r\n<part_b_" + tag + u">\r\n<part_c_" +
           tag + u">\r\n\r\n";
  }
  log +=
      u"Обнаруженно 0 моделей\r\nОбнаруженно N контейнеров \r\nОбнаруженно 0 освещение \r\n"
      u"Неопределено 0 \r\n";
  return log;
}

double medianMs(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int run(long files, int runs) {
  const std::u16string log = fullLog(files);
  const grimlode::WholeText text(log);
  struct Case {
    const char* name;
    std::u16string_view what;
    bool down;
    grimlode::SearchOptions options;
  };
  const Case cases[] = {
      {"last_line_down", u"неопределено", true, {true, false, false}},
      {"last_line_down_case", u"Неопределено", true, {true, true, false}},
      {"last_line_down_word", u"неопределено", true, {true, false, true}},
      {"first_line_up", u"всего", false, {false, false, false}},
      {"one_letter_down", u"Щ", true, {true, false, false}},
  };
  std::printf("units=%zu", log.size());
  for (const Case& c : cases) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      const auto found = grimlode::findInText(text, c.what, c.down ? 0 : log.size(), c.options);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!found && c.what != std::u16string_view(u"Щ")) {
        std::fprintf(stderr, "%s: not found\n", c.name);
        return 1;
      }
    }
    std::printf(" %s_ms=%.1f", c.name, medianMs(times));
  }
  std::printf("\n");
  return 0;
}

}  // namespace

// The Windows build's programs start at wmain.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_search_core FILES [RUNS]\n");
    return 2;
  }
  return run(std::wcstol(argv[1], nullptr, 10),
             argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 5);
}
#else
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_search_core FILES [RUNS]\n");
    return 2;
  }
  return run(std::strtol(argv[1], nullptr, 10), argc > 2 ? std::atoi(argv[2]) : 5);
}
#endif
