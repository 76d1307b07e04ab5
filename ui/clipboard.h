// The system clipboard.
#pragma once

#include <string_view>

namespace grimlode::ui {

class Form;

// Puts the text on the clipboard as Unicode text (the system offers it in the code pages too);
// false when another program holds the clipboard open.
bool copyToClipboard(const Form& owner, std::string_view text);

}  // namespace grimlode::ui
