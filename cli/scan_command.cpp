// scan: the log the program would show for a folder, or one JSON document, written from what
// readahead/scan_ahead.h hands out in walk order.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/ogf_fields.h"
#include "analysis/ogf_type.h"
#include "analysis/statistics_block.h"
#include "analysis/statistics_run.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "core/cp1251.h"
#include "platform/file_services.h"
#include "readahead/scan_ahead.h"
#include "readahead/text_blocks.h"

namespace grimlode::cli {
namespace {

// How a record names the category of its file.
std::string_view categoryKey(OgfCategory category) {
  switch (category) {
    case OgfCategory::Model:
      return "model";
    case OgfCategory::Container:
      return "container";
    case OgfCategory::Lighting:
      return "lighting";
    case OgfCategory::Undefined:
      break;
  }
  return "undefined";
}

// One file's record as the JSON library would dump {"path", "pathBytes" (only for a path that is
// not valid UTF-8), "typeCode", "category", "strings"}, written without building the library's
// value; the strings in UTF-8, converted one after another in one room.
void appendFileRecord(std::string& out, const std::string& path, const OgfFields& fields) {
  std::string utf8;
  out += '{';
  appendJsonName(out, "path", path);
  out += ",\"typeCode\":";
  out += fields.typeCode.isInteger() ? std::to_string(fields.typeCode.toInteger()) : "null";
  out += ",\"category\":";
  appendJsonString(out, categoryKey(fields.category));
  out += ",\"strings\":[";
  for (std::size_t i = 0; i < fields.strings.size(); ++i) {
    if (i > 0) out += ',';
    utf8.clear();
    appendCp1251AsUtf8(utf8, fields.strings[i]);
    appendJsonString(out, utf8);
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
    const OgfFields fields = readOgfFields(stream, path);
    made.kind = static_cast<int>(fields.category);
    appendFileRecord(made.text, path, fields);
  } else {
    made.kind = static_cast<int>(countedCategory(stream, path));
    if constexpr (text == MadeText::Description) {
      thread_local TClassMultiElementEx_8B5C560 description(opener, notices);
      description.describe(path, made.text);  // keeps made.text's room
      makeLine(made.text);
    }
  }
}

// The scan of one folder as the output takes it: the paths in walk order and what was read or
// made of them (readahead/scan_ahead.h), the notices, the progress line and the output.
class ScanServices {
 public:
  // Only the full log opens each file twice (counting, describing); the reader's second open is
  // served from the first read. The reading threads make what `makeAhead` makes of the files
  // (of every one with makesEveryFile), for the reader to take.
  ScanServices(unsigned threads, bool twoOpensPerFile, MakeAhead makeAhead, bool makesEveryFile)
      : ahead_(*lister_, *system_,
               {.threads = threads,
                .twoOpensPerFile = twoOpensPerFile,
                .makeAhead = std::move(makeAhead),
                .makesEveryFile = makesEveryFile,
                // The program ends with its scan.
                .leavesMemoryToProcessEnd = true,
                .unreadableFolder = [this](const std::string& path) { unlisted_.push_back(path); },
                .waiting = [this](std::size_t found,
                                  std::size_t index) { progress.update(found, index); }}),
        reporting_(ahead_.opener(), notices) {}
  ~ScanServices() { progress.clear(); }

  void startWalk(const std::string& folder) { ahead_.start(folder); }
  // The path at index into path as soon as the walk has found it; false after the last one.
  bool pathAt(std::size_t index, std::string& path) { return ahead_.pathAt(index, path); }
  // Says which folders could not be listed before the path last asked for (all of them once
  // the list has ended or failed): the output says it where it stands in the walk.
  void tellUnlistedFolders() {
    for (const std::string& folder : unlisted_) notices.folderUnreadable(folder);
    unlisted_.clear();
  }
  bool hasUnlistedFolders() const { return !unlisted_.empty(); }
  std::size_t waitForWalkEnd() { return ahead_.waitForWalkEnd(); }
  bool walkDone() const { return ahead_.walkDone(); }
  // Says that the output will soon wait for the walk's end, as the full log does for its total
  // line once it holds back much.
  void awaitWalkEnd() { ahead_.awaitWalkEnd(); }
  FileOpener& opener() { return reporting_; }
  const MadeAhead* takeMadeAhead(const std::string& path) { return ahead_.takeMadeAhead(path); }
  void endStep() { ahead_.endStep(); }
  std::size_t found() const { return ahead_.found(); }

