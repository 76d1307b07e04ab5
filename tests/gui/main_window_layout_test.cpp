// The main window as it shows right after start: caption, place, frame, controls, focus order.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/gui_test_fixture.h"
#include "driver/polling.h"
#include "driver/screenshot.h"
#include "driver/test_paths.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

using MainWindowLayoutTest = GrimlodeTest;

TEST_F(MainWindowLayoutTest, WindowHasCaptionPlaceSizeAndStandardFrame) {
  // Each test starts the program itself, and the handles in `mainWindow` and `controls` are used
  // only after this call.
  startMainWindow();
  EXPECT_EQ(windowText(mainWindow), kMainCaption);
  const RECT outer = outerRect(mainWindow);
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 105);
  EXPECT_EQ(widthOf(outer), 698);
  EXPECT_EQ(heightOf(outer), 428);

  const DWORD style = styleOf(mainWindow);
  // WS_OVERLAPPEDWINDOW is several bits: caption, system menu, sizing frame, minimise and maximise
  // boxes. Comparing the masked style with the whole value requires all of them; a test for
  // non-zero would pass with just one.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  EXPECT_TRUE(IsWindowVisible(mainWindow));
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  EXPECT_FALSE(IsIconic(mainWindow));
  EXPECT_FALSE(IsZoomed(mainWindow));
  EXPECT_EQ(exStyleOf(mainWindow) & WS_EX_LAYERED, 0u);
}

TEST_F(MainWindowLayoutTest, ScreenshotShowsTheWindowWithItsFrame) {
  // Written before the start, so that the file is already there when the program comes up. The
  // Cyrillic folder name goes in as code page 1251 bytes, not as UTF-8.
  writeSavedFile(encodeCodePage("C:\\Модели\r\n", 1251));
  startMainWindow();
  const auto file = artefactFolder() / L"main-window.bmp";
  saveShownScreen(mainWindow, file);
  // The headers of a bitmap take far less than 1000 bytes, so a larger file must hold pixels too.
  // What the picture shows is not checked.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  EXPECT_EQ(closeProgram(), 0u);
}

// One row of the layout table. An empty `width` or `height` means that the size is not compared.
struct ExpectedControl {
  const char* className;
  int left;
  int top;
  std::optional<int> width;  // labels size themselves to their text
  std::optional<int> height;
  std::string_view text;
};

TEST_F(MainWindowLayoutTest, ControlsHaveTheirKindPlaceSizeAndText) {
  startMainWindow();
  const ExpectedControl expected[] = {
      {"Static", 83, 21, std::nullopt, std::nullopt, kFolderLabelText},
      {"Edit", 194, 17, 188, 20, ""},
      {"Button", 393, 18, 55, 20, kBrowseButtonText},
      {"ListBox", 17, 49, 189, 288, ""},
      {"Static", 240, 65, std::nullopt, std::nullopt, kStatisticsLabelText},
      {kLogViewClassName, 235, 100, 430, 240, ""},
      {"Button", 2, 371, 111, 20, kFillButtonText},
      {"Button", 180, 370, 120, 20, kFullLogCheckText},
  };
  // Paired with `expected` by index: both arrays must keep the same order and length, or a control
  // is checked against another one's row.
  const HWND handles[] = {controls.folderLabel, controls.folderEdit,      controls.browseButton,
                          controls.fileListBox, controls.statisticsLabel, controls.logMemo,
                          controls.fillButton,  controls.fullLogCheck};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ExpectedControl& want = expected[i];
    const ControlInfo got = describeControl(handles[i]);
    SCOPED_TRACE(std::string(want.className) + " \"" + std::string(want.text) + "\"");
    // Window class names are case-insensitive, so the comparison ignores case too; `lstrcmpiA`
    // gives 0 for equal names.
    EXPECT_EQ(lstrcmpiA(got.className.c_str(), want.className), 0) << got.className;
    EXPECT_EQ(got.rect.left, want.left);
    EXPECT_EQ(got.rect.top, want.top);
    if (want.width) {
      EXPECT_EQ(widthOf(got.rect), *want.width);
    }
    if (want.height) {
      EXPECT_EQ(heightOf(got.rect), *want.height);
    }
    EXPECT_EQ(got.text, want.text);
    EXPECT_NE(got.style & WS_VISIBLE, 0u);
    EXPECT_EQ(got.style & WS_DISABLED, 0u);
  }
  // Those eight and nothing else: in particular no status bar yet.
  EXPECT_EQ(childControls(mainWindow).size(), std::size(expected));
  EXPECT_EQ(findStatusBar(mainWindow), nullptr);
}

