// One icon with a tool tip in the desktop's notification area, and the mouse actions on it as
// events (MouseDown, MouseUp, DblClick, Click; Button 1 left, 2 right).
//
// Each object owns a hidden window of its own that holds the picture and receives the shell's
// notifications: the callback message (WM_MOUSEMOVE, 512) with the mouse message in lParam. The
// six mouse messages map to the events directly, whatever the screen's resolution.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/window/Shell.h"

namespace zrv::stavik {

class cls_Trayicon : public Object {
  ZRV_OBJECT(cls_Trayicon)
 public:
  cls_Trayicon();
  ~cls_Trayicon() override;

  // Shows the icon; identifiers from 1 are tried until the shell accepts one. After 200 refusals
  // (a picture that is no icon) raises 4000 "CREATE" "Given picture seems to be invalid!".
  void CREATE(const ObjectRef& pPicture, const std::string& pText);
  // While shown: replaces picture and text.
  void CHANGE(const ObjectRef& pPicture, const std::string& pText);
  std::string TEXT() const { return created_ ? text_ : std::string(); }
  void setTEXT(const std::string& pValue);
  ObjectRef PICTURE() const { return created_ ? picture_ : nullptr; }
  void setPICTURE(const ObjectRef& pValue);
  void REMOVE();

  Event<int16_t> MouseDown;
  Event<int16_t> MouseUp;
  Event<> DblClick;
  Event<> Click;

  // The hidden window that receives the notifications and the record last handed to the shell.
  int32_t holderWindow() const { return holder_; }
  const user::NOTIFYICONDATAA& notifyData() const { return data_; }

 private:
  void setTip(const std::string& text);
  void setIconFrom(const ObjectRef& picture);
  void onNotify(uint32_t mouseMessage);

  int32_t holder_ = 0;
  int32_t proc_ = 0;
  ObjectRef picture_;
  user::NOTIFYICONDATAA data_;
  bool created_ = false;
  std::string text_;
};

}  // namespace zrv::stavik
