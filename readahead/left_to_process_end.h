// Memory a one-shot program leaves to the system at the process's end instead of freeing it
// piece by piece (docs/design.md, "The command line's scan").
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace grimlode {

// Keeps memory until the process ends. It stays reachable from a static list, so that leak
// checkers see it as in use, and is never freed: the system takes the whole process back at once.
void leaveToProcessEnd(std::shared_ptr<void> memory);

template <class T>
void leaveToProcessEnd(T&& object) {
  leaveToProcessEnd(
      std::shared_ptr<void>(std::make_shared<std::decay_t<T>>(std::forward<T>(object))));
}

}  // namespace grimlode
