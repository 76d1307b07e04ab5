// The files of a window program's scan, read ahead of its statistics run on a small pool of
// threads (readahead/), as grimlode-cli.exe reads them, from the walk's first path on. A file
// read ahead is served at its turn only if its path still names a file then: one removed after
// its read raises the notice at its turn as before (docs/design.md, "A scan in the window
// program"). Used by the scan's worker only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_access.h"

namespace grimlode {

class PrefetchOpener;

struct ScanReadsOptions {
  unsigned threads = 2;
  // Files read ahead of the run's turn (the walk's paths, while the run waits for its end).
  std::size_t window = 1024;
};

class ScanReads : public FileOpener {
 public:
  // real must allow open() from several threads at once and outlive this object. namesAFile
  // tells whether a path names a file now (not a folder), at far less than an open costs.
  ScanReads(FileOpener& real, std::function<bool(const std::string&)> namesAFile,
            ScanReadsOptions options = {});
  ~ScanReads() override;
  ScanReads(const ScanReads&) = delete;
  ScanReads& operator=(const ScanReads&) = delete;

  // A run begins: the paths added from now on are read ahead.
  void begin();
  void add(const std::string& path);
  // The walk has found every path.
  void walkEnded();
  // The run's path at index, or nothing after the last.
  std::optional<std::string> pathAt(std::size_t index) const;
  // The run is over: its reading threads end (each after its current files) and are joined.
  void end();

  // The run's next path is served from its read-ahead, checked at its turn; any other path,
  // and every path outside a run, is opened by the real opener.
  OpenedFile open(const std::string& path) override;
  HeadRead readHead(const std::string& path, std::span<std::uint8_t> head) override;

 private:
  void handOverPaths();

  FileOpener& real_;
  const std::function<bool(const std::string&)> namesAFile_;
  const ScanReadsOptions options_;
  std::unique_ptr<PrefetchOpener> ahead_;  // during a run
  std::vector<std::string> pending_;       // paths found, not yet handed to the read-ahead
};

}  // namespace grimlode
