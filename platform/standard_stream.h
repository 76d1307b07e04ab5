// Standard output and standard error as the program writes them: UTF-8 text, every write checked.
// On Windows a console gets the text as UTF-16 (WriteConsoleW), whatever its code page; a file or
// a pipe gets the UTF-8 bytes, as everywhere else.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace grimlode {

class StandardStream {
 public:
  enum class Which { Output, Error };
  // What ended the stream's writing: nothing yet, a reader that closed its end of the pipe, or
  // any other failure, with the system's reason.
  enum class State { Good, ClosedPipe, Failed };

  explicit StandardStream(Which which);
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;

  // Standard output holds the text back until a flush or until its buffer is full; standard
  // error writes it at once. False once any write has failed: nothing more is written then.
  // From any thread.
  bool write(std::string_view text);
  bool flush();
  // A terminal or console that a person reads (not a file, a pipe or the null device).
  bool terminal() const { return terminal_; }
  State state() const;
  std::string reason() const;     // the system's reason of a failure, empty while Good
  std::string_view name() const;  // "standard output", "standard error"

 private:
  bool flushLocked();
  // Writes every byte to the system; on a failure sets the state and the reason.
  bool writeThrough(std::string_view text);

  const Which which_;
  bool terminal_ = false;
  bool console_ = false;  // Windows: a console, written in UTF-16
  mutable std::mutex mutex_;
  std::string buffer_;
  State state_ = State::Good;
  std::string reason_;
};

StandardStream& standardOutput();
StandardStream& standardError();

}  // namespace grimlode
