// The panel's two property pages. Both read the first selected control and write every selected
// control, by member name only, so they serve any control with members of these names; each
// member is read and written under its own guard.
//
// pag_Pannel ("Aussehen"): border switches, style and fill, the back picture and the icon (a file
// or a library path each), the icon's factor, position and cache switch. A file chosen with a file
// button stays in the page until the selection changes; choosing an icon file empties the icon
// path, so the loaded icon survives the apply. The position list holds the title bar's two sides
// and the panel's top, bottom and middle; a stored position the list lacks leaves it without a
// selection, and an apply then keeps the control's position.
//
// pag_Pannel2 ("Text && Spezial"): the caption, its outline and alignment, RamSensitive,
// AllRefresh and the script.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/forms/PropertyPage.h"

namespace zrv::kavrin {

// What the two pages share: placing their inputs, and the changed mark on every edit.
class PannelPageBase : public forms::PropertyPage {
 public:
  forms::Control& input(const std::string& name);

 protected:
  forms::Control& place(const char* progId, const char* name, float left, float top, float width, float height);
  void label(const char* name, const char* caption, float left, float top, bool bold = false);
  forms::Control& check(const char* name, const char* caption, float left, float top);
  forms::Control& combo(const char* name, const char* caption, float left, float top, float width, bool listOnly);
  forms::Control& glyphButton(const char* name, const char* glyph, float left, float top, float width, float height,
                              const char* tip);
  // The page's back frame with the header, made on first use; every input goes inside it.
  forms::Control& back();
  std::string textOf(const char* box);
  void setTextOf(const char* box, const std::string& text);
  // Ticked for a True member.
  void showSwitch(const ObjectRef& control, const char* member, const char* box);
  bool ticked(const char* box);

  std::vector<std::pair<std::string, forms::Control*>> inputs_;
  std::vector<ScopedConnection> own_;
  bool reading_ = false;
  forms::Control* back_ = nullptr;
};

// Where the rows of an appearance page lie: the panel's page has a "pressed" switch under the
// border switches, which moves the rows below it down.
struct PicturePageLayout {
  bool pressed;       // the "Gedrueckt" switch, read from and written to BorderPressed
  float styleTop;     // the border style list
  float fillTop;      // the border fill list
  float patternTop;   // the "Muster:" heading
  float backPicTop;   // the back picture's file row
  float backBoxTop;   // the back picture's library row
  float iconPicLeft;  // the icon's file row label
};

// The appearance page ("Aussehen") that the panel and the button share: border switches, style and
// fill, the back picture and the icon (a file or a library path each), the icon's factor, position
// and cache switch.
class PicturePageBase : public PannelPageBase {
 public:
  explicit PicturePageBase(const PicturePageLayout& layout);
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  void PropertyPage_EditProperty(const std::string& PropertyName) override;

  void iconFileClicked();
  void backFileClicked();
  void iconLibraryClicked();
  void backLibraryClicked();

  const std::string& iconFile() const { return vIconFile_; }
  const std::string& backFile() const { return vBackFile_; }

 private:
  PicturePageLayout layout_;
  std::string vBackFile_;
  std::string vIconFile_;
};

class pag_Pannel : public PicturePageBase {
  ZRV_OBJECT(pag_Pannel)
 public:
  pag_Pannel();
};

class pag_Pannel2 : public PannelPageBase {
  ZRV_OBJECT(pag_Pannel2)
 public:
  pag_Pannel2();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
};

// The number a text starts with once every "," is a ".", read as far as it is a number
// ("0,5" and "0.5" give 0.5; "x" gives 0).
double pageNumber(const std::string& pText);

}  // namespace zrv::kavrin
