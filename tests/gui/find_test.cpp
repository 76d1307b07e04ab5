// Find in the log and in the information window's description, as in every Windows text view:
// Ctrl+F opens the system's Find dialog, Enter in it finds down or up, with or without case,
// whole words only, and refuses to go round at the end with a notice; F3 and Shift+F3 repeat the
// last search without the dialog; Tab and Esc work in the dialog. F5 scans anew and Ctrl+A
// selects a whole memo. All keys are typed where the focus is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/find_dialog_controls.h"
#include "driver/information_window_fixture.h"
#include "driver/screenshot.h"
#include "driver/test_paths.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

constexpr std::wstring_view kKey = L"ключ";

// The entries of the one file of the tree: the word in cases and within words, then lines
// enough to push the last entry out of the log's view.
std::vector<std::string> treeEntries() {
  std::vector<std::string> entries = {"Ключ", "ключи", "замок", "КЛЮЧ_1", "ключ"};
  for (int line = 0; line < 40; ++line) entries.push_back("строка " + std::to_string(line));
  entries.push_back("ещё ключ");
  return entries;
}

// A match: the entry's line in the log and where the word starts in it.
struct Match {
  std::wstring_view line;
  size_t offset = 1;  // after "<"
};
const Match kCapitalised{L"<Ключ>\r\n"};
const Match kInAWord{L"<ключи>\r\n"};
const Match kAllCapitals{L"<КЛЮЧ_1>\r\n"};
const Match kAlone{L"<ключ>\r\n"};
const Match kLast{L"<ещё ключ>\r\n", 5};

class FindTest : public InformationWindowFixture {
 protected:
  void SetUp() override {
    folder.makeFolder(L"tree");
    std::vector<std::string> entries;
    for (const std::string& entry : treeEntries()) entries.push_back(encodeCodePage(entry, 1251));
    folder.writeFile(L"tree\\words.ogf", OgfBuilder::container(entries).str());
  }

  void scanTheTree() {
    setFullLog(true);
    scan(pathOf(L"tree"));
    log_ = windowTextWide(controls.logMemo);
  }

  // The log's caret is at its end after a scan: the user tabs to the log and presses Ctrl+Home.
  void focusTheLog() { tabTo(mainWindow, controls.logMemo); }
  // Tabs in `window` until `control` has the focus, one Tab at a time.
  void tabTo(HWND window, HWND control) const {
    for (int tab = 0; tab < 10; ++tab) {
      const HWND before = focusedWindow(program->threadId());
      if (before == control) return;
      pressTab(window);
      waitFor("Tab to move the focus", kDialogTimeout,
              [&] { return focusedWindow(program->threadId()) != before; });
    }
    waitForFocus(control);
  }
  void caretToTheStart() {
    focusTheLog();
    pressKey(mainWindow, VK_HOME, {VK_CONTROL});
    waitFor("the log's caret at its start", kDialogTimeout, [&] {
      return memoSelection(controls.logMemo) == MemoSelection{0, 0};
    });
  }

  MemoSelection selectionOf(const Match& match) const {
    const MemoSelection line = occurrence(log_, match.line);
    if (line.start == MAXDWORD) throw DriverError("the log has no line " + toUtf8(match.line));
    const auto start = static_cast<DWORD>(line.start + match.offset);
    return {start, static_cast<DWORD>(start + kKey.size())};
  }

  FindDialogControls openFindAndType(HWND window, std::wstring_view what = kKey) const {
    return openFindDialogAndType(*program, window, what);
  }
  void waitForFocus(HWND control) const { waitForFocusOn(*program, control); }
  void confirmNotFound(const std::string& what) const { confirmNotFoundNotice(*program, what); }

  std::wstring log_;
};

struct FindCase {
  std::string name;
  bool matchCase;
  bool wholeWord;
  std::vector<Match> matches;  // down from the start
};

class FindCasesTest : public FindTest, public ::testing::WithParamInterface<FindCase> {};

