// scan: the folder walk of the program, then the log text it would show (or one JSON document).
// The files are read ahead on a few threads while the walk goes on; each is opened once, and
// counting and describing it share that one read. Output order is the list order.
#include <nlohmann/json.hpp>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "analysis/statistics_run.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/ogf_record.h"
#include "core/one_file_cache.h"
#include "core/prefetch_opener.h"
#include "platform/file_services.h"

namespace grimlode::cli {
namespace {

std::string jsonText(const nlohmann::ordered_json& value) {
  // Paths that are not valid UTF-8 keep their other characters; the rest become U+FFFD.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

struct ScanServices {
  Progress progress;
  Notices notices{&progress};
  std::unique_ptr<FolderLister> lister = makeSystemFolderLister();
  std::unique_ptr<FileOpener> system = makeSystemFileOpener();
  PrefetchOpener prefetch;
  OneFileCache cache{prefetch};
  ReportingOpener reporting{cache, notices};
  ResultOutput out;

  explicit ScanServices(unsigned threads) : prefetch(*system, {.threads = threads}) {}

  std::size_t walk(const std::string& folder) {
    ScanCallbacks callbacks;
    callbacks.found = [this](const std::string& path) {
      prefetch.add(path);
      progress.update(prefetch.size(), 0);
    };
    callbacks.unreadableFolder = [this](const std::string& path) {
      notices.folderUnreadable(path);
    };
    return scanFolder(*lister, folder, callbacks).value_or(0);
  }
};

void writeLog(ScanServices& services, std::size_t count, bool fullLog) {
  TClassMultiElementEx_8B4FC04 statistics(services.reporting, services.notices);
  TClassMultiElementEx_8B5C560 description(services.reporting, services.notices);
  statistics.onEvent1 = [&](const std::string& line) { services.out.addLine(line); };

  services.out.addLine(totalLine(count));
  statistics.doEvent1();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = services.prefetch.path(i);
    statistics.doEvent12(path);
    if (fullLog) services.out.addLine(description.describe(path));
    services.cache.endStep();
    services.progress.update(count, i + 1);
  }
  services.progress.clear();
  statistics.doEvent11();
}

void writeJson(ScanServices& services, const std::string& folder, std::size_t count) {
  OgfStream stream(services.reporting, services.notices);
  std::size_t counts[4] = {0, 0, 0, 0};
  ResultOutput& out = services.out;
  out.write("{\"folder\": " + jsonText(folder) + ", \"files\": [");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = services.prefetch.path(i);
    const OgfRecord record = readOgfRecord(stream, path);
    ++counts[static_cast<std::size_t>(record.category)];
    nlohmann::ordered_json file = {{"path", path},
                                   {"typeCode", nullptr},
                                   {"category", categoryKey(record.category)},
                                   {"strings", record.strings}};
    if (record.typeCode) file["typeCode"] = *record.typeCode;
    out.write(i == 0 ? kLineEnd : "," + std::string(kLineEnd));
    out.write("  " + jsonText(file));
    services.progress.update(count, i + 1);
  }
  services.progress.clear();
  const nlohmann::ordered_json summary = {{"models", counts[0]},
                                          {"containers", counts[1]},
                                          {"lighting", counts[2]},
                                          {"undefined", counts[3]}};
  out.write(std::string(kLineEnd) + "], \"total\": " + std::to_string(count) +
            ", \"counts\": " + jsonText(summary) + "}");
  out.write(kLineEnd);
}

}  // namespace

int runScan(const ScanRequest& request) {
  ScanServices services(request.readThreads);
  const std::size_t count = services.walk(request.folder);
  if (request.json)
    writeJson(services, request.folder, count);
  else
    writeLog(services, count, request.fullLog);
  std::fflush(stdout);
  return services.notices.anyUnread() ? 1 : 0;
}

}  // namespace grimlode::cli
