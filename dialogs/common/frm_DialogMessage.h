// The framework's message box "frm_DialogMessage": a title, an optional icon, a message text that
// may be long, and one to three buttons chosen by a button set as the platform's message box has
// them. It answers the code of the button chosen (enm_MessageSelect) in CONNECT.DIALOG.CHOICE.
//
// Parameters: CONNECT.DIALOG.TITLE, CONNECT.TEXT.TEXT, CONNECT.DIALOG.BUTTONS (the set; bits above
// the value 4 count for nothing), CONNECT.DIALOG.PARAMETER (an icon path) and CONNECT.DIALOG.ICON
// (an icon picture); nothing else of the block is read.
//
// Layout (twips): 5670 x 2145, fixed dialog border without box buttons, centred on the screen, keys
// seen by the form first; bar_Status at the bottom (120); the command sidebar ctl_Sidebar at the
// right (1455, none of its own buttons) holding but_Sel(0 ... 2) at 120 / 120, 540, 960, each 1275
// x 375; pan_Holder (120, 120, 3975 x 1755) holding img_Icon (120, 120) and lab_Description (900,
// 120, 2895 x 225, a markup label that grows with its wrapped text). The load lays the window out
// around the text: long texts justified and, above 1000 characters, in a smaller font; a ruled text
// ("--------") left-aligned in a fixed-width font; the window as high as text and buttons need.
//
// Choosing: a click on a button, the second character of a visible caption typed (upper-cased, the
// first such button in slot order), Enter and Escape on the default ("&Ja", "&OK", "&Yes") and
// cancel ("&Nein", "&Abbruch", "&No", "&Cancel") buttons, the last candidate of each winning. The
// choice unloads the form. Every load step skips its own failure; choosing does not.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Image;
}
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Pannel;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

// One button slot of the set: caption (empty hides the button), answer code, icon path.
struct MessageSlot {
  std::string caption;
  int32_t code = 0;
  std::string icon;
};
using MessageSlots = std::array<MessageSlot, 3>;

// The three slots of a button set, captions in the user's language.
MessageSlots hMessageSlots(int32_t pButtons);

class frm_DialogMessage : public DialogForm {
  ZRV_OBJECT(frm_DialogMessage)
 public:
  frm_DialogMessage();

  kavrin::ctl_StatusBar& bar_Status();
  kavrin::ctl_CmdBar& ctl_Sidebar();
  kavrin::ctl_Button& but_Sel(int16_t pIndex);
  kavrin::ctl_Pannel& pan_Holder();
  forms::Image& img_Icon();
  // The markup label, reached by its members.
  forms::Control& lab_Description();

  // The slots the last load built.
  const MessageSlots& slots() const { return slots_; }

  void Form_Load() override;
  void Form_Paint() override;
  void connectControl(forms::Control& pControl) override;
  // Headless and unanswered: the first button, as the platform's box answers then.
  void cancelUnanswered() override;

 private:
  void choose(int16_t pIndex);
  void keyPressed(int16_t& pKeyAscii);

  MessageSlots slots_;
  bool painted_ = false;
  ScopedConnection keys_;
};

}  // namespace zrv::gorvan
