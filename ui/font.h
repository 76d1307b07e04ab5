// Fonts as the windows describe them: face, size, style, colour and character set.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/dpi.h"
#include "ui/handles.h"

namespace grimlode::ui {

struct FontSpec {
  std::string face = "MS Sans Serif";
  int size = 8;  // a size N is a character cell of N + 6 pixels at 96 DPI
  bool bold = false;
  COLORREF color = RGB(0, 0, 0);
  // The program's texts are Russian; asking for a Cyrillic set keeps them legible whatever the
  // system's code page is (on a Russian system this is the default set anyway).
  BYTE charset = RUSSIAN_CHARSET;
};

// The settings' cell height (size + 6) at the DPI.
int cellHeight(const FontSpec& settings, int dpi);

// The font the settings ask for at the DPI, as the system maps it.
FontHandle createFont(const FontSpec& settings, int dpi = kLayoutDpi);

// Whether the texts a font is meant for fit their room; the font is selected into the DC.
using TextFitCheck = std::function<bool(HDC dc)>;

// The font for a window's texts. The face the settings ask for, where the system has it with
// their character set at about the cell height (a bitmap face gives its nearest size below: 13
// pixels for 14) and the texts fit. Elsewhere (a system without the Cyrillic bitmap, or a DPI it
// has no size for) a scalable stand-in of the same kind with those glyphs, at the largest cell
// height not above the intended one at which the texts fit; at most a seventh smaller.
FontHandle chooseTextFont(const FontSpec& settings, int dpi, const TextFitCheck& fits);

}  // namespace grimlode::ui
