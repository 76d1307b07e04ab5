// Standard output and standard error of grimlode-cli: results as UTF-8 text with the platform's
// line ends (UTF-16 to a Windows console), notices naming the path, and a progress line that only
// a terminal gets to see. Every write is checked.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/file_access.h"

namespace grimlode::cli {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// Text with CR LF line ends (as the program's memos hold it) as a memo adds it: followed by a
// line end, all in the platform's line ends.
std::string asLine(std::string text);
// The same in place, keeping the text's room.
void makeLine(std::string& text);

// Thrown when standard output cannot be written: the command ends there, and the program says
// why (or, when the reader closed the pipe, ends quietly).
class OutputFailed : public std::runtime_error {
 public:
  OutputFailed() : std::runtime_error("standard output cannot be written") {}
};

// The results, on standard output. Throws OutputFailed when a write fails.
class ResultOutput {
 public:
  // Writes text followed by a line end, as a memo adds it.
  void addLine(std::string_view text);
  void write(std::string_view text);
  void flush();
};

// Results gathered into blocks of 64 KiB before they go to standard output: one write a block
// instead of one (and a turn of the stream's lock) per file. Whoever may say a notice writes the
// block out first, so that the notice keeps its place among the results.
class ResultBlock {
 public:
  explicit ResultBlock(ResultOutput& out) : out_(out) {}
  void add(std::string_view text) {
    block_ += text;
    if (block_.size() >= kBlockBytes) writeOut();
  }
  // Writes out what was gathered: before a notice may come, and at the end.
  void writeOut() {
    if (block_.empty()) return;
    out_.write(block_);
    block_.clear();
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  ResultOutput& out_;
  std::string block_;
};

// Writes "grimlode-cli: " and text, then a line end, on standard error, after what standard
// output holds back. A failure is remembered by the stream and told at the end.
void sayOnStandardError(std::string_view text);

class Progress;

// Notices on standard error, from any thread; remembers whether anything could not be read.
class Notices : public FileNotices {
 public:
  explicit Notices(Progress* progress = nullptr) : progress_(progress) {}
  void fileNameNotFound(const std::string& path) override;
  void fileUnreadable(const std::string& path);
  void folderUnreadable(const std::string& folder);
  bool anyUnread() const { return anyUnread_; }
  // While set, each notice goes to `held` as the line it would print, so that it can stand
  // among output that waits (the full log's entries before its total line); null ends it.
  void hold(std::function<void(std::string line)> held);
  // Prints a line that was held.
  void printHeld(std::string_view line);

 private:
  void say(const std::string& path, std::string_view text);
  void print(std::string_view line);
  Progress* progress_;
  std::function<void(std::string)> held_;
  std::mutex mutex_;
  bool anyUnread_ = false;
};

// Reports files that exist but cannot be opened (the analysis reads them as empty, silently).
class ReportingOpener : public FileOpener {
 public:
  ReportingOpener(FileOpener& inner, Notices& notices) : inner_(inner), notices_(notices) {}
  OpenedFile open(const std::string& path) override;

 private:
  FileOpener& inner_;
  Notices& notices_;
  std::string lastReported_;  // one notice per file, however many blocks open it
};

// "found N, classified M" on standard error, redrawn in place, only when standard error is a
// terminal and the scan has run for more than a second.
class Progress {
 public:
  Progress();
  // Called by one thread only, now and then (it reads the clock).
  void update(std::size_t found, std::size_t classified);
  // Removes the line, before a notice or at the end; from any thread.
  void clear();

 private:
  std::mutex mutex_;
  bool terminal_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, lastDrawn_;
};

}  // namespace grimlode::cli
