// The application object: what a program or library answers about itself (folder, file name,
// title, version texts, thread) and, for programs, the command line and an immediate end.
//
// Every deliverable sees its own: the object is keyed by the module (shared library or program)
// the calling code lives in, so a library asking for App learns its own file and version record,
// not its host program's. Reach it with ZRV_APP(), which takes the address of code in the caller's
// own module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/AppInfo.h"
#include "platform/Declare.h"

namespace zrv::forms {

class App : public Object {
  ZRV_OBJECT(App)
 public:
  App() = default;
  explicit App(app::Module module) : module_(std::move(module)) {}

  // The one object of the module holding `codeAddress`.
  static Ref<App> of(const void* codeAddress);

  // The module's folder in Windows form, without trailing "\".
  std::string Path() const;
  // The module's file name without folder and extension.
  std::string EXEName() const;
  std::string Title() const;
  void setTitle(const std::string& value);
  std::string ProductName() const;
  std::string FileDescription() const;
  std::string LegalCopyright() const;
  int16_t Major() const;
  int16_t Minor() const;
  int16_t Revision() const;
  int32_t ThreadID() const;
  // The program's arguments as one text, without the program name (empty for a library, whose
  // host's command line is not its own).
  std::string Command() const;
  // Ends the program at once, without unloading forms or raising their events, with the exit code
  // given (0 by default).
  [[noreturn]] void End(int32_t exitCode = 0);

  const app::Module& module() const { return module_; }

 private:
  app::Identity identity() const;
  app::Module module_;
};

}  // namespace zrv::forms

// The application object of the module the calling code is compiled into.
#define ZRV_APP() ::zrv::forms::App::of(reinterpret_cast<const void*>(+[] {}))
