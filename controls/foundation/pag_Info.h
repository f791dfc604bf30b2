// The last property page of every control of the library: the library's name and version, and
// the maker's web page as a link (opened by the desktop). The link's target is a build setting
// (ZRV_KAVRIN_INFO_URL); a build without one hides the link. The page stores nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/PropertyPage.h"

namespace zrv::kavrin {

class pag_Info : public forms::PropertyPage {
  ZRV_OBJECT(pag_Info)
 public:
  pag_Info();
  void PropertyPage_Initialize() override;

  // The link's target, "" when the build has none. setLinkTarget names another for the process
  // (tests point it at a page of their own); pages built afterwards show it.
  static std::string linkTarget();
  static void setLinkTarget(std::string pTarget);
  // Opens the link's target (the link label's click).
  void openLink();

  forms::Control* link() const { return link_; }

 private:
  forms::Control* link_ = nullptr;
  std::vector<ScopedConnection> own_;
};

}  // namespace zrv::kavrin
