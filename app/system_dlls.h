// Where the program's DLLs come from: the system folder only.
#pragma once

namespace grimlode {

// From now on every DLL the program loads by name, and every one that the system's libraries
// load for it (the shell, OLE, the folder browser), is looked for in the system folder only:
// never in the program's folder, which may be a download folder full of other files, nor in
// the current folder. Called first thing, before any window or dialog exists.
void loadDllsFromSystemFolderOnly();

}  // namespace grimlode
