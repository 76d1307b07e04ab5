/*
 * Runs a counting pass: begin logs the total and resets the counters, handleFiles feeds paths one
 * by one to the blocks, and report sends out the counts. The counters live in the statistics
 * block, so begin must precede the files and report follow them.
 */
#include "analysis/statistics_run.h"

namespace grimlode {

std::string totalLine(std::size_t fileCount) {
  return "Всего  найдено  " + std::to_string(fileCount) + " файлов";
}

std::string stoppedLine(std::size_t handled, std::size_t listed) {
  return "Сканирование остановлено (Esc): обработано " + std::to_string(handled) + " из " +
         std::to_string(listed) + " файлов";
}

void StatisticsRun::run(std::size_t rowCount, const std::vector<std::string>& paths) const {
  begin(rowCount);
  handleFiles(paths);
  report();
}

void StatisticsRun::begin(std::size_t rowCount) const {
  addLogEntry(totalLine(rowCount));
  statistics.doEvent1();
}

std::size_t StatisticsRun::handleFiles(const std::vector<std::string>& paths) const {
  return handleFiles([&paths](std::size_t i) -> std::optional<std::string> {
    // Size checked at each call, since the list may shrink between two files.
    if (i < paths.size()) return paths[i];
    return std::nullopt;
  });
}

std::size_t StatisticsRun::handleFiles(
    const std::function<std::optional<std::string>(std::size_t)>& pathAt) const {
  std::size_t i = 0;
  for (;; ++i) {
    if (stopRequested && stopRequested()) break;
    // Owns its string, so the path outlives a change to the list during the calls below.
    const std::optional<std::string> next = pathAt(i);
    if (!next) break;
    const std::string& path = *next;
    statistics.doEvent12(path);
    // Asked anew for every file: ticking the box during a run counts from the next file on.
    if (fullLogTicked && fullLogTicked()) description.doEvent1(path);
    if (afterFile) afterFile();
  }
  // Both breaks skip the increment: a stop seen before the third file returns 2.
  return i;
}

void StatisticsRun::report() const { statistics.doEvent11(); }

}  // namespace grimlode
