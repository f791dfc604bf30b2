// The two small network dialogs the file and folder dialogs open from their tool menus; their
// openers make them directly (they are not the factory's).
//
// frm_DialogNetworkAdd ("Netzwerklaufwerk verbinden") connects a free drive letter (C to Z, those
// the drive table does not hold) to a network path through the file tool's CONNECT, with an empty
// login. On this platform CONNECT maps the letter to a folder that already reaches the share and
// never mounts anything, so a share that no folder reaches fails with the dialog's message. Its
// openers share one instance per thread (shared()), shown again and again: each showing loads it
// afresh, and DRIVE and UNC keep the last successful connection.
//
// frm_DialogNetworkBrowse ("Netzwerk durchsuchen") shows workgroups, their computers and the
// computers' shares as a tree read one level per expansion (a "DUMMY" child until then); shares
// whose name ends in "$" follow the others and are drawn light grey. SELECTMODE says what OK
// accepts: 0 a share ("\\HOST\share\"), 1 a computer ("\\HOST"), 2 a workgroup ("NAME:").
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class ComboBox;
class Node;
class TextBox;
class TreeView;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Option;
}

namespace zrv::gorvan {

class frm_DialogNetworkAdd : public DialogForm {
  ZRV_OBJECT(frm_DialogNetworkAdd)
 public:
  frm_DialogNetworkAdd();
  // The form description the window is made from.
  static const char* description();
  // The calling thread's one instance (not loaded).
  static Ref<frm_DialogNetworkAdd> shared();
  // Shows the thread's instance modally: the connected drive ("Z:\"), or "" when aborted.
  static std::string hConnectDrive();

  std::string DRIVE;
  std::string UNC;
  bool OK = false;

  forms::ComboBox& cmb_Drive();
  forms::TextBox& txt_Path();
  kavrin::ctl_Option& opt_Restore();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  // A command of the side bar or the link (compared in upper case); others are ignored.
  void command(const std::string& pCommand);

 private:
  void hConnect();
  void hBrowse();
};

class frm_DialogNetworkBrowse : public DialogForm {
  ZRV_OBJECT(frm_DialogNetworkBrowse)
 public:
  frm_DialogNetworkBrowse();
  static const char* description();

  int32_t SELECTMODE = 0;
  std::string UNC;
  bool OK = false;

  forms::TreeView& tre_Network();

  // What SELECTMODE asks for ("eine Netzwerkfreigabe", ...); "" for an unknown mode.
  static std::string hModeName(int32_t pMode);
  // The share's text: the remark and the name in parentheses, or the name alone.
  static std::string hShareText(const std::string& pName, const std::string& pRemark);

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  void command(const std::string& pCommand);
  // Reads a workgroup's computers or a computer's shares on the node's first expansion.
  void hExpandNode(const Ref<forms::Node>& pNode);

 private:
  void hCheckSelection();
};

}  // namespace zrv::gorvan
