// The window program's scan as its main window sees it: starts and stops it, paces the window
// thread's looks at it, feeds the log view, and hands the form the rest through callbacks. It
// also runs the window's one other call that must not hold the window thread back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "core/file_access.h"
#include "core/folder_scan.h"
#include "session/answered_call_win32.h"
#include "session/log_feed.h"
#include "session/scan_runner.h"
#include "session/task_dispatcher_win32.h"
#include "ui/form.h"
#include "ui/log_view.h"
#include "ui/timer.h"

namespace grimlode {

class ScanSession : public FileNotices {
 public:
  // The blocks' onEvent1 must lead to addLogEntry, and they must raise their notices here.
  // afterEachFile runs on the worker after each file. The form and the log view must outlive it.
  ScanSession(ui::Form& form, ui::LogView& log, FolderLister& folders,
              TClassMultiElementEx_8B4FC04& statistics, TClassMultiElementEx_8B5C560& description,
              std::function<void()> afterEachFile, ScanRunnerSettings settings = {});
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  // What the form shows besides the log, in the order it happens; all on the window thread.
  // Paths found by the walk, in order (the form may take them).
  std::function<void(std::vector<std::string>& paths)> onFound;
  // A running scan's progress, at most four times a second.
  std::function<void(const ScanProgress& progress)> onProgress;
  // Shows the notice's box; the scan waits for it to return. The log shows its last lines
  // meanwhile.
  std::function<void(const std::string& path)> onNotice;
  // The scan is over and all of it has been shown.
  std::function<void()> onEnded;

  // ---- The window thread; none of these waits for the worker.
  // Empties the log, then starts a scan of folderText (a scan that still runs stops silently).
  void start(std::string folderText, bool fullLog);
  // A silent stop (the close) also ends the looks at the scan.
  void stop(ScanStop how);
  void setFullLog(bool ticked) { runner_.setFullLog(ticked); }
  bool active() const { return runner_.active(); }
  // A call that may take as long as a share that stopped answering, run beside the window
  // thread; the answer it returns, when set, runs on the window thread (see AnsweredCall).
  bool callBeside(std::function<std::function<void()>()> call) {
    return besideCall_.start(std::move(call));
  }
  // When the program ends: whether the scan's workers (see ScanRunner::waitForWorkers) and the
  // call beside the window have ended, each given up to `timeout`.
  bool waitForWorkers(std::chrono::milliseconds timeout) {
    const bool workersEnded = runner_.waitForWorkers(timeout);
    return besideCall_.waitForEnd(timeout) && workersEnded;
  }

  // ---- The worker, through the blocks.
  void addLogEntry(const std::string& entry) { runner_.addLogEntry(entry); }
  void fileNameNotFound(const std::string& path) override { runner_.fileNameNotFound(path); }

 private:
  // The worker has handed over something.
  void onWake();
  // Shows what the scan has handed over: the rows, a portion of the log, the progress, a
  // notice's box, the end.
  void showOutput();
  // The next portion of a long log.
  void showMoreLogSoon();
  // 0 stops the look timer.
  void runLookTimer(unsigned milliseconds);

  ui::Form& form_;
  // Runs what the worker hands over on the window thread.
  ui::TaskDispatcher windowTasks_;
  ScanRunner runner_;
  LogFeed log_;
  // While a scan runs: the next portion of a long log after the input that waits, or else a
  // look at the scan now and then, in case a wake was lost (a full queue).
  ui::Timer lookTimer_;
  unsigned lookInterval_ = 0;
  // Counts the logs begun: a view is restored only onto the log it was taken from.
  std::uint64_t logNumber_ = 0;
  AnsweredCall besideCall_;
};

}  // namespace grimlode
