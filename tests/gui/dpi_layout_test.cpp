// The windows at the DPI of the test group (Wine's LogPixels, set by scripts/wine-exec.sh), under
// the group's locale: every place is the 96-DPI one scaled, every text fits the room its control
// gives it in the control's own font, and a window lays itself out again when its DPI changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/information_window_fixture.h"
#include "driver/remote_memory.h"
#include "driver/screenshot.h"
#include "driver/shown_texts.h"
#include "driver/test_paths.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

constexpr int kLayoutDpi = 96;
constexpr UINT kRussianCodePage = 1251;
// "MS Sans Serif" size 8: a character cell of 14 pixels at 96 DPI.
constexpr int kTextCell = 14;
// "Terminal" size 9 in the dump columns.
constexpr int kDumpCell = 15;

// A place at 96 DPI: left, top, width, height.
struct Place {
  int left;
  int top;
  int width;
  int height;
};

constexpr Place kMainWindow{20, 105, 698, 428};
constexpr Place kInformationWindow{35, 105, 561, 477};

int scaled(int value, int dpi) { return MulDiv(value, dpi, kLayoutDpi); }

// The DPI the group runs at.
int groupDpi() {
  wchar_t value[16] = {};
  if (GetEnvironmentVariableW(L"GRIMLODE_WINE_DPI", value, 16) == 0) return kLayoutDpi;
  return std::stoi(value);
}

int screenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::string systemName() { return GetACP() == kRussianCodePage ? "russian" : "western"; }

// Within a pixel of the 96-DPI place scaled; a control that sizes itself to its text keeps only
// its corner.
void expectScaled(const RECT& got, const Place& layout, int dpi, bool sizedByText = false,
                  int grownBy = 0) {
  EXPECT_NEAR(got.left, scaled(layout.left, dpi), 1);
  EXPECT_NEAR(got.top, scaled(layout.top, dpi), 1);
  if (sizedByText) return;
  EXPECT_NEAR(widthOf(got), scaled(layout.width, dpi), 1);
  EXPECT_NEAR(heightOf(got), scaled(layout.height, dpi) + grownBy, 1);
}

// The status bar's height, or 0 while there is none: the main window grows by it.
int statusBarHeight(HWND mainWindow) {
  const HWND bar = findStatusBar(mainWindow);
  return bar != nullptr ? heightOf(outerRect(bar)) : 0;
}

struct LaidOutControl {
  HWND control;
  Place layout;
  bool sizedByText;
};

std::string nameOf(HWND control) { return className(control) + " \"" + windowText(control) + "\""; }

RECT clientOf(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  return client;
}

// Whether one line of the control's text fits the room it gives it, measured by how the system
// draws each kind of control: a push button inside its raised edge (two pixels a side), a check
// box right of its box (13 pixels at 96 DPI) and half a digit's gap, a label within its own
// size. Edits, lists and the status bar show their text at one cell's height.
void expectTextFits(HWND control, const ShownText& text, int dpi) {
  SCOPED_TRACE(nameOf(control) + " in \"" + text.face + "\", cell " +
               std::to_string(text.cellHeight) + ", text " + std::to_string(text.extent.cx) +
               " x " + std::to_string(text.extent.cy));
  const RECT client = clientOf(control);
  const std::string kind = className(control);
  const DWORD style = styleOf(control);
  if (lstrcmpiA(kind.c_str(), "Button") == 0) {
    const bool checkBox = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    const int room =
        checkBox ? client.right - scaled(13, dpi) - text.digitWidth / 2 : client.right - 2 * 2;
    EXPECT_LE(text.extent.cx, room);
    EXPECT_LE(text.extent.cy, checkBox ? client.bottom : client.bottom - 2 * 2);
  } else if (lstrcmpiA(kind.c_str(), "Static") == 0) {
    EXPECT_LE(text.extent.cx, client.right);
    EXPECT_LE(text.extent.cy, client.bottom);
  } else {
    EXPECT_LE(text.cellHeight, client.bottom);
  }
}

// No control runs under another: a label that grows with its text must stop before its
// neighbour.
void expectNoOverlap(const std::vector<HWND>& controls) {
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      RECT common{};
      const RECT first = rectInParentClient(controls[i]);
      const RECT second = rectInParentClient(controls[j]);
      EXPECT_FALSE(IntersectRect(&common, &first, &second))
          << nameOf(controls[i]) << " and " << nameOf(controls[j]) << " overlap";
    }
  }
}

std::vector<HWND> childWindows(HWND window) {
  std::vector<HWND> children;
  for (const ControlInfo& child : childControls(window)) children.push_back(child.handle);
  return children;
}

