#include "session/scan_session_win32.h"

#include <utility>

#include "ui/application.h"

namespace grimlode {
namespace {

// The pacing of the window thread's looks at a scan (docs/design.md, "A scan in the window
// program"). A wake is a posted message, and posted messages come before input, painting and
// timers; the worker hands over more while a portion is shown, so taking every wake at once
// would keep the selection timer from ticking, and a click from being handled, for the whole
// scan. So while they wait, the next look comes from the look timer, whose message comes after
// them, this long after; the worker sends no further wake until that look, nor while more log
// text waits (the window thread then comes back for it by itself).
constexpr unsigned kLogFeedPauseMilliseconds = 10;
// While a scan runs, the window thread looks at it this often even without a wake.
constexpr unsigned kScanLookMilliseconds = 250;

}  // namespace

ScanSession::ScanSession(ui::Form& form, ui::LogView& log, FolderLister& folders,
                         TClassMultiElementEx_8B4FC04& statistics,
                         TClassMultiElementEx_8B5C560& description,
                         std::function<void()> afterEachFile, ScanRunnerSettings settings)
    : form_(form),
      runner_(
          folders, statistics, description, std::move(afterEachFile),
          [this] { return windowTasks_.post([this] { onWake(); }); }, settings),
      log_(log) {
  lookTimer_.onTick = [this] { showOutput(); };
}

void ScanSession::start(std::string folderText, bool fullLog) {
  log_.clear();
  ++logNumber_;
  // Returns at once: a scan that still runs ends on its own, even one whose worker waits in a
  // file call that does not return.
  runner_.start(std::move(folderText), fullLog);
  runLookTimer(kScanLookMilliseconds);
}

void ScanSession::stop(ScanStop how) {
  runner_.stop(how);
  if (how == ScanStop::Silent) runLookTimer(0);
}

void ScanSession::onWake() {
  if (ui::messagesWaiting()) {
    runLookTimer(kLogFeedPauseMilliseconds);
    return;
  }
  showOutput();
}

void ScanSession::showOutput() {
  ScanRunner::Portion portion = runner_.take(log_.portionBytes());
  if (!portion.found.empty() && onFound) onFound(portion.found);
  if (!portion.log.empty()) log_.show(portion.log);
  if (portion.progress && onProgress) onProgress(*portion.progress);
  if (portion.moreLog) {
    showMoreLogSoon();
  } else {
    runLookTimer(runner_.active() ? kScanLookMilliseconds : 0);
  }
  if (portion.notice) {
    // The window stays enabled and answers under the box (a click on "Заполнить спмсок" there
    // begins a new log). The log shows what came before the notice while the box is open.
    const ui::LogView::View view = log_.view();
    const std::uint64_t logOfTheNotice = logNumber_;
    log_.showEnd();
    if (onNotice) onNotice(portion.notice->path);
    if (runner_.active() && logNumber_ == logOfTheNotice) log_.restoreView(view);
    runner_.noticeClosed(portion.notice->ticket);
  }
  if (portion.ended) {
    log_.showEnd();
    runLookTimer(0);
    if (onEnded) onEnded();
  }
}

void ScanSession::showMoreLogSoon() {
  if (ui::messagesWaiting()) {
    runLookTimer(kLogFeedPauseMilliseconds);
  } else if (windowTasks_.post([this] { showOutput(); })) {
    runLookTimer(kScanLookMilliseconds);
  } else {
    runLookTimer(kLogFeedPauseMilliseconds);
  }
}

void ScanSession::runLookTimer(unsigned milliseconds) {
  if (milliseconds == lookInterval_) return;
  lookInterval_ = milliseconds;
  if (milliseconds == 0) {
    lookTimer_.stop();
  } else {
    lookTimer_.start(form_, milliseconds);
  }
}

}  // namespace grimlode
