// How many processors the program may run on at once.
#pragma once

namespace grimlode {

// The processors this process may run its threads on (at least 1).
unsigned usableProcessors();

}  // namespace grimlode
