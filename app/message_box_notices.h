// The analysis blocks' notice for a path that names no file, shown as an owner-less message box.
#pragma once

#include "core/file_access.h"
#include "ui/dialogs.h"

namespace grimlode {

class MessageBoxNotices : public FileNotices {
 public:
  void fileNameNotFound(const std::string& /*path*/) override {
    ui::showMessageBox(kFileNotFoundText, kFileStreamErrorCaption);
  }
};

}  // namespace grimlode
