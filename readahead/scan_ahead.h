// One scan for a reader on one thread: the walk on a thread of its own, folders listed and files
// read (and made) ahead on the two pools, handed out in walk order (docs/design.md).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/file_access.h"
#include "core/folder_scan.h"
#include "readahead/made_ahead.h"

namespace grimlode {

struct ScanAheadOptions {
  // At most this many threads list folders ahead, and as many read files ahead.
  unsigned threads = 2;
  // Whether the reader opens each file twice in one step (endStep): the second open is then
  // served from the first one's read.
  bool twoOpensPerFile = false;
  // What the reading threads make of each file for the reader to take (takeMadeAhead).
  MakeAhead makeAhead = {};
  // Whether the reading threads make something of every file that opens, not only while they
  // keep well ahead of the reader (PrefetchOptions::makesEveryFile).
  bool makesEveryFile = false;
  // Whether the scan's path list and read-ahead window are left to the process's end instead of
  // freed when the scan ends (PrefetchOpener::leaveMemoryToProcessEnd): for a program that ends
  // with its scan, where freeing them took a fortieth of a warm scan of many small files.
  bool leavesMemoryToProcessEnd = false;
  // Called for each folder that cannot be listed, on the reader's thread inside pathAt, where the
  // folder stands in the walk: after the paths found before it, before those found after it.
  std::function<void(const std::string& folder)> unreadableFolder = {};
  // Called on the reader's thread while it waits for the walk, some ten times a second, with
  // the paths found so far and the index the reader waits for.
  std::function<void(std::size_t found, std::size_t index)> waiting = {};
};

class ScanAhead {
 public:
  // lister and files must allow calls from several threads at once and outlive this object.
  ScanAhead(FolderLister& lister, FileOpener& files, ScanAheadOptions options);
  // Stops the walk at its next step and waits for its thread and the pools'.
  ~ScanAhead();
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;

  // Starts the walk of folder. Whatever the walk throws ends the list of paths there, after the
  // paths found before it, and pathAt or waitForWalkEnd throws it when the reader comes to that
  // end.
  void start(const std::string& folder);

  // The path at index into path as soon as the walk has found it; false after the last one.
  bool pathAt(std::size_t index, std::string& path);
  // Waits for the walk's end; the count of files it found.
  std::size_t waitForWalkEnd();
  bool walkDone() const;
  // Says that the reader will soon wait for the walk's end: the walk may grow listing threads
  // from then on, as while the reader waits for a path.
  void awaitWalkEnd();
  // Paths found so far.
  std::size_t found() const;

  // The files of the list, served from their read-ahead in list order.
  FileOpener& opener();
  // What a reading thread made of the next file, taken instead of opening it; null when it
  // made nothing of it (the file did not open, or the reading was not well ahead): the file is
  // then opened through opener(), and raises its notices, as before.
  const MadeAhead* takeMadeAhead(const std::string& path);
  // Ends the reader's step on one file: the next open reads anew.
  void endStep();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace grimlode