TEST_F(MainWindowLayoutTest, FolderEditIsAPlainScrollingSingleLineEdit) {
  startMainWindow();
  const DWORD style = styleOf(controls.folderEdit);
  EXPECT_EQ(style & ES_MULTILINE, 0u);
  EXPECT_NE(style & ES_AUTOHSCROLL, 0u);
  EXPECT_EQ(style & ES_PASSWORD, 0u);
  EXPECT_EQ(style & ES_READONLY, 0u);
  EXPECT_NE(exStyleOf(controls.folderEdit) & WS_EX_CLIENTEDGE, 0u);
}

TEST_F(MainWindowLayoutTest, ListBoxIsUnsortedSingleSelectionWithVerticalScrollBar) {
  startMainWindow();
  const DWORD style = styleOf(controls.fileListBox);
  EXPECT_EQ(style & LBS_SORT, 0u);
  EXPECT_EQ(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL), 0u);
  // Without this style a list box cuts its height down to whole rows, and the exact height of 288
  // in the layout table would depend on the font.
  EXPECT_NE(style & LBS_NOINTEGRALHEIGHT, 0u);
  EXPECT_NE(exStyleOf(controls.fileListBox) & WS_EX_CLIENTEDGE, 0u);
  EXPECT_EQ(sendMessage(controls.fileListBox, LB_GETHORIZONTALEXTENT, 0, 0), 200);
  EXPECT_EQ(listBoxCount(controls.fileListBox), 0);

  // The scroll bars show only when there is something to scroll: more rows than fit, and an
  // extent (200) wider than the box.
  for (const wchar_t* row : {L"c", L"a", L"b"}) {
    // 3 x 12 = 36 rows in a box 288 high: they overflow it as soon as a row is taller than 8
    // pixels. "c" goes in first, so a sorting list would show "a" in row 0.
    for (int i = 0; i < 12; ++i) {
      sendMessage(controls.fileListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
  }
  EXPECT_EQ(listBoxRow(controls.fileListBox, 0), "c") << "rows keep the order they were added in";
  // Read again, because the system sets and clears WS_VSCROLL as the bar appears and goes; `style`
  // still holds the value from the empty list.
  const DWORD filledStyle = styleOf(controls.fileListBox);
  EXPECT_NE(filledStyle & WS_VSCROLL, 0u);
  // No horizontal bar is expected even with rows in the list, although the extent of 200 exceeds
  // the box's width of 189.
  EXPECT_EQ(filledStyle & WS_HSCROLL, 0u);
}

TEST_F(MainWindowLayoutTest, LogMemoWrapsHasNoScrollBarsAndKeepsSelectionShown) {
  startMainWindow();
  const DWORD style = styleOf(controls.logMemo);
  EXPECT_NE(style & ES_MULTILINE, 0u);
  EXPECT_EQ(style & (WS_VSCROLL | WS_HSCROLL), 0u);
  EXPECT_NE(style & ES_NOHIDESEL, 0u);
  // A multiline edit without ES_AUTOHSCROLL breaks its lines at the box's edge; this is the
  // wrapping that the test is named for.
  EXPECT_EQ(style & ES_AUTOHSCROLL, 0u);
  EXPECT_EQ(style & ES_READONLY, 0u);
  EXPECT_NE(exStyleOf(controls.logMemo) & WS_EX_CLIENTEDGE, 0u);
}

TEST_F(MainWindowLayoutTest, FullLogCheckIsAnUntickedCheckBox) {
  startMainWindow();
  // Button types are numbers in the low bits, not separate flags: BS_CHECKBOX is 2 and
  // BS_AUTOCHECKBOX is 3. They have to be masked out and compared whole.
  const DWORD type = styleOf(controls.fullLogCheck) & BS_TYPEMASK;
  EXPECT_TRUE(type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) << "button type " << type;
  EXPECT_EQ(sendMessage(controls.fullLogCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(MainWindowLayoutTest, ResizingMovesNoControl) {
  startMainWindow();
  std::vector<RECT> before;
  for (const ControlInfo& control : childControls(mainWindow)) before.push_back(control.rect);
  // The flags make the call ignore the position 0, 0 and the null window to insert after; only the
  // size changes, from 698 by 428 to 900 by 600.
  SetWindowPos(mainWindow, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Shows that the resize took effect; otherwise unmoved controls would prove nothing.
  EXPECT_EQ(widthOf(outerRect(mainWindow)), 900);
  const auto after = childControls(mainWindow);
  // Must stop the test on a mismatch, since the loop indexes `before` with positions from `after`.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(after[i].className + " \"" + after[i].text + "\"");
    EXPECT_TRUE(EqualRect(&after[i].rect, &before[i]));
  }
}

TEST_F(MainWindowLayoutTest, TypedLogTextStays) {
  startMainWindow();
  typeText(controls.logMemo, "заметка");
  EXPECT_EQ(windowText(controls.logMemo), "заметка");
}

// Focus moves over the controls that take it, in this order, wrapping at both ends.
class FocusOrderTest : public GrimlodeTest {
 protected:
  // Starts with the control that has the focus after the start, so that index 0 is the origin of
  // both walks. The two labels take no focus and are left out.
  std::vector<HWND> focusOrder() const {
    return {controls.browseButton, controls.fillButton,  controls.fullLogCheck,
            controls.logMemo,      controls.fileListBox, controls.folderEdit};
  }
  // Returns the last focus seen rather than whether the wait succeeded, so that a failed check can
  // name the control that had the focus instead. Returns as soon as `expected` has it, else after
  // about two seconds.
  HWND waitForFocus(HWND expected) const {
    HWND focus = nullptr;
    pollUntil(milliseconds{2000}, [&] {
      // Focus belongs to a thread's input queue, so it is asked for by the program's thread; the
      // test's own thread has a different one.
      focus = focusedWindow(program->threadId());
      return focus == expected;
    });
    return focus;
  }
  // The tests compare these names instead of raw handles, so that a failure prints something
  // readable. Null is handled first, as there may be no focus at all.
  std::string nameOf(HWND window) const {
    if (window == nullptr) return "(no focus)";
    return className(window) + " \"" + windowText(window) + "\"";
  }
};

TEST_F(FocusOrderTest, FocusStartsOnBrowseButton) {
  startMainWindow();
  EXPECT_EQ(nameOf(waitForFocus(controls.browseButton)), nameOf(controls.browseButton));
}

TEST_F(FocusOrderTest, TabWalksForwardAndWraps) {
  startMainWindow();
  // The walk counts from index 0, so it makes sense only once the focus is there.
  ASSERT_EQ(waitForFocus(controls.browseButton), controls.browseButton);
  const auto order = focusOrder();
  for (size_t step = 1; step <= order.size(); ++step) {
    pressTab(mainWindow);
    // With six controls, step 1 expects index 1, step 5 index 5, and step 6 gives 6 % 6 = 0, back
    // on the browse button. Waiting for each stop before the next key keeps the presses from
    // running ahead of the focus.
    const HWND expected = order[step % order.size()];
    EXPECT_EQ(nameOf(waitForFocus(expected)), nameOf(expected)) << "after Tab number " << step;
  }
}

TEST_F(FocusOrderTest, ShiftTabWalksBackwardAndWraps) {
  startMainWindow();
  ASSERT_EQ(waitForFocus(controls.browseButton), controls.browseButton);
  const auto order = focusOrder();
  for (size_t step = 1; step <= order.size(); ++step) {
    pressTab(mainWindow, true);
    // Step 1 gives (6 - 1) % 6 = 5, the folder edit, so the wrap comes first here; step 6 gives 0,
    // the browse button again. `step` never exceeds the size, so the unsigned subtraction cannot
    // wrap below zero.
    const HWND expected = order[(order.size() - step) % order.size()];
    EXPECT_EQ(nameOf(waitForFocus(expected)), nameOf(expected))
        << "after Shift+Tab number " << step;
  }
}

}  // namespace
}  // namespace grimlode::gui_test
