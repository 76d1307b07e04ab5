// Serves a second open of the same path within one step from the first read, its outcome too
// (a missing file stays missing), so that counting and describing a file cost one open.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "core/prefixed_file.h"

namespace grimlode {

class OneFileCache : public FileOpener {
 public:
  // inner must outlive this object; it also serves reads beyond the prefix.
  explicit OneFileCache(FileOpener& inner, std::size_t prefixBytes = kDefaultPrefixBytes)
      : inner_(inner), prefixBytes_(prefixBytes) {}

  OpenedFile open(const std::string& path) override;
  // Ends the step: the next open reads the file anew, even for the same path.
  void endStep();

 private:
  FileOpener& inner_;
  const std::size_t prefixBytes_;
  bool holding_ = false;
  std::string path_;
  OpenOutcome outcome_ = OpenOutcome::NotFound;
  std::shared_ptr<PrefixedFile> held_;
  std::shared_ptr<PrefixedFile> done_;  // the last step's file, kept for its room
  std::vector<std::uint8_t> scratch_;   // the head as read, kept with its room
};

}  // namespace grimlode
