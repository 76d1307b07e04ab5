// Fonts as the windows describe them: face, size, style, colour and character set.
#pragma once

#include <windows.h>

#include <string>

#include "ui/handles.h"

namespace grimlode::ui {

struct FontSpec {
  std::string face = "MS Sans Serif";
  int size = 8;  // a size N is a character cell of N + 6 pixels
  bool bold = false;
  COLORREF color = RGB(0, 0, 0);
  // The program's texts are Russian; asking for a Cyrillic set keeps them legible whatever the
  // system's code page is (on a Russian system this is the default set anyway).
  BYTE charset = RUSSIAN_CHARSET;
};

FontHandle createFont(const FontSpec& settings);

}  // namespace grimlode::ui
