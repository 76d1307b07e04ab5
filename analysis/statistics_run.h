// The statistics run that follows a scan: the total line, the counts of every listed file (with
// its description when the full log is asked for at the moment the file is handled), then the
// four report lines. Every log entry goes through addLogEntry, which the log shows followed by
// its own line end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"

namespace grimlode {

// "Всего  найдено  %1 файлов" with the count in decimal.
std::string totalLine(std::size_t fileCount);

struct StatisticsRun {
  TClassMultiElementEx_8B4FC04& statistics;   // its onEvent1 must already lead to the log
  TClassMultiElementEx_8B5C560& description;  // likewise
  std::function<bool()> fullLogTicked;
  std::function<void(const std::string&)> addLogEntry;

  // rowCount is what the total line shows: the number of rows the scan listed.
  void run(std::size_t rowCount, const std::vector<std::string>& paths) const;
};

}  // namespace grimlode
