// An environment variable of the test process, set for the owner's lifetime: the programs the
// test starts meanwhile inherit it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace grimlode::gui_test {

class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size != 0) {
      previous_.emplace(size, L'\0');
      previous_->resize(GetEnvironmentVariableW(name, previous_->data(), size));
    }
    SetEnvironmentVariableW(name, value.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr); }

  // The value before; nothing when the variable was not set.
  const std::optional<std::wstring>& previous() const { return previous_; }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> previous_;
};

}  // namespace grimlode::gui_test