// The form's text font: the cell height scaled, or at most a seventh less where a stand-in
// face had to be smaller for the texts to fit. On a Russian system at 96 DPI it is the font the
// program has always shown: the Cyrillic bitmap "MS Sans Serif", 13 pixels for the 14 asked.
// (A system at a higher DPI has only the bitmap's larger sizes.)
void expectTextFont(const ShownText& text, int dpi) {
  SCOPED_TRACE(nameOf(text.control) + " in \"" + text.face + "\"");
  const int cell = scaled(kTextCell, dpi);
  EXPECT_LE(text.cellHeight, cell);
  EXPECT_GE(text.cellHeight, cell - cell / 7 - 1);
  EXPECT_EQ(text.charset, RUSSIAN_CHARSET);
  if (GetACP() == kRussianCodePage && dpi == kLayoutDpi && screenDpi() == kLayoutDpi) {
    EXPECT_EQ(text.face, "MS Sans Serif");
    EXPECT_EQ(text.cellHeight, 13);
  }
}

class DpiLayoutTest : public InformationWindowFixture {
 protected:
  void SetUp() override {
    dpi = groupDpi();
    ASSERT_EQ(screenDpi(), dpi) << "the group's DPI did not reach the test program";
  }

  std::vector<LaidOutControl> mainWindowLayout() const {
    return {{controls.folderLabel, {83, 21, 108, 17}, true},
            {controls.folderEdit, {194, 17, 188, 20}, false},
            {controls.browseButton, {393, 18, 55, 20}, false},
            {controls.fileListBox, {17, 49, 189, 288}, false},
            {controls.statisticsLabel, {240, 65, 62, 17}, true},
            {controls.logMemo, {235, 100, 430, 240}, false},
            {controls.fillButton, {2, 371, 111, 20}, false},
            {controls.fullLogCheck, {180, 370, 120, 20}, false}};
  }

  static std::vector<LaidOutControl> informationWindowLayout(
      const InformationWindowControls& info) {
    return {{info.hexMemo, {9, 282, 344, 159}, false},
            {info.charMemo, {374, 282, 156, 154}, false},
            {info.infoLabel, {15, 10, 70, 17}, true},
            {info.descriptionMemo, {10, 45, 515, 210}, false},
            {info.hexEditButton, {390, 10, 90, 20}, false}};
  }

  void expectMainWindowLaidOutFor(int windowDpi) const {
    SCOPED_TRACE("main window at " + std::to_string(windowDpi) + " DPI");
    expectScaled(outerRect(mainWindow), kMainWindow, windowDpi, false, statusBarHeight(mainWindow));
    std::vector<HWND> laidOutControls;
    for (const LaidOutControl& laidOut : mainWindowLayout()) {
      SCOPED_TRACE(nameOf(laidOut.control));
      expectScaled(rectInParentClient(laidOut.control), laidOut.layout, windowDpi,
                   laidOut.sizedByText);
      laidOutControls.push_back(laidOut.control);
    }
    // The status bar follows the client area's bottom edge, which depends on the frame; Wine
    // draws the frame at the system's DPI, so only at that DPI is the client area the layout's.
    expectNoOverlap(windowDpi == screenDpi() ? childWindows(mainWindow) : laidOutControls);
  }

  void expectMainWindowTextsFit(int windowDpi) const {
    const std::vector<ShownText> texts = measureShownTexts(*program, mainWindow);
    for (const ShownText& text : texts) {
      expectTextFits(text.control, text, windowDpi);
      expectTextFont(text, windowDpi);
    }
  }

  // Scans a small tree and selects its first row, so that the list, the log and the status bar
  // show text.
  void scanAndSelect() {
    folder.makeFolder(L"tree");
    folder.writeFile(L"tree\\модель.ogf", OgfBuilder::model("mesh", "texture").str());
    folder.writeFile(L"tree\\container.ogf", OgfBuilder::container({"a", "b"}).str());
    scan(pathOf(L"tree"));
    selectRow(controls.fileListBox, 0);
    waitFor("the status bar", kTickWait, [&] { return findStatusBar(mainWindow) != nullptr; });
    // The window grows by the bar's height in the same step that makes the bar: a message
    // answered after that step has ended.
    sendMessage(mainWindow, WM_NULL, 0, 0);
  }

  // Tells the main window that it moved to a monitor of `newDpi`, as the system does, with the
  // place it suggests: the 96-DPI place scaled, and the status bar's height scaled.
  void moveToDpi(int oldDpi, int newDpi) const {
    const int left = scaled(kMainWindow.left, newDpi);
    const int top = scaled(kMainWindow.top, newDpi);
    const RECT suggested{left, top, left + scaled(kMainWindow.width, newDpi),
                         top + scaled(kMainWindow.height, newDpi) +
                             MulDiv(statusBarHeight(mainWindow), newDpi, oldDpi)};
    RemoteMemory remote(program->process(), sizeof(suggested));
    remote.write(&suggested, sizeof(suggested));
    sendMessage(mainWindow, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                reinterpret_cast<LPARAM>(remote.address()));
  }

  int dpi = kLayoutDpi;
};

