#include "ui/font.h"

#include <algorithm>

#include "platform/win32/utf16.h"

namespace grimlode::ui {

FontHandle createFont(const FontSpec& settings) {
  LOGFONTW font{};
  // Positive: the height of the character cell, internal leading included (a negative height
  // would ask for the glyphs alone and give a visibly larger font).
  font.lfHeight = settings.size + 6;
  font.lfWeight = settings.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = settings.charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = toUtf16(settings.face);
  std::copy_n(face.c_str(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  return FontHandle(CreateFontIndirectW(&font));
}

}  // namespace grimlode::ui
