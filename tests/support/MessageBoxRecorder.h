// Records the window layer's message boxes instead of showing them, each answered OK, for the length
// of a scope.
#pragma once

#include <string>
#include <vector>

#include "platform/window/MessageBox.h"

namespace zrv::test {

struct ShownMessageBox {
  std::string text;
  std::string caption;
  unsigned type = 0;
};

class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    user::setMessageBoxPresenter([this](const std::string& text, const std::string& caption, gdi::UINT type) {
      boxes.push_back({text, caption, static_cast<unsigned>(type)});
      return user::IDOK;
    });
  }
  ~MessageBoxRecorder() { user::setMessageBoxPresenter(nullptr); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // The texts shown since the last call, oldest first; forgets them.
  std::vector<std::string> take() {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(b.text);
    boxes.clear();
    return texts;
  }

  std::vector<ShownMessageBox> boxes;
};

}  // namespace zrv::test
