// A thread-safe FileOpener for tests that counts the opens of each path.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/file_access.h"

namespace grimlode {

// Counts each open before forwarding it to the wrapped opener, so attempts that fail count too.
// The opener is held by reference and must outlive this object; one mutex guards the counts.
class CountingOpener : public FileOpener {
 public:
  explicit CountingOpener(FileOpener& inner) : inner_(inner) {}
  OpenedFile open(const std::string& path) override {
    std::lock_guard lock(mutex_);
    ++opens_[path];
    // Still under the lock, so calls through this wrapper reach the inner opener one at a time.
    return inner_.open(path);
  }
  int opensOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = opens_.find(path);
    return it == opens_.end() ? 0 : it->second;
  }
  int total() const {
    std::lock_guard lock(mutex_);
    int sum = 0;
    for (const auto& [path, count] : opens_) sum += count;
    return sum;
  }

 private:
  FileOpener& inner_;
  mutable std::mutex mutex_;
  std::map<std::string, int> opens_;
};

}  // namespace grimlode
