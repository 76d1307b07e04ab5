#include "analysis/statistics_run.h"

namespace grimlode {

std::string totalLine(std::size_t fileCount) {
  return "Всего  найдено  " + std::to_string(fileCount) + " файлов";
}

void StatisticsRun::run(std::size_t rowCount, const std::vector<std::string>& paths) const {
  addLogEntry(totalLine(rowCount));
  statistics.doEvent1();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string path = paths[i];
    statistics.doEvent12(path);
    // Asked anew for every file: ticking the box during a run counts from the next file on.
    if (fullLogTicked && fullLogTicked()) description.doEvent1(path);
    if (afterFile) afterFile();
  }
  statistics.doEvent11();
}

}  // namespace grimlode
