#include "readahead/left_to_process_end.h"

#include <mutex>
#include <vector>

namespace grimlode {

void leaveToProcessEnd(std::shared_ptr<void> memory) {
  static std::mutex mutex;
  // Never destroyed: its destructor would free at the end what it keeps from being freed.
  static auto* const kept = new std::vector<std::shared_ptr<void>>();
  const std::lock_guard lock(mutex);
  kept->push_back(std::move(memory));
}

}  // namespace grimlode