// Enter in the dialog finds each match down to the last, selected and in view; once more, the
// notice, the selection staying; then up, back to the first, and the notice again.
TEST_P(FindCasesTest, FindsDownThenUpAndRefusesToGoRoundWithANotice) {
  const FindCase& c = GetParam();
  startMainWindow();
  scanTheTree();
  caretToTheStart();
  const FindDialogControls dialog = openFindAndType(mainWindow);
  if (c.matchCase) click(dialog.matchCase);
  if (c.wholeWord) click(dialog.wholeWord);
  MemoSelection selected = memoSelection(controls.logMemo);
  for (const Match& match : c.matches) {
    pressKey(dialog.dialog, VK_RETURN);
    selected = selectionAfter(controls.logMemo, selected);
    ASSERT_EQ(selected, selectionOf(match)) << toUtf8(match.line);
    EXPECT_TRUE(selectionInView(controls.logMemo)) << toUtf8(match.line);
  }
  if (c.name == "Plain") {
    // The dialog moved over the log's first lines, as a user moves it off the match, and in
    // front, where the user works in it.
    RECT region = outerRect(mainWindow);
    SetWindowPos(dialog.dialog, nullptr, region.left + widthOf(region) * 2 / 5,
                 region.top + heightOf(region) / 4, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    SetForegroundWindow(dialog.dialog);
    sendMessage(dialog.dialog, WM_NULL, 0, 0);
    Sleep(300);
    InflateRect(&region, 12, 12);
    saveScreenshot(artefactFolder() / L"find-dialog.bmp", region);
  }
  pressKey(dialog.dialog, VK_RETURN);
  confirmNotFound(toUtf8(kKey));
  EXPECT_EQ(memoSelection(controls.logMemo), selected);

  click(dialog.up);
  for (size_t i = c.matches.size() - 1; i-- > 0;) {
    pressKey(dialog.dialog, VK_RETURN);
    selected = selectionAfter(controls.logMemo, selected);
    ASSERT_EQ(selected, selectionOf(c.matches[i])) << "up, " << toUtf8(c.matches[i].line);
    EXPECT_TRUE(selectionInView(controls.logMemo));
  }
  pressKey(dialog.dialog, VK_RETURN);
  confirmNotFound(toUtf8(kKey));
  EXPECT_EQ(memoSelection(controls.logMemo), selected);
  EXPECT_EQ(closeProgram(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Options, FindCasesTest,
    ::testing::Values(
        FindCase{"Plain", false, false, {kCapitalised, kInAWord, kAllCapitals, kAlone, kLast}},
        FindCase{"MatchCase", true, false, {kInAWord, kAlone, kLast}},
        FindCase{"WholeWord", false, true, {kCapitalised, kAlone, kLast}},
        FindCase{"MatchCaseWholeWord", true, true, {kAlone, kLast}}),
    caseName<FindCase>);

// F3 and Shift+F3 after the dialog has closed: the next and the previous match of the last
// search, and the notice before the first. F3 before any search opens the dialog.
TEST_F(FindTest, F3AndShiftF3RepeatTheLastSearchWithoutTheDialog) {
  startMainWindow();
  scanTheTree();
  caretToTheStart();
  pressKey(mainWindow, VK_F3);
  const FindDialogControls dialog = waitForFindDialog(*program);
  waitForFocus(dialog.what);
  typeKeys(dialog.dialog, kKey);
  pressKey(dialog.dialog, VK_RETURN);
  MemoSelection selected = selectionAfter(controls.logMemo, {0, 0});
  EXPECT_EQ(selected, selectionOf(kCapitalised));
  pressKey(dialog.dialog, VK_ESCAPE);
  waitFor("the Find dialog to close", kDialogTimeout,
          [&] { return findFindDialog(*program) == nullptr; });

  for (const auto& [shift, match] : {std::pair{false, kInAWord}, std::pair{false, kAllCapitals},
                                     std::pair{true, kInAWord}, std::pair{true, kCapitalised}}) {
    if (shift) {
      pressKey(mainWindow, VK_F3, {VK_SHIFT});
    } else {
      pressKey(mainWindow, VK_F3);
    }
    selected = selectionAfter(controls.logMemo, selected);
    EXPECT_EQ(selected, selectionOf(match))
        << (shift ? "Shift+F3 to " : "F3 to ") << toUtf8(match.line);
  }
  pressKey(mainWindow, VK_F3, {VK_SHIFT});
  confirmNotFound(toUtf8(kKey));
  EXPECT_EQ(memoSelection(controls.logMemo), selected);
  EXPECT_EQ(findFindDialog(*program), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

// Tab and Shift+Tab move the focus within the dialog; Esc closes it and leaves the main window
// as it was.
TEST_F(FindTest, TabMovesWithinTheDialogAndEscClosesIt) {
  startMainWindow();
  scanTheTree();
  const FindDialogControls dialog = openFindAndType(mainWindow);
  EXPECT_EQ(GetWindow(dialog.dialog, GW_OWNER), mainWindow);
  pressTab(dialog.dialog);
  HWND focus = nullptr;
  waitFor("the focus to move on in the dialog", kDialogTimeout, [&] {
    focus = focusedWindow(program->threadId());
    return focus != dialog.what;
  });
  EXPECT_TRUE(IsChild(dialog.dialog, focus)) << className(focus);
  pressTab(dialog.dialog, true);
  waitForFocus(dialog.what);
  EXPECT_EQ(windowTextWide(dialog.what), kKey) << "Tab typed nothing";

  pressKey(dialog.dialog, VK_ESCAPE);
  waitFor("the Find dialog to close", kDialogTimeout,
          [&] { return findFindDialog(*program) == nullptr; });
  EXPECT_EQ(activeWindow(), mainWindow);
  EXPECT_EQ(windowTextWide(controls.logMemo), log_);
  // The main window's own keys work again: Tab moves its focus.
  const HWND before = focusedWindow(program->threadId());
  pressTab(mainWindow);
  waitFor("Tab to move the main window's focus", kDialogTimeout,
          [&] { return focusedWindow(program->threadId()) != before; });
  EXPECT_EQ(closeProgram(), 0u);
}

// Ctrl+A in the log selects all of it; in the folder edit it is the edit's own.
TEST_F(FindTest, CtrlASelectsTheWholeLog) {
  startMainWindow();
  scanTheTree();
  caretToTheStart();
  pressKey(mainWindow, 'A', {VK_CONTROL});
  const MemoSelection all{0, static_cast<DWORD>(log_.size())};
  waitFor("the whole log selected", kDialogTimeout,
          [&] { return memoSelection(controls.logMemo) == all; });
  EXPECT_EQ(windowTextWide(controls.logMemo), log_) << "Ctrl+A typed nothing";
  EXPECT_EQ(closeProgram(), 0u);
}

// The information window: Ctrl+F opens a Find dialog of its own over it that searches the
// description; F3 goes on without it; Ctrl+A selects the description; closing the window closes
// its dialog.
TEST_F(FindTest, TheInformationWindowSearchesItsDescription) {
  startMainWindow();
  scanTheTree();
  const MemoSelection inTheLog = memoSelection(controls.logMemo);
  const HWND window = openRow("words");
  const InformationWindowControls info = findInformationWindowControls(window);
  const std::wstring description = windowTextWide(info.descriptionMemo);
  const auto inDescription = [&](const Match& match) {
    const MemoSelection line = occurrence(description, match.line);
    return MemoSelection{static_cast<DWORD>(line.start + match.offset),
                         static_cast<DWORD>(line.start + match.offset + kKey.size())};
  };

  const FindDialogControls dialog = openFindAndType(window);
  EXPECT_EQ(GetWindow(dialog.dialog, GW_OWNER), window);
  click(dialog.wholeWord);
  pressKey(dialog.dialog, VK_RETURN);
  MemoSelection selected = selectionAfter(info.descriptionMemo, {0, 0});
  EXPECT_EQ(selected, inDescription(kCapitalised));
  pressKey(dialog.dialog, VK_ESCAPE);
  waitFor("the Find dialog to close", kDialogTimeout,
          [&] { return findFindDialog(*program) == nullptr; });
  pressKey(window, VK_F3);
  selected = selectionAfter(info.descriptionMemo, selected);
  EXPECT_EQ(selected, inDescription(kAlone));
  EXPECT_TRUE(selectionInView(info.descriptionMemo));
  EXPECT_EQ(memoSelection(controls.logMemo), inTheLog) << "the log is not searched";

  tabTo(window, info.descriptionMemo);
  pressKey(window, 'A', {VK_CONTROL});
  const MemoSelection all{0, static_cast<DWORD>(description.size())};
  waitFor("the whole description selected", kDialogTimeout,
          [&] { return memoSelection(info.descriptionMemo) == all; });

  pressKey(window, 'F', {VK_CONTROL});
  waitForFindDialog(*program);
  closeInformationWindow(window);
  waitFor("the window's Find dialog to go", kDialogTimeout,
          [&] { return findFindDialog(*program) == nullptr; });
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