TEST_F(DpiLayoutTest, ManifestDeclaresPerMonitorAwarenessAndTheWindowHasIt) {
  const std::wstring executable = programPath();
  const HMODULE image = LoadLibraryExW(executable.c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  const HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr) << "no manifest";
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(image, resource)));
  const std::string manifest(bytes, SizeofResource(image, resource));
  FreeLibrary(image);
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);

  // The awareness the running window has (2: per monitor), where the system can tell.
  using ContextOfWindow = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using AwarenessOf = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto contextOfWindow = reinterpret_cast<ContextOfWindow>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  const auto awarenessOf = reinterpret_cast<AwarenessOf>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  ASSERT_TRUE(contextOfWindow && awarenessOf);
  startMainWindow();
  EXPECT_EQ(awarenessOf(contextOfWindow(mainWindow)), 2);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(DpiLayoutTest, MainWindowIsTheLayoutScaledAndItsTextsFit) {
  startMainWindow();
  expectMainWindowLaidOutFor(dpi);
  expectMainWindowTextsFit(dpi);
  EXPECT_EQ(sendMessage(controls.fileListBox, LB_GETHORIZONTALEXTENT, 0, 0), scaled(200, dpi));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(DpiLayoutTest, AfterAScanTheListTheLogAndTheStatusBarFit) {
  startMainWindow();
  const RECT clientBefore = clientOf(mainWindow);
  scanAndSelect();
  expectMainWindowLaidOutFor(dpi);
  expectMainWindowTextsFit(dpi);

  // The bar lies along the bottom edge, and the window grew by its height.
  const HWND bar = findStatusBar(mainWindow);
  const RECT barPlace = rectInParentClient(bar);
  const RECT client = clientOf(mainWindow);
  EXPECT_EQ(barPlace.bottom, client.bottom);
  EXPECT_EQ(widthOf(barPlace), client.right);
  EXPECT_EQ(client.bottom - heightOf(barPlace), clientBefore.bottom);
  // A row holds its text's cell.
  const ShownText& list =
      shownTextOf(measureShownTexts(*program, mainWindow), controls.fileListBox);
  EXPECT_GE(sendMessage(controls.fileListBox, LB_GETITEMHEIGHT, 0, 0), list.cellHeight);
  saveShownScreen(mainWindow, artefactFolder() / ("main-window-" + systemName() + "-" +
                                                  std::to_string(dpi) + "dpi.bmp"));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(DpiLayoutTest, InformationWindowIsTheLayoutScaledAndItsTextsFit) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\model.ogf", OgfBuilder::model("mesh", "texture").padTo(600).str());
  startMainWindow();
  const HWND window = scanAndOpen("model");
  const InformationWindowControls info = findInformationWindowControls(window);
  expectScaled(outerRect(window), kInformationWindow, dpi);
  for (const LaidOutControl& laidOut : informationWindowLayout(info)) {
    SCOPED_TRACE(nameOf(laidOut.control));
    expectScaled(rectInParentClient(laidOut.control), laidOut.layout, dpi, laidOut.sizedByText);
  }
  expectNoOverlap(childWindows(window));

  const std::vector<ShownText> texts = measureShownTexts(*program, window);
  for (const ShownText& text : texts) expectTextFits(text.control, text, dpi);
  for (HWND control : {info.infoLabel, info.descriptionMemo, info.hexEditButton}) {
    expectTextFont(shownTextOf(texts, control), dpi);
  }
  for (HWND dump : {info.hexMemo, info.charMemo}) {
    SCOPED_TRACE(nameOf(dump));
    EXPECT_NEAR(shownTextOf(texts, dump).cellHeight, scaled(kDumpCell, dpi), 1);
  }
  saveShownScreen(window, artefactFolder() / ("information-window-" + systemName() + "-" +
                                              std::to_string(dpi) + "dpi.bmp"));
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// The system tells a window that it moved to a monitor of another DPI with WM_DPICHANGED and
// the place it suggests; Wine has one DPI for all, so the test sends it as the system would.
TEST_F(DpiLayoutTest, MainWindowLaysItselfOutAgainWhenItsDpiChanges) {
  startMainWindow();
  scanAndSelect();
  std::vector<RECT> before;
  for (const ControlInfo& control : childControls(mainWindow)) before.push_back(control.rect);
  const RECT outerBefore = outerRect(mainWindow);

  const int otherDpi = dpi == kLayoutDpi ? 192 : kLayoutDpi;
  moveToDpi(dpi, otherDpi);
  expectMainWindowLaidOutFor(otherDpi);
  expectMainWindowTextsFit(otherDpi);
  EXPECT_EQ(sendMessage(controls.fileListBox, LB_GETHORIZONTALEXTENT, 0, 0), scaled(200, otherDpi));

  // Back again: every place as it was.
  moveToDpi(otherDpi, dpi);
  const RECT outerAfter = outerRect(mainWindow);
  EXPECT_TRUE(EqualRect(&outerAfter, &outerBefore));
  const std::vector<ControlInfo> after = childControls(mainWindow);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(nameOf(after[i].handle));
    EXPECT_TRUE(EqualRect(&after[i].rect, &before[i]));
  }
  expectMainWindowTextsFit(dpi);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
