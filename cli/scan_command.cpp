// scan: the folder walk of the program, then the log text it would show (or one JSON document).
// The folders are listed ahead and the files read ahead on small pools while the walk goes on;
// each file is opened once, and counting and describing it share that one read. Output order is
// the sequential walk's order.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "analysis/statistics_run.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/ogf_record.h"
#include "core/one_file_cache.h"
#include "platform/file_services.h"
#include "platform/processors.h"
#include "platform/thread_waits.h"
#include "readahead/folder_walk_ahead.h"
#include "readahead/prefetch_opener.h"
#include "readahead/spare_processors.h"
#include "readahead/text_blocks.h"

namespace grimlode::cli {
namespace {

// One file's record as the JSON library would dump {"path", "typeCode", "category", "strings"},
// written without building the library's value.
void appendFileRecord(std::string& out, const std::string& path, const OgfRecord& record) {
  out += "{\"path\":";
  appendJsonString(out, path);
  out += ",\"typeCode\":";
  out += record.typeCode ? std::to_string(*record.typeCode) : "null";
  out += ",\"category\":";
  appendJsonString(out, categoryKey(record.category));
  out += ",\"strings\":[";
  for (std::size_t i = 0; i < record.strings.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, record.strings[i]);
  }
  out += "]}";
}

// Serves one file, already open, for any path: what a reading thread gives the analysis to make
// the output of a file ahead of the reader.
class OneSourceOpener : public FileOpener {
 public:
  void serve(ByteSource& file) { file_ = &file; }
  OpenedFile open(const std::string&) override {
    OpenedFile opened;
    opened.outcome = OpenOutcome::Opened;
    opened.source = std::make_unique<Forwarded>(*file_);
    return opened;
  }

 private:
  struct Forwarded : ByteSource {
    explicit Forwarded(ByteSource& file) : file_(file) {}
    std::uint64_t size() const override { return file_.size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
      return file_.readAt(offset, out, n);
    }
    ByteSource& file_;
  };
  ByteSource* file_ = nullptr;
};

// A file that opens raises no notice: the files made ahead have none to raise.
class NoNotices : public FileNotices {
 public:
  void fileNameNotFound(const std::string&) override {}
};

// What the reader would make of a file, made on a reading thread: its category as the statistics
// count it, and its full log entry (the description as the log adds it) or its JSON record. The
// analysis reads the file through a stream of the reading thread's own.
enum class MadeText { None, Description, Record };

template <MadeText text>
void madeAhead(const std::string& path, ByteSource& file, MadeAhead& made) {
  thread_local OneSourceOpener opener;
  thread_local NoNotices notices;
  thread_local OgfStream stream(opener, notices);
  opener.serve(file);
  made.text.clear();
  if constexpr (text == MadeText::Record) {
    const OgfRecord record = readOgfRecord(stream, path);
    made.kind = static_cast<int>(record.category);
    appendFileRecord(made.text, path, record);
  } else {
    made.kind = static_cast<int>(countedCategory(stream, path));
    if constexpr (text == MadeText::Description) {
      thread_local TClassMultiElementEx_8B5C560 description(opener, notices);
      made.text.assign(asLine(description.describe(path)));  // in the room it has
    }
  }
}

// The walk runs on its own thread with its listing pool and hands every path it finds to the
// read-ahead, which reads the files while the walk goes on.
class ScanServices {
 public:
  static constexpr std::size_t kPathBatch = 64;

  // Only the full log opens each file twice (counting, describing); the one-file cache serves
  // the second open from the first read. The reading threads make what `makeAhead` makes of
  // each file, for the reader to take.
  ScanServices(unsigned threads, bool twoOpensPerFile, MakeAhead makeAhead)
      : threads_(threads),
        prefetch_(*system_, {.threads = threads,
                             .waits = systemThreadWaitCounter(),
                             .processors = {.spare = &spare_,
                                            .most = spareProcessors_ - (spareProcessors_ + 3) / 4},
                             .makeAhead = std::move(makeAhead)}),
        reporting_(twoOpensPerFile ? static_cast<FileOpener&>(cache_) : prefetch_, notices) {}
  ~ScanServices() {
    progress.clear();
    prefetch_.finish();
    if (walker_.joinable()) walker_.join();
  }

