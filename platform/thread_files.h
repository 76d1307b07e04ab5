// A thread's own table of open files. Every open and close in a process takes one lock of the
// table its threads share; with eight threads opening and closing files at once, waiting for it
// took a fifth of a warm scan's processor time.
#pragma once

namespace grimlode {

// Gives the calling thread a table of open files of its own, where the system has one: the
// files it opens from then on are open to it alone, and their opens and closes do not wait for
// the other threads'. A thread that calls it must use only the files it opens itself
// afterwards, and close them itself. Returns whether the thread has a table of its own now; it
// does nothing where the system cannot, or refuses.
bool useOwnFileTable();

}  // namespace grimlode
