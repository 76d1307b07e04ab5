// The system clipboard as the tests read and set it.
#pragma once

#include <optional>
#include <string>

namespace grimlode::gui_test {

// Unicode text on the clipboard, or nothing when it holds none. Waits while the program holds
// the clipboard open.
std::optional<std::wstring> clipboardText();
void setClipboardText(const std::wstring& text);

}  // namespace grimlode::gui_test
