// The in-use mark of mapped component files.
//
// A store of components must not delete or overwrite a library that a running program has mapped:
// on the original platform the loader's open file refuses that by itself. Linux lets both happen,
// so every loader of ours (native libraries bound by name, component libraries loaded for a class)
// takes a shared advisory lock (flock LOCK_SH) on the file it maps and keeps it for the life of the
// process, as libraries are never unloaded. The file tool's ACCESS asks for an exclusive lock on a
// file of its own and so sees such a library as in use, in this process and in any other; copies
// into the store write a new file and rename it into place, so a mapped file is never rewritten.
//
// The lock is advisory: programs that take none do not see it, and it marks, it does not forbid.
#pragma once

#include <string>

namespace zrv::inuse {

// Takes (once per file) the shared lock on a host file and keeps it until the process ends. Never
// waits: when a writer holds the file exclusively the library is mapped without the mark. Answers
// whether the file is now marked.
bool markMapped(const std::string& hostFile);

}  // namespace zrv::inuse
