// A double click on a row: the information window with the description and the dump of the
// file's first 513 bytes, shown modally and reused by every open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/expected_dump.h"
#include "driver/information_window_fixture.h"
#include "driver/screenshot.h"
#include "driver/test_paths.h"
#include "driver/unique_handle.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// Splits at CR LF pairs and drops them. Text after the last pair is kept but marked, so that a
// missing final line break makes a comparison or a length check fail: "ab\r\ncd" gives "ab" and
// "cd(no line end)", while "ab\r\n" gives just "ab". Empty text gives no lines.
std::vector<std::wstring> linesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start) + L"(no line end)");
  return lines;
}

// The character memo: 35 lines of 15 characters, the last of 3, one character per byte; a
// printable ASCII byte shows as itself, every other byte as some visible character that is no
// line break.
void expectCharMemoShows(HWND charMemo, std::string bytes) {
  bytes.resize(kDumpValues, '\0');
  // Read as wide text, so that each character stands for one byte of the file and can be indexed;
  // in UTF-8 a Cyrillic letter would take two places.
  const std::vector<std::wstring> lines = linesOf(windowTextWide(charMemo));
  // A failed ASSERT leaves only this helper, not the test that called it. It has to stop here,
  // since the loop takes the last line to be the short one.
  ASSERT_EQ(lines.size(), 35u);
  for (size_t line = 0; line < lines.size(); ++line) {
    const size_t first = line * 15;
    const size_t count = line + 1 < lines.size() ? 15 : 3;
    ASSERT_EQ(lines[line].size(), count) << "character line " << line;
    for (size_t i = 0; i < count; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[first + i]);
      const wchar_t shown = lines[line][i];
      // The range runs from the space to the tilde; 0x7F is a control character and falls to the
      // other branch, which does not pin down the substitute, only that it neither breaks the line
      // nor is a null.
      if (byte >= 0x20 && byte < 0x7F) {
        EXPECT_EQ(shown, static_cast<wchar_t>(byte)) << "byte " << first + i;
      } else {
        EXPECT_TRUE(shown != L'\r' && shown != L'\n' && shown != L'\0') << "byte " << first + i;
      }
    }
  }
}

// Clicks and wheel turns reach the memo as the mouse sends them: it takes neither the focus nor a
// selection, and does not scroll. (It is not a disabled window, which would draw grey text.)
void expectTakesNoInput(HWND memo) {
  const LRESULT firstVisibleLine = sendMessage(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LPARAM point = MAKELPARAM(20, 20);
  PostMessageW(memo, WM_LBUTTONDOWN, MK_LBUTTON, point);
  // Press, move with the button held, release: in an ordinary edit control this drag selects text
  // and the press takes the focus.
  PostMessageW(memo, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 120));
  PostMessageW(memo, WM_LBUTTONUP, 0, MAKELPARAM(120, 120));
  // The high word of wParam carries the wheel distance. A negative value turns towards the user,
  // that is down the text, here by three notches.
  PostMessageW(memo, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 3)), point);
  sendMessage(memo, WM_NULL, 0, 0);  // the posted input has been handled
  // The memo belongs to another process, and focus is kept per input thread, so the question must
  // name the thread that owns the memo.
  DWORD threadId = GetWindowThreadProcessId(memo, nullptr);
  EXPECT_NE(focusedWindow(threadId), memo) << "the character memo takes no focus";
  DWORD start = 0, end = 0;
  // The system carries the two results back across the process boundary, as it does for its own
  // messages below WM_USER. Equal ends mean a bare caret with nothing selected.
  sendMessage(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "nor a selection";
  EXPECT_EQ(sendMessage(memo, EM_GETFIRSTVISIBLELINE, 0, 0), firstVisibleLine) << "nor scrolls";
}

// Every box of a missing file is the same notice.
void expectNotFoundBox(HWND box) {
  EXPECT_EQ(windowText(box), "File stream Error");
  EXPECT_EQ(messageBoxText(box), "File name not found!");
}

// Adds nothing to the shared fixture; it gives the tests below a suite name of their own.
class InformationWindowTest : public InformationWindowFixture {};

