// The system clipboard.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace grimlode::ui {

class Form;

// Puts the text on the clipboard as Unicode text (the system offers it in the code pages too);
// false when another program holds the clipboard open.
bool copyToClipboard(const Form& owner, std::string_view text);
bool copyToClipboard(HWND owner, std::u16string_view text);
// The clipboard's Unicode text; nothing when it holds none or cannot be opened.
std::optional<std::u16string> clipboardText(HWND owner);

}  // namespace grimlode::ui
