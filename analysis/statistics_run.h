// The statistics run that follows a scan: the total line, the counts of every listed file (with
// its description when the full log is asked for at the moment the file is handled), then the
// four report lines. Every log entry goes through addLogEntry, which the log shows followed by
// its own line end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"

namespace grimlode {

// "Всего  найдено  %1 файлов" with the count in decimal.
std::string totalLine(std::size_t fileCount);
// The line a scan stopped by the user writes before its report: how many of the listed files
// it handled.
std::string stoppedLine(std::size_t handled, std::size_t listed);

struct StatisticsRun {
  StatisticsRun(TClassMultiElementEx_8B4FC04& statisticsBlock,
                TClassMultiElementEx_8B5C560& descriptionBlock, std::function<bool()> fullLog,
                std::function<void(const std::string&)> addEntry,
                std::function<void()> afterEachFile = {})
      : statistics(statisticsBlock),
        description(descriptionBlock),
        fullLogTicked(std::move(fullLog)),
        addLogEntry(std::move(addEntry)),
        afterFile(std::move(afterEachFile)) {}

  TClassMultiElementEx_8B4FC04& statistics;   // its onEvent1 must already lead to the log
  TClassMultiElementEx_8B5C560& description;  // likewise
  std::function<bool()> fullLogTicked;
  std::function<void(const std::string&)> addLogEntry;
  // Runs after each file has been handled (counted, and described if asked).
  std::function<void()> afterFile;
  // Asked before each file; true ends the file loop there. Optional.
  std::function<bool()> stopRequested;

  // rowCount is what the total line shows: the number of rows the scan listed. The paths are
  // taken by index for as long as the list has a next one, so a list that changes while a
  // notice box lets the user act (another scan) is never read out of bounds.
  void run(std::size_t rowCount, const std::vector<std::string>& paths) const;

  // The same in steps, for a run that may be stopped: the total line and the counters cleared;
  // the files in list order until the end or a stop, returning how many were handled; the four
  // report lines.
  void begin(std::size_t rowCount) const;
  std::size_t handleFiles(const std::vector<std::string>& paths) const;
  // The same over paths taken one at a time: pathAt(i) gives the i-th, or nothing after the
  // last.
  std::size_t handleFiles(
      const std::function<std::optional<std::string>(std::size_t)>& pathAt) const;
  void report() const;
};

}  // namespace grimlode
