#include "cli/cli_output.h"

#include <algorithm>
#include <string>

#include "platform/standard_stream.h"

namespace grimlode::cli {

std::string asLine(std::string text) {
  makeLine(text);
  return text;
}

void makeLine(std::string& text) {
  if (kLineEnd != "\r\n") {
    // Drops the CR of each CR LF pair in place, moving the runs between them whole:
    // descriptions are long, and a new string for each took the reading's time.
    std::size_t out = text.find("\r\n");
    if (out != std::string::npos) {
      for (std::size_t from = out + 1; from < text.size();) {  // from: the LF of a pair
        std::size_t cr = text.find("\r\n", from);
        if (cr == std::string::npos) cr = text.size();
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                  text.begin() + static_cast<std::ptrdiff_t>(cr),
                  text.begin() + static_cast<std::ptrdiff_t>(out));
        out += cr - from;
        from = cr + 1;
      }
      text.resize(out);
    }
  }
  text += kLineEnd;
}

void ResultOutput::write(std::string_view text) {
  if (!standardOutput().write(text)) throw OutputFailed();
}

void ResultOutput::flush() {
  if (!standardOutput().flush()) throw OutputFailed();
}

void ResultOutput::addLine(std::string_view text) { write(asLine(std::string(text))); }

void sayOnStandardError(std::string_view text) {
  // Standard output first: results and notices stay in order on a shared terminal. A failure of
  // either is remembered by its stream.
  standardOutput().flush();
  std::string line = "grimlode-cli: ";
  line += text;
  line += kLineEnd;
  standardError().write(line);
}

void Notices::say(const std::string& path, std::string_view text) {
  std::string line = "grimlode-cli: " + path + ": ";
  line += text;
  line += kLineEnd;
  std::lock_guard lock(mutex_);
  anyUnread_ = true;
  if (held_)
    held_(std::move(line));
  else
    print(line);
}

void Notices::hold(std::function<void(std::string line)> held) {
  std::lock_guard lock(mutex_);
  held_ = std::move(held);
}

void Notices::printHeld(std::string_view line) {
  std::lock_guard lock(mutex_);
  print(line);
}

void Notices::print(std::string_view line) {
  if (progress_) progress_->clear();
  // The results before it come first on a shared terminal or in 2>&1. A failure of either
  // stream is remembered by it.
  standardOutput().flush();
  standardError().write(line);
}

void Notices::fileNameNotFound(const std::string& path) { say(path, kFileNotFoundText); }
void Notices::fileUnreadable(const std::string& path) { say(path, "cannot be read"); }
void Notices::folderUnreadable(const std::string& folder) {
  say(folder, "folder cannot be listed");
}

OpenedFile ReportingOpener::open(const std::string& path) {
  OpenedFile opened = inner_.open(path);
  if (opened.outcome == OpenOutcome::Unreadable && path != lastReported_) {
    lastReported_ = path;
    notices_.fileUnreadable(path);
  }
  return opened;
}

Progress::Progress()
    : terminal_(standardError().terminal()),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_) {}

void Progress::update(std::size_t found, std::size_t classified) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - lastDrawn_ < std::chrono::milliseconds(100))
    return;
  lastDrawn_ = now;
  std::lock_guard lock(mutex_);
  standardError().write("\rgrimlode-cli: found " + std::to_string(found) + ", classified " +
                        std::to_string(classified) + " ");
  shown_ = true;
}

void Progress::clear() {
  std::lock_guard lock(mutex_);
  if (!shown_) return;
  standardError().write("\r" + std::string(60, ' ') + "\r");
  shown_ = false;
}

}  // namespace grimlode::cli