// A model of 100 bytes: printable header and strings, a Cyrillic byte in code page 866
// (0x80 is "А"), zeros, and bytes that would break a line.
std::string hundredByteModel() {
  std::string bytes = OgfBuilder::model("mesh\x80", "tex").padTo(100).str();
  // Bytes 40 and 41 fall in the third character line, which covers 30 to 44. Shown raw, the pair
  // would split that line and upset the count of 35.
  bytes[40] = '\r';
  bytes[41] = '\n';
  // The file's last byte is the highest printable ASCII character, so the change from file content
  // to the zeros after it, between bytes 99 and 100, is visible in both dumps.
  bytes[99] = '~';
  return bytes;
}

TEST_F(InformationWindowTest, HundredByteFileShowsItsBytesThenZerosAndItsDescription) {
  const std::string bytes = hundredByteModel();
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\small.ogf", bytes);
  startMainWindow();
  const HWND window = scanAndOpen("small");
  const InformationWindowControls info = findInformationWindowControls(window);

  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(bytes));
  EXPECT_EQ(linesOf(windowTextWide(info.hexMemo)).size(), 33u);
  expectCharMemoShows(info.charMemo, bytes);
  const std::vector<std::wstring> charLines = linesOf(windowTextWide(info.charMemo));
  ASSERT_GE(charLines.size(), 2u);
  EXPECT_EQ(charLines[1].substr(9, 1), L"А") << "byte 24 (0x80) in code page 866";
  // The same byte 0x80 reads differently here: the description decodes it by code page 1251, where
  // it is U+0402, in UTF-8 the bytes D0 82, while the character dump uses code page 866. The two
  // conversions must not be merged.
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\small.ogf"), "МОДЕЛЬ", {"mesh\xD0\x82", "tex"}) + "\r\n");

  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(InformationWindowTest, WindowHasItsPlaceEmptyCaptionAndControls) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\one.ogf", OgfBuilder::model("a", "b").str());
  startMainWindow();
  const HWND window = scanAndOpen("one");
  const RECT outer = outerRect(window);
  EXPECT_EQ(outer.left, 35);
  EXPECT_EQ(outer.top, 105);
  EXPECT_EQ(widthOf(outer), 561);
  EXPECT_EQ(heightOf(outer), 477);
  EXPECT_EQ(windowText(window), "");
  EXPECT_EQ(styleOf(window) & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(GetParent(window), nullptr) << "a top-level window, not a child of the main window";

  const InformationWindowControls info = findInformationWindowControls(window);
  struct Expected {
    HWND control;
    RECT rect;  // left, top, right, bottom in the window's client area
    const char* what;
  };
  // Each rectangle is written as left, top, left + width, top + height, so the sizes can be read
  // off: the hex memo is 344 by 159, the character memo 156 by 154.
  const Expected expected[] = {
      {info.hexMemo, {9, 282, 9 + 344, 282 + 159}, "hex memo"},
      {info.charMemo, {374, 282, 374 + 156, 282 + 154}, "character memo"},
      {info.descriptionMemo, {10, 45, 10 + 515, 45 + 210}, "description memo"},
      {info.hexEditButton, {390, 10, 390 + 90, 10 + 20}, "Hex Edit"},
  };
  for (const Expected& want : expected) {
    const RECT got = rectInParentClient(want.control);
    EXPECT_EQ(got.left, want.rect.left) << want.what;
    EXPECT_EQ(got.top, want.rect.top) << want.what;
    EXPECT_EQ(got.right, want.rect.right) << want.what;
    EXPECT_EQ(got.bottom, want.rect.bottom) << want.what;
  }
  // Only the label's top left corner is checked; its width and height are left open.
  const RECT label = rectInParentClient(info.infoLabel);
  EXPECT_EQ(label.left, 15);
  EXPECT_EQ(label.top, 10);
  EXPECT_EQ(windowText(info.hexEditButton), "Hex Edit");
  EXPECT_EQ(windowText(info.infoLabel), "Информация");
  EXPECT_TRUE(IsWindowEnabled(info.hexMemo));
  expectTakesNoInput(info.charMemo);
  for (HWND memo : {info.hexMemo, info.charMemo, info.descriptionMemo}) {
    EXPECT_NE(styleOf(memo) & ES_MULTILINE, 0u);
    EXPECT_EQ(styleOf(memo) & (WS_HSCROLL | WS_VSCROLL), 0u);
  }

  // Modal: the main window is disabled while it shows, enabled and active again after.
  EXPECT_FALSE(IsWindowEnabled(mainWindow));
  closeInformationWindow(window);
  // The program runs in its own process, so the end of the modal state is polled for and not
  // expected at once.
  EXPECT_TRUE(pollUntil(milliseconds{2000}, [&] { return IsWindowEnabled(mainWindow) != 0; }));
  EXPECT_TRUE(pollUntil(milliseconds{2000}, [&] { return activeWindow() == mainWindow; }))
      << "active: " << activeWindow();
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(InformationWindowTest, FileOfMoreThan513BytesEndsWithTheByteAt512) {
  std::string bytes = OgfBuilder().typeCode(6).padTo(700).str();
  // Starts at 16 to leave the header bytes alone, since the description must still name the type
  // given by the builder. The letters make every later byte distinct from the zeros used as
  // filling.
  for (size_t i = 16; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  // These are the last three bytes shown. They make up the whole last character line, and the D at
  // 512 is 0x44, alone on the last hex line. Bytes 513 to 699 must not appear.
  bytes[510] = 'E';
  bytes[511] = 'N';
  bytes[512] = 'D';
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\large.ogf", bytes);
  startMainWindow();
  const HWND window = scanAndOpen("large");
  const InformationWindowControls info = findInformationWindowControls(window);

  const std::vector<std::wstring> hexLines = linesOf(windowTextWide(info.hexMemo));
  ASSERT_EQ(hexLines.size(), 33u);
  EXPECT_EQ(hexLines.back(), L"44") << "the byte at 512 alone";
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(bytes));
  const std::vector<std::wstring> charLines = linesOf(windowTextWide(info.charMemo));
  ASSERT_EQ(charLines.size(), 35u);
  EXPECT_EQ(charLines.back(), L"END");
  expectCharMemoShows(info.charMemo, bytes);
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\large.ogf"), "ОСВЕЩЕНИЕ") + "\r\n");
  // Each memo opens at its first line, also the two dumps that do not fit.
  for (HWND memo : {info.hexMemo, info.charMemo, info.descriptionMemo}) {
    EXPECT_EQ(memoView(memo).firstVisible, 0);
  }
  // Shows that the check of the first visible line means something: the dump is longer than the
  // memo, so it could have been left scrolled to its end.
  EXPECT_GT(memoView(info.hexMemo).lineCount, memoView(info.hexMemo).visibleLines);
  // The dump memos show their last lines, where this file has letters rather than zeros.
  saveShownScreen(window, artefactFolder() / L"information-window.bmp");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(InformationWindowTest, FileRemovedAfterTheScanShowsTwoNoticesThenZeros) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\gone.ogf", OgfBuilder::model("a", "b").padTo(600).str());
  startMainWindow();
  scan(pathOf(L"tree"));
  // The row has to be in the list before the file goes, as the double click below works on what
  // the scan found.
  ASSERT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"gone"});
  ASSERT_TRUE(DeleteFileW((folder / L"tree\\gone.ogf").c_str()));
  doubleClickRow(controls.fileListBox, 0);

  for (const char* which : {"first", "second"}) {
    SCOPED_TRACE(std::string(which) + " notice");
    const HWND box = program->waitForDialog();
    EXPECT_EQ(findInformationWindow(*program), nullptr) << "the window shows after the notices";
    expectNotFoundBox(box);
    confirmDialog(box);
    // Waits for this very box to be gone. Without that, the next round could pick up the first
    // notice again and count it as the second.
    waitFor("the notice to close", kDialogTimeout, [&] { return !IsWindow(box); });
  }
  const HWND window = waitForInformationWindow(*program);
  EXPECT_EQ(program->findDialog(), nullptr) << "no third notice";
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(""));
  expectCharMemoShows(info.charMemo, "");
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\gone.ogf"), "нет данных о типе") + "\r\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// Another program holds the file open and shares nothing: it exists but cannot be opened. The
// full log describes it as undefined and the window shows 513 zeros, with no notice on the way.
TEST_F(InformationWindowTest, FileHeldWithoutSharingIsUndefinedAndShowsZerosWithoutANotice) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\held.ogf", OgfBuilder::model("a", "b").padTo(600).str());
  const std::string path = pathOf(L"tree\\held.ogf");
  // Share mode 0 makes other attempts to open the file for reading fail for as long as this handle
  // lives. It is opened before the program starts and closed when the test ends, so it covers both
  // the scan and the opening.
  UniqueHandle holder(CreateFileW((folder / L"tree\\held.ogf").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE) << "cannot hold the file open";
  startMainWindow();
  setFullLog(true);
  typeText(controls.folderEdit, pathOf(L"tree"));
  postClick(controls.fillButton);
  const std::string report = reportLines(0, 0, 0, 1);
  std::string log;
  // Also ends on a notice, so that an unwanted box fails the check below with its own message
  // instead of using up the 20 seconds.
  waitFor("the last report line or a notice", milliseconds{20000}, [&] {
    if (program->findDialog() != nullptr) return true;
    log = logText();
    return log.ends_with(report);
  });
  ASSERT_EQ(program->findDialog(), nullptr) << "a notice during the scan";
  EXPECT_EQ(log, totalLine(1) + describedAs(path, "нет данных о типе") + "\r\n" + report);

  ASSERT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"held"});
  doubleClickRow(controls.fileListBox, 0);
  HWND window = nullptr;
  // Waits for either outcome again. The ASSERT that follows must come before the controls are
  // looked up, because after a notice the window handle may still be null.
  waitFor("the information window or a notice", kDialogTimeout, [&] {
    window = findInformationWindow(*program);
    return window != nullptr || program->findDialog() != nullptr;
  });
  ASSERT_EQ(program->findDialog(), nullptr) << "a notice on opening";
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(""));
  EXPECT_EQ(linesOf(windowTextWide(info.hexMemo)).size(), 33u);
  expectCharMemoShows(info.charMemo, "");
  EXPECT_EQ(windowText(info.descriptionMemo), describedAs(path, "нет данных о типе") + "\r\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(InformationWindowTest, SecondOpenReusesTheWindowAndShowsOnlyTheSecondFile) {
  const std::string first = OgfBuilder::container({"alpha", "beta"}).padTo(300).str();
  // Much shorter than the first file, 20 bytes against 300, so anything left over from the first
  // dump would show from byte 20 on.
  const std::string second = OgfBuilder().typeCode(6).padTo(20).str();
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\first.ogf", first);
  folder.writeFile(L"tree\\second.ogf", second);
  startMainWindow();
  const HWND window = scanAndOpen("first");
  const InformationWindowControls info = findInformationWindowControls(window);
  ASSERT_EQ(windowText(info.hexMemo), expectedHexMemo(first));
  closeInformationWindow(window);
  ASSERT_TRUE(pollUntil(milliseconds{2000}, [&] { return IsWindowEnabled(mainWindow) != 0; }));

  EXPECT_EQ(openRow("second"), window) << "the same window";
  // The control handles from the first open are used again here; they hold only because the window
  // is the same one.
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(second));
  expectCharMemoShows(info.charMemo, second);
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\second.ogf"), "ОСВЕЩЕНИЕ") + "\r\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// The notice box of an open's read has no owner, so the main window takes input under it: a
// double click on another row there, as a user makes it, opens nothing. The window then shown
// describes the missing file alone and shows its 513 bytes (zeros), not the other file's.
TEST_F(InformationWindowTest, AnOpenUnderTheNoticeOfAnotherOpenDoesNothing) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\gone.ogf", OgfBuilder::model("g", "g").str());
  folder.writeFile(L"tree\\kept.ogf", OgfBuilder::container({"kept"}).padTo(600).str());
  startMainWindow();
  scan(pathOf(L"tree"));
  const std::vector<std::string> rows = listBoxRows(controls.fileListBox);
  const auto rowOf = [&](const std::string& name) {
    return static_cast<int>(std::find(rows.begin(), rows.end(), name) - rows.begin());
  };
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(DeleteFileW((folder / L"tree\\gone.ogf").c_str()));
  doubleClickRow(controls.fileListBox, rowOf("gone"));
  for (int notice = 0; notice < 2; ++notice) {  // the dump's read, then the description's
    const HWND box = program->waitForDialog();
    EXPECT_EQ(messageBoxText(box), "File name not found!");
    if (notice == 0) {
      const POINT kept = rowScreenPoint(controls.fileListBox, rowOf("kept"));
      ASSERT_EQ(WindowFromPoint(kept), controls.fileListBox) << "the box covers the row";
      // Under Wine a double click under a box that has just opened now and then selects nothing
      // (in 2 of 3 runs of the whole test command, never in 30 runs alone): the user clicks
      // again, as a user would.
      bool selected = false;
      for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        doubleClickOnScreen(kept);
        selected = pollUntil(milliseconds{1500}, [&] {
          return listBoxCurrentRow(controls.fileListBox) == rowOf("kept");
        });
      }
      ASSERT_TRUE(selected) << "three double clicks on the other row selected nothing";
      EXPECT_FALSE(pollUntil(milliseconds{1500}, [&] {
        return findInformationWindow(*program) != nullptr || program->findDialog() != box;
      })) << "the double click under the box opened something";
    }
    confirmDialog(box);
    waitFor("the box to close", kDialogTimeout, [&] { return !IsWindow(box); });
  }
  const HWND window = waitForInformationWindow(*program);
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(""));
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\gone.ogf"), "нет данных о типе") + "\r\n");
  EXPECT_EQ(program->findDialog(), nullptr);
  closeInformationWindow(window);
  EXPECT_EQ(program->findDialog(), nullptr) << "a further box or window after the close";
  EXPECT_EQ(findInformationWindow(*program), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

// The three messages of one mouse button and the MK_ flag that wParam carries while it is down.
struct ButtonCase {
  std::string name;
  UINT down, up, doubleClick;
  WPARAM held;
};

class DoubleClickButtonTest : public InformationWindowFixture,
                              public ::testing::WithParamInterface<ButtonCase> {};

// A double click with any mouse button opens the current row's file.
TEST_P(DoubleClickButtonTest, OpensTheCurrentRow) {
  const ButtonCase& button = GetParam();
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\one.ogf", OgfBuilder().typeCode(6).str());
  startMainWindow();
  scan(pathOf(L"tree"));
  // The row is made current beforehand, as a standard list box does not move its selection on a
  // right or middle click.
  selectRow(controls.fileListBox, 0);
  RECT item{};
  sendMessage(controls.fileListBox, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  const LPARAM point = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
  // This is the order in which Windows delivers a double click: the second press arrives as the
  // double click message in place of a second down. On release the button is no longer held, so
  // wParam is 0.
  for (UINT message : {button.down, button.up, button.doubleClick, button.up}) {
    PostMessageW(controls.fileListBox, message, message == button.up ? 0 : button.held, point);
  }
  const HWND window = waitForInformationWindow(*program);
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_EQ(windowText(info.descriptionMemo),
            describedAs(pathOf(L"tree\\one.ogf"), "ОСВЕЩЕНИЕ") + "\r\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DoubleClickButtonTest,
                         ::testing::Values(ButtonCase{"Right", WM_RBUTTONDOWN, WM_RBUTTONUP,
                                                      WM_RBUTTONDBLCLK, MK_RBUTTON},
                                           ButtonCase{"Middle", WM_MBUTTONDOWN, WM_MBUTTONUP,
                                                      WM_MBUTTONDBLCLK, MK_MBUTTON}),
                         caseName<ButtonCase>);

TEST_F(InformationWindowTest, DoubleClickWithNoRowOpensNothing) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\one.ogf", OgfBuilder::model("a", "b").str());
  startMainWindow();
  // This folder was never created, so the list stays empty although a model lies in the
  // neighbouring one.
  scan(pathOf(L"missing"));
  ASSERT_EQ(listBoxCount(controls.fileListBox), 0);
  // With no row there is no item rectangle to aim at, so the click goes to half the height of the
  // control.
  const LPARAM point = MAKELPARAM(20, heightOf(outerRect(controls.fileListBox)) / 2);
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    PostMessageW(controls.fileListBox, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, point);
  }
  sendMessage(controls.fileListBox, WM_NULL, 0, 0);
  // Nothing signals that a window will not come, so the test watches for a full second; a passing
  // run always spends that time.
  EXPECT_FALSE(pollUntil(milliseconds{1000}, [&] { return findInformationWindow(*program); }));
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
