// The version viewer's one window: the installed core's version, folder and build, the list of the
// framework's module files (the system folder's "ZRV*.*" and every file of the core folder) with
// their version, size in kilobytes and date, a link that starts the core's update and one that
// opens the maker's web site (a setting; only an http or https address is opened).
//
// Everything is filled once as the window loads; OK, closing the window and an accepted update end
// the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"

namespace zrv::sorvek {

inline constexpr const char* kSettingsKey = "Software\\Talvor\\Core\\Tools\\ZRV_Sorvek\\";
inline constexpr const char* kDefaultWebAddress = "https://www.talvor.de/go/core";

// Whether an address is one the window opens with the shell: http or https only.
bool openableAddress(const std::string& address);
// A module's version column: one blank, then its version ("0.0.0" without a version record).
std::string versionColumn(const std::string& versionText);

class frm_Main : public forms::Form {
  ZRV_OBJECT(frm_Main)
 public:
  frm_Main();

  forms::TextBox& txt_Version() { return control<forms::TextBox>("txt_Version"); }
  forms::TextBox& txt_Root() { return control<forms::TextBox>("txt_Root"); }
  forms::TextBox& txt_BuildID() { return control<forms::TextBox>("txt_BuildID"); }
  forms::ListView& lst_Modules() { return control<forms::ListView>("lst_Modules"); }
  forms::Label& but_WWW() { return control<forms::Label>("but_WWW"); }
  forms::Label& but_Update() { return control<forms::Label>("but_Update"); }

  // The maker's web address (machine setting "WebAddress" under kSettingsKey).
  std::string vWebAddress;

  // What ends the program. Tests record it instead.
  std::function<void(int)> onEnd;
  // Opens an address with the shell (the platform's by default; tests record it).
  std::function<void(const std::string&)> onOpen;

  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void connectControl(forms::Control& control) override;

 private:
  void command(const std::string& script);
  void update();
  void openWebSite();
  void end(int code);

  bool ended_ = false;
};

}  // namespace zrv::sorvek
