// The log that the window program's statistics run writes for a list of paths, with its blocks
// reading through the given opener: what a scan's log must hold, one entry per memo line.
#pragma once

#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "analysis/statistics_run.h"
#include "core/file_access.h"
#include "tests/support/memory_files.h"

namespace grimlode::testing {

struct StatisticsLog {
  std::vector<std::string> entries;  // the total line, the descriptions, the four counts
  std::vector<std::string> notices;  // the paths of the "File name not found!" notices
};

inline StatisticsLog statisticsLog(FileOpener& opener, const std::vector<std::string>& paths,
                                   bool fullLog) {
  RecordedNotices notices;
  TClassMultiElementEx_8B4FC04 statistics(opener, notices);
  TClassMultiElementEx_8B5C560 description(opener, notices);
  StatisticsLog log;
  const auto add = [&](const std::string& text) { log.entries.push_back(text); };
  statistics.onEvent1 = add;
  description.onEvent1 = add;
  StatisticsRun(
      statistics, description, [fullLog] { return fullLog; }, add)
      .run(paths.size(), paths);
  log.notices = notices.paths;
  return log;
}

}  // namespace grimlode::testing