  Progress progress;
  Notices notices{&progress};
  ResultOutput out;

 private:
  std::unique_ptr<FolderLister> lister_ = makeSystemFolderLister();
  std::unique_ptr<FileOpener> system_ = makeSystemFileOpener();
  std::vector<std::string> unlisted_;  // told by pathAt, on this thread
  ScanAhead ahead_;  // after what its walk and its reading threads use: they end first
  ReportingOpener reporting_;
};

// Descriptions made while the walk still runs wait here for the total line, up to this size;
// beyond it the reading waits for the walk instead, and from half of it on the walk is urged on
// (docs/design.md, "The full log's total line").
constexpr std::size_t kHeldLogBytes = std::size_t{8} << 20;

// What waits for the total line: the log entries, and the notices raised among them, in walk
// order.
class HeldOutput {
 public:
  void add(std::string_view entry) { text_.add(entry); }
  void addNotice(std::string line) { notices_.push_back({text_.bytes(), std::move(line)}); }
  std::size_t bytes() const { return text_.bytes(); }
  // Writes the entries and the notices in the order they came, and empties it.
  void writeTo(ResultOutput& out, Notices& notices) {
    std::size_t written = 0;  // bytes of the entries
    auto notice = notices_.begin();
    for (const std::string& block : text_.blocks()) {
      std::string_view rest = block;
      for (; notice != notices_.end() && notice->at <= written + rest.size(); ++notice) {
        const std::size_t before = notice->at - written;
        out.write(rest.substr(0, before));
        rest.remove_prefix(before);
        written += before;
        notices.printHeld(notice->line);
      }
      out.write(rest);
      written += rest.size();
    }
    for (; notice != notices_.end(); ++notice) notices.printHeld(notice->line);
    text_.clear();
    notices_.clear();
  }