  // Whatever the walk throws ends the list of paths there, and the reading thread throws it
  // when it comes to that end.
  void startWalk(const std::string& folder) {
    walker_ = std::thread([this, folder] {
      try {
        walk(folder);
      } catch (...) {
        prefetch_.finish(std::current_exception());
      }
    });
  }

  // The path at index into path as soon as the walk has found it; false after the last one.
  bool pathAt(std::size_t index, std::string& path) {
    if (!waitFor(static_cast<std::ptrdiff_t>(index), index)) return false;
    prefetch_.path(index, path);
    return true;
  }

  std::size_t waitForWalkEnd() {
    waitFor(-1, 0);
    if (walker_.joinable()) walker_.join();
    return count_;
  }

  bool walkDone() const { return walkDone_; }
  // Says that the output will soon wait for the walk's end, as the full log does for its total
  // line once it holds back much: the walk is awaited from then on.
  void awaitWalkEnd() { totalAwaited_ = true; }
  FileOpener& opener() { return reporting_; }
  // What a reading thread made of the next file, taken instead of opening it; null when it
  // made nothing of it (the file did not open, or the reading was not well ahead): the file is
  // then opened, and raises its notices, as before.
  const MadeAhead* takeMadeAhead(const std::string& path) { return prefetch_.takeMadeAhead(path); }
  void endStep() { cache_.endStep(); }
  std::size_t found() const { return prefetch_.size(); }

  Progress progress;
  Notices notices{&progress};
  ResultOutput out;

 private:
  void walk(const std::string& folder) {
    ScanCallbacks callbacks;
    // Paths go to the read-ahead a few at a time: fewer hand-overs between the threads. The
    // batch's strings keep their room from batch to batch.
    std::vector<std::string> batch(kPathBatch);
    std::size_t inBatch = 0;
    callbacks.found = [&](const std::string& path) {
      batch[inBatch++] = path;
      if (inBatch == kPathBatch) {
        prefetch_.add(batch);
        inBatch = 0;
      }
    };
    callbacks.unreadableFolder = [this](const std::string& path) {
      notices.folderUnreadable(path);
    };
    count_ = scanFolderAhead(
                 *lister_, folder, callbacks,
                 {.threads = threads_,
                  .waits = systemThreadWaitCounter(),
                  .processors = {.spare = &spare_, .most = (spareProcessors_ + 1) / 2},
                  .walkAwaited = [this] { return totalAwaited_ || prefetch_.awaitsPaths(); }})
                 .value_or(0);
    prefetch_.add(std::span(batch).first(inBatch));
    walkDone_ = true;
    prefetch_.finish();
  }

  bool waitFor(std::ptrdiff_t index, std::size_t classified) {
    while (true) {
      switch (prefetch_.waitForPath(index, std::chrono::milliseconds(100))) {
        case PrefetchOpener::Wait::Ready:
          return true;
        case PrefetchOpener::Wait::End:
          return false;
        case PrefetchOpener::Wait::Pending:
          progress.update(prefetch_.size(), classified);
          break;
      }
    }
  }

