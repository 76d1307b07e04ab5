#include <thread>

#include "platform/processors.h"

namespace grimlode {

unsigned usableProcessors() {
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace grimlode
