/*
 * Keeps one App object per module file and answers its questions from the platform's module and
 * identity records. App::of finds the module from a code address and makes the object on first
 * demand. Title, product and version members ask app::identity by module name at each call, so
 * nothing of it is cached here. Command reads the process's own argument list, and End leaves the
 * process directly.
 */
#include "platform/forms/App.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/CommandLine.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::forms {

ZRV_CLASS(App, "ZRV_Forms", ClassKind::NotCreatable, "{6B2D1E40-3C8A-4F1B-9E27-5A0C4D8E1F31}") {
  c.get("Path", &App::Path);
  c.get("EXEName", &App::EXEName);
  c.prop("Title", &App::Title, &App::setTitle);
  c.get("ProductName", &App::ProductName);
  c.get("FileDescription", &App::FileDescription);
  c.get("LegalCopyright", &App::LegalCopyright);
  c.get("Major", &App::Major);
  c.get("Minor", &App::Minor);
  c.get("Revision", &App::Revision);
  c.get("ThreadID", &App::ThreadID);
  c.get("Command", &App::Command);
  c.method("End", &App::End, {opt("exitCode", int32_t{0})});
}

namespace {

std::mutex gAppMutex;
std::map<std::string, Ref<App>> gApps;  // by host file; guarded by gAppMutex

// Compares resolved paths, so it relies on hostFile having the same canonical form. If the lookup
// fails the module counts as a library and Command gives "".
bool isProgram(const app::Module& m) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  return !ec && exe.string() == m.hostFile;
}

}  // namespace

Ref<App> App::of(const void* codeAddress) {
  app::Module m = app::moduleOf(codeAddress);
  std::lock_guard lock(gAppMutex);
  // The key is used before m is moved from. Entries are not removed, so later calls for the same
  // file get the same object.
  Ref<App>& slot = gApps[m.hostFile];
  if (!slot) slot = std::make_shared<App>(std::move(m));
  return slot;
}

app::Identity App::identity() const { return app::identity(module_.name); }

std::string App::Path() const {
  std::string p = path::toWindows(module_.hostFolder);
  // "C:\Tools\" loses its last character; "C:\" has just 3 and is left alone.
  if (p.size() > 3 && p.back() == '\\') p.pop_back();  // "C:\" keeps its separator
  return p;
}

std::string App::EXEName() const { return fromUtf8(module_.name); }
std::string App::Title() const { return identity().title; }
void App::setTitle(const std::string& value) { app::setTitle(module_.name, value); }
std::string App::ProductName() const { return identity().productName; }
std::string App::FileDescription() const { return identity().fileDescription; }
std::string App::LegalCopyright() const { return identity().legalCopyright; }
int16_t App::Major() const { return static_cast<int16_t>(identity().version.major); }
int16_t App::Minor() const { return static_cast<int16_t>(identity().version.minor); }
int16_t App::Revision() const { return static_cast<int16_t>(identity().version.revision); }
int32_t App::ThreadID() const { return static_cast<int32_t>(app::threadId()); }

std::string App::Command() const {
  if (!isProgram(module_)) return std::string();
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  size_t start = raw.find('\0');  // skip the program name
  // The arguments are separated and ended by NUL. "prog", "a", "b c" yields "a" and "b c", each
  // quoted as needed and joined by a space; the final NUL ends the loop. An empty argument still
  // passes through quote.
  while (start != std::string::npos && start + 1 < raw.size()) {
    size_t end = raw.find('\0', start + 1);
    if (end == std::string::npos) end = raw.size();
    if (!out.empty()) out += ' ';
    out += cmdline::quote(fromUtf8(std::string_view(raw).substr(start + 1, end - start - 1)));
    start = end;
  }
  return out;
}

void App::End(int32_t exitCode) {
  std::fflush(nullptr);  // what the program printed still reaches its reader
  // Runs no destructors or exit handlers, which is why the C streams are flushed first.
  std::_Exit(exitCode);
}

}  // namespace zrv::forms