  const unsigned threads_;
  // The processors beside the walk and the reader, which both pools grow into. Whichever pool
  // falls behind first could take them all, so each leaves the other a part: the reading,
  // which does most of a scan's work (an open, a read and a close a file against a listing a
  // folder), may take all but a quarter of them, the listing at most half.
  const unsigned spareProcessors_ = usableProcessors() > 2 ? usableProcessors() - 2 : 0;
  SpareProcessors spare_{spareProcessors_};
  std::unique_ptr<FolderLister> lister_ = makeSystemFolderLister();
  std::unique_ptr<FileOpener> system_ = makeSystemFileOpener();
  PrefetchOpener prefetch_;
  OneFileCache cache_{prefetch_};
  ReportingOpener reporting_;
  std::size_t count_ = 0;
  std::atomic<bool> walkDone_ = false;
  std::atomic<bool> totalAwaited_ = false;
  std::thread walker_;  // joined by waitForWalkEnd or the destructor
};

// Descriptions made while the walk still runs wait here for the total line, up to this size;
// beyond it the reading waits for the walk instead. A reader that keeps pace with the walk would
// hold nearly all of a large tree's log; 8 MB is about 50,000 entries, past which waiting for
// the walk's end costs a warm scan little (the walk is awaited from half of it on).
constexpr std::size_t kHeldLogBytes = std::size_t{8} << 20;

void writeLog(ScanServices& services, bool fullLog) {
  TClassMultiElementEx_8B4FC04 statistics(services.opener(), services.notices);
  TClassMultiElementEx_8B5C560 description(services.opener(), services.notices);
  statistics.onEvent1 = [&](const std::string& line) { services.out.addLine(line); };

  // Counting and describing run alongside the walk; the total line comes first once the walk
  // has ended.
  TextBlocks held;
  bool totalWritten = false;
  const auto writeTotal = [&] {
    services.out.addLine(totalLine(services.waitForWalkEnd()));
    for (const std::string& block : held.blocks()) services.out.write(block);
    held.clear();
    totalWritten = true;
  };
  statistics.doEvent1();
  std::size_t index = 0;
  for (std::string path; services.pathAt(index, path); ++index) {
    // What a reading thread made of the file, when it made something: its category, and with
    // the full log its entry.
    const MadeAhead* made = services.takeMadeAhead(path);
    if (made)
      statistics.count(static_cast<OgfCategory>(made->kind));
    else
      statistics.doEvent12(path);
    if (fullLog) {
      std::string described;
      std::string_view entry;
      if (made) {
        entry = made->text;
      } else {
        described = asLine(description.describe(path));
        entry = described;
      }
      if (!totalWritten && (services.walkDone() || held.bytes() + entry.size() > kHeldLogBytes))
        writeTotal();
      if (totalWritten)
        services.out.write(entry);
      else
        held.add(entry);
      // Past half of what may be held, the reading will wait for the walk's end.
      if (!totalWritten && held.bytes() > kHeldLogBytes / 2) services.awaitWalkEnd();
    }
    services.endStep();
    if (index % 64 == 0) services.progress.update(services.found(), index + 1);
  }
  services.progress.clear();
  if (!totalWritten) writeTotal();
  statistics.doEvent11();
}

void writeJson(ScanServices& services, const std::string& folder) {
  OgfStream stream(services.opener(), services.notices);
  std::size_t counts[4] = {0, 0, 0, 0};
  ResultOutput& out = services.out;
  out.write("{\"folder\": ");
  out.write(jsonText(folder));
  out.write(", \"files\": [");
  std::size_t index = 0;
  std::string text;
  for (std::string path; services.pathAt(index, path); ++index) {
    text.clear();
    if (index > 0) text += ',';
    text += kLineEnd;
    text += "  ";
    // The record a reading thread made of the file, when it made one.
    if (const MadeAhead* made = services.takeMadeAhead(path)) {
      ++counts[static_cast<std::size_t>(made->kind)];
      text += made->text;
    } else {
      const OgfRecord record = readOgfRecord(stream, path);
      ++counts[static_cast<std::size_t>(record.category)];
      appendFileRecord(text, path, record);
    }
    out.write(text);
    if (index % 64 == 0) services.progress.update(services.found(), index + 1);
  }
  services.progress.clear();
  const nlohmann::ordered_json summary = {{"models", counts[0]},
                                          {"containers", counts[1]},
                                          {"lighting", counts[2]},
                                          {"undefined", counts[3]}};
  out.write(kLineEnd);
  out.write("], \"total\": ");
  out.write(std::to_string(services.waitForWalkEnd()));
  out.write(", \"counts\": ");
  out.write(jsonText(summary));
  out.write("}");
  out.write(kLineEnd);
}

}  // namespace

int runScan(const ScanRequest& request) {
  const bool fullLog = request.fullLog && !request.json;
  ScanServices services(request.threads, fullLog,
                        request.json ? madeAhead<MadeText::Record>
                        : fullLog    ? madeAhead<MadeText::Description>
                                     : madeAhead<MadeText::None>);
  services.startWalk(request.folder);
  if (request.json)
    writeJson(services, request.folder);
  else
    writeLog(services, request.fullLog);
  std::fflush(stdout);
  return services.notices.anyUnread() ? 1 : 0;
}

}  // namespace grimlode::cli