 private:
  struct Notice {
    std::size_t at;  // after this many bytes of the entries
    std::string line;
  };
  TextBlocks text_;
  std::vector<Notice> notices_;
};

void writeLog(ScanServices& services, bool fullLog) {
  TClassMultiElementEx_8B4FC04 statistics(services.opener(), services.notices);
  TClassMultiElementEx_8B5C560 description(services.opener(), services.notices);
  statistics.onEvent1 = [&](const std::string& line) { services.out.addLine(line); };

  // Counting and describing run alongside the walk; the total line comes first once the walk
  // has ended, and the entries and notices of the files before it wait for it.
  HeldOutput held;
  services.notices.hold([&](std::string line) { held.addNotice(std::move(line)); });
  bool totalWritten = false;
  const auto writeHeld = [&] {
    services.notices.hold(nullptr);
    held.writeTo(services.out, services.notices);
  };
  const auto writeTotal = [&] {
    services.out.addLine(totalLine(services.waitForWalkEnd()));
    writeHeld();
    totalWritten = true;
  };
  // The entries after the total line, a block at a time; a notice comes only where the reader
  // opens a file itself or a folder could not be listed, and the block is written out first.
  ResultBlock block(services.out);
  try {
    statistics.doEvent1();
    std::string described;  // the reader's own descriptions, in one string's room
    std::size_t index = 0;
    for (std::string path; services.pathAt(index, path); ++index) {
      if (services.hasUnlistedFolders()) {
        block.writeOut();
        services.tellUnlistedFolders();
      }
      // What a reading thread made of the file, when it made something: its category, and with
      // the full log its entry.
      const MadeAhead* made = services.takeMadeAhead(path);
      if (made) {
        statistics.count(static_cast<OgfCategory>(made->kind));
      } else {
        block.writeOut();
        statistics.doEvent12(path);
      }
      std::string_view entry;
      if (fullLog) {
        if (made) {
          entry = made->text;
        } else {
          described.clear();
          description.describe(path, described);
          makeLine(described);
          entry = described;
        }
      }
      if (!totalWritten && (services.walkDone() || held.bytes() + entry.size() > kHeldLogBytes))
        writeTotal();
      if (fullLog) {
        if (totalWritten)
          block.add(entry);
        else
          held.add(entry);
        // Past half of what may be held, the reading will wait for the walk's end.
        if (!totalWritten && held.bytes() > kHeldLogBytes / 2) services.awaitWalkEnd();
      }
      services.endStep();
      if (index % 64 == 0) services.progress.update(services.found(), index + 1);
    }
    block.writeOut();
    services.tellUnlistedFolders();
  } catch (...) {
    // A walk or a read that failed ends the output with what came before the failure.
    block.writeOut();
    services.tellUnlistedFolders();
    if (!totalWritten) writeHeld();
    throw;
  }
  services.progress.clear();
  if (!totalWritten) writeTotal();
  statistics.doEvent11();
}

void writeJson(ScanServices& services, const std::string& folder) {
  OgfStream stream(services.opener(), services.notices);
  std::size_t counts[4] = {0, 0, 0, 0};
  ResultOutput& out = services.out;
  std::string head = "{\"folder\": " + jsonText(folder);
  if (!isValidUtf8(folder)) head += ", \"folderBytes\": \"" + base64(folder) + "\"";
  head += ", \"files\": [";
  out.write(head);
  std::size_t index = 0;
  std::string text;
  // A notice stands on a line of its own before the record of its file, or between the records
  // of the files it stands between in the walk: each record's line is begun before its file is
  // read, and what was gathered in the block is written out before. The record a reading thread
  // made of a file, with no folder to tell before it, raises no notice and joins the block.
  ResultBlock block(out);
  try {
    for (std::string path; services.pathAt(index, path); ++index) {
      const std::string_view separator = index > 0 ? "," : "";
      const MadeAhead* made = services.takeMadeAhead(path);
      if (made && !services.hasUnlistedFolders()) {
        ++counts[static_cast<std::size_t>(made->kind)];
        block.add(separator);
        block.add(kLineEnd);
        block.add("  ");
        block.add(made->text);
      } else {
        block.writeOut();
        out.write(separator);
        out.write(kLineEnd);
        services.tellUnlistedFolders();
        text.assign("  ");
        if (made) {
          ++counts[static_cast<std::size_t>(made->kind)];
          text += made->text;
        } else {
          const OgfFields fields = readOgfFields(stream, path);
          ++counts[static_cast<std::size_t>(fields.category)];
          appendFileRecord(text, path, fields);
        }
        out.write(text);
      }
      if (index % 64 == 0) services.progress.update(services.found(), index + 1);
    }
    block.writeOut();
  } catch (...) {
    block.writeOut();
    services.tellUnlistedFolders();
    throw;
  }
  services.progress.clear();
  const nlohmann::ordered_json summary = {{"models", counts[0]},
                                          {"containers", counts[1]},
                                          {"lighting", counts[2]},
                                          {"undefined", counts[3]}};
  out.write(kLineEnd);
  services.tellUnlistedFolders();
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
  // A JSON record costs the reader more than a count or a description (every path and string
  // is looked at for what JSON must escape): the reading threads make every one of them, also
  // while they keep only a little ahead, which measured faster on a tree of many small files.
  ScanServices services(request.threads, fullLog,
                        request.json ? madeAhead<MadeText::Record>
                        : fullLog    ? madeAhead<MadeText::Description>
                                     : madeAhead<MadeText::None>,
                        request.json);
  services.startWalk(request.folder);
  if (request.json)
    writeJson(services, request.folder);
  else
    writeLog(services, request.fullLog);
  services.out.flush();
  return services.notices.anyUnread() ? 1 : 0;
}

}  // namespace grimlode::cli
