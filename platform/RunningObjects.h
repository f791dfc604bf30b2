// The running-object table: where an automation server that is already running is found, and
// the run time's get-object call that looks there before it binds a file.
//
// A server puts its application object here while it runs (registerActive) and takes it out when
// it quits; an open document puts itself under its file name (registerFile). Entries hold strong
// references, as the platform's table does for active objects, so a server must revoke its entry
// when it quits. The table is per process: servers of ours run inside the program that created
// them, so "running" means created and not yet quit in this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace zrv::rot {

// An object that can be bound to a file by get-object with a path: after creating the class
// registered for the file's extension, the run time hands it the file (Windows path). Raises on
// a file it cannot open.
class FileBindable {
 public:
  virtual ~FileBindable();
  virtual void bindFile(const std::string& windowsPath) = 0;
};

// Registers a running object under its programmatic identifier (any case); the newest entry of
// a name is the one found. Gives a cookie for revoke (never 0).
int32_t registerActive(std::string_view progId, ObjectRef object);
// Registers an object under a file (Windows path, compared without regard to case).
int32_t registerFile(std::string_view windowsPath, ObjectRef object);
// Ends an entry; false when the cookie reaches none.
bool revoke(int32_t cookie);
// The running object of that name or file, or Nothing.
ObjectRef findActive(std::string_view progId);
ObjectRef findFile(std::string_view windowsPath);

// The run time's GetObject(path, class):
// - no path: the running object of the class, else error 429;
// - a path: the object registered under that file, else a new object of the class given (or,
//   without one, of the programmatic identifier named by the default value of the classes root
//   key of the file's extension, ".txt" ...) bound to the file through FileBindable; 432 when no
//   class is known for the file, 429 when it cannot be created or bound, 53 when the file is
//   missing.
ObjectRef getObject(std::string_view windowsPath, std::string_view progId = {});

// Empties the table (between tests).
void resetForTests();

}  // namespace zrv::rot
