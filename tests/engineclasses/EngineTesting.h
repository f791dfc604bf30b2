// What the engine-class tests share: the engine's raw colour at a pixel (read through the bridge,
// past the class's conversion), a form with picture boxes in pixels, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engineclasses/cls_GERes.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/PictureBox.h"

extern "C" char** environ;

namespace zrv::lomast::etest {

// The error number a call raises, 0 for none.
inline int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The message boxes a call shows, each answered with Enter: caption and prompt.
struct ShownBox {
  std::string caption;
  std::string prompt;
};
inline std::vector<ShownBox> shownBoxes(const std::function<void()>& act, int expected = 1) {
  static forms::TestDriver driver;
  std::vector<ShownBox> shown;
  for (int i = 0; i < expected; ++i)
    driver.whenModal(forms::kMessageBoxFormName, [&](forms::Form& box) {
      ObjectRef label = box.control<forms::Control>("lblPrompt").self();
      shown.push_back({box.Caption(), dispatch::get(label, "Caption").toString()});
      forms::SendKeys("{ENTER}");
    });
  act();
  return shown;
}

// The engine colour (0xAARRGGBB) the engine holds at a pixel.
inline uint32_t engineColour(cls_GERes& res, int32_t x, int32_t y) {
  return static_cast<uint32_t>(mdl_Vessik::GE_Resource_Point(res.ID, x, y));
}

// A loaded form in pixels with picture boxes of the given sizes: pic0, pic1 ...
inline Ref<forms::Form> pictureForm(std::initializer_list<std::pair<int, int>> sizes, bool autoRedraw = true) {
  std::string design = "ZRVFORM 1\nBegin Form frmPictures\n  ScaleMode = 3\n  Width = 12000\n  Height = 9000\n";
  int i = 0;
  for (auto [w, h] : sizes) {
    design += "  Begin PictureBox pic" + std::to_string(i++) + "\n    BorderStyle = 0\n    ScaleMode = 3\n";
    if (autoRedraw) design += "    AutoRedraw = True\n";
    design += "    Width = " + std::to_string(w) + "\n    Height = " + std::to_string(h) + "\n  End\n";
  }
  design += "End\n";
  auto form = make<forms::Form>(std::string_view(design));
  form->loadForm();
  return form;
}

inline forms::PictureBox& box(forms::Form& form, int i) {
  return form.control<forms::PictureBox>("pic" + std::to_string(i));
}

// A scratch folder of the test, removed with it; Windows paths of files in it.
class Scratch {
 public:
  Scratch() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zrv-engineclasses-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
};

// Writes an image as a PNG into the test pictures' folder (beside the test program's run folder)
// for a person to look at; answers the path.
inline std::string writePicture(cls_GERes& res, const std::string& name) {
  std::filesystem::path dir = std::filesystem::current_path() / "pictures" / "engineclasses";
  std::filesystem::create_directories(dir);
  auto out = draw::Surface::create(res.x(), res.y());
  for (int32_t y = 0; y < res.y(); ++y)
    for (int32_t x = 0; x < res.x(); ++x) out->row(y)[x] = engineColour(res, x, y) | 0xFF000000u;
  const std::string path = (dir / (name + ".png")).string();
  draw::writePng(*out, path);
  return path;
}

// python3's http.server over a folder on loopback, on a port of its choice (its first line).
class LocalHttpServer {
 public:
  explicit LocalHttpServer(const std::string& folder) {
    static const char* kScript =
        "import functools, http.server, sys\n"
        "class Handler(http.server.SimpleHTTPRequestHandler):\n"
        "    def log_message(self, *args): pass\n"
        "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))\n"
        "server.daemon_threads = True\n"
        "print(server.server_address[1], flush=True)\n"
        "server.serve_forever()\n";
    const char* argv[] = {"/usr/bin/python3", "-c", kScript, folder.c_str(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid_, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      ::close(fds[0]);
      return;
    }
    std::string line;
    for (int i = 0; i < 300 && line.find('\n') == std::string::npos; ++i) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    port_ = std::atoi(line.c_str());
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;
  ~LocalHttpServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace zrv::lomast::etest
