#include "ui/font.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/win32/utf16.h"

namespace grimlode::ui {
namespace {

// Sans-serif faces with Cyrillic glyphs, closest to "MS Sans Serif" first: its scalable twin on
// Windows, then faces that Windows and Wine ship, then common ones of Linux systems (which
// Wine's own faces fall back to).
constexpr std::array<std::wstring_view, 6> kStandInFaces = {
    L"Microsoft Sans Serif", L"Tahoma",     L"DejaVu Sans Condensed", L"Arial",
    L"Liberation Sans",      L"DejaVu Sans"};

FontHandle createFontOfFace(const FontSpec& settings, std::wstring_view face, int height) {
  LOGFONTW font{};
  // Positive: the height of the character cell, internal leading included (a negative height
  // would ask for the glyphs alone and give a visibly larger font).
  font.lfHeight = height;
  font.lfWeight = settings.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = settings.charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::copy_n(face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  return FontHandle(CreateFontIndirectW(&font));
}

// The font as the system realises it in a DC.
struct Realised {
  std::wstring face;
  int cellHeight = 0;
  BYTE charset = DEFAULT_CHARSET;
};

Realised realise(HDC dc) {
  Realised realised;
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  realised.face = face;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  realised.cellHeight = metrics.tmHeight;
  realised.charset = metrics.tmCharSet;
  return realised;
}

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The face with the character set at a cell height from `lowest` to `highest`, when the texts
// fit in it.
bool suits(HDC dc, HFONT font, std::wstring_view face, const FontSpec& settings, int lowest,
           int highest, const TextFitCheck& fits) {
  const HGDIOBJ previous = SelectObject(dc, font);
  const Realised realised = realise(dc);
  const bool suitable = CompareStringOrdinal(realised.face.c_str(), -1, face.data(),
                                             static_cast<int>(face.size()), TRUE) == CSTR_EQUAL &&
                        realised.charset == settings.charset && realised.cellHeight >= lowest &&
                        realised.cellHeight <= highest && (!fits || fits(dc));
  SelectObject(dc, previous);
  return suitable;
}

}  // namespace

int cellHeight(const FontSpec& settings, int dpi) { return scaleToDpi(settings.size + 6, dpi); }

FontHandle createFont(const FontSpec& settings, int dpi) {
  return createFontOfFace(settings, toUtf16(settings.face), cellHeight(settings, dpi));
}

FontHandle chooseTextFont(const FontSpec& settings, int dpi, const TextFitCheck& fits) {
  const ScreenDc dc;
  const int cell = cellHeight(settings, dpi);
  const std::wstring face = toUtf16(settings.face);
  FontHandle intended = createFontOfFace(settings, face, cell);
  if (suits(dc.get(), intended.get(), face, settings, cell - scaleToDpi(1, dpi), cell, fits)) {
    return intended;
  }
  for (int height = cell; height >= cell - cell / 7; --height) {
    for (std::wstring_view standIn : kStandInFaces) {
      FontHandle font = createFontOfFace(settings, standIn, height);
      // Hinting may round a scalable face's cell one pixel down.
      if (suits(dc.get(), font.get(), standIn, settings, height - 1, height, fits)) return font;
    }
  }
  return intended;
}

}  // namespace grimlode::ui
