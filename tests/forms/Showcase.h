// The sample form of tests/forms/fixtures/Showcase.zfrm (every intrinsic control and a menu) as
// program code would hold it: the description read from its file, lists filled and pictures drawn
// in Load, and every event the tests look at written to a log. Shared by the end-to-end test and
// the screenshot test.
#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::forms {

inline std::string showcaseDesign() {
  std::ifstream in(std::string(ZRV_FORMS_FIXTURES) + "/Showcase.zfrm", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A small dialog the sample form opens modally from its More button; its own More opens another.
class frmAbout : public Form {
  ZRV_OBJECT(frmAbout)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmAbout
  Caption = "About"
  Width = 3600
  Height = 1800
  Begin Label lblText
    Caption = "A sample of every control."
    Left = 120
    Top = 120
    Width = 3000
    Height = 255
  End
  Begin CommandButton cmdClose
    Caption = "Close"
    Cancel = True
    Left = 120
    Top = 600
    Width = 1200
    Height = 375
  End
End
)";
  // Keeps a reference to the caller's log, so the log must outlive the dialog; its entries then
  // fall in order among those of the form that opened it.
  explicit frmAbout(std::vector<std::string>& log) : Form(std::string_view(kDesign)), log_(log) {}
  void connectControl(Control& c) override {
    if (c.Name() == "cmdClose") handle(c.Click, [this] { unloadForm(vbFormCode); });
  }
  void Form_Unload(int16_t&) override { log_.push_back("About:Unload"); }

 private:
  std::vector<std::string>& log_;
};

class frmShowcase : public Form {
  ZRV_OBJECT(frmShowcase)
 public:
  // The string read from the file lives only until the base constructor returns, so the view
  // passed here must not be used later.
  frmShowcase() : Form(std::string_view(showcaseDesign())) {}

  std::vector<std::string> log;
  bool refuseClose = false;
  int ticks = 0;
  int stopAfterTicks = 0;  // the timer unloads the form after so many ticks (0: never)
  // Holds the dialog beyond the click handler that makes it, so it can be reached from outside
  // while it is open.
  Ref<frmAbout> about;

  void Form_Load() override {
    // Variant::missing() stands for an optional argument left out, here the position of the new
    // item.
    for (const char* colour : {"Red", "Green", "Blue"}) control<ComboBox>("cboColour").AddItem(colour, Variant::missing());
    for (const char* item : {"Apple", "Banana", "Cherry", "Date"}) control<ListBox>("lstItems").AddItem(item, Variant::missing());
    // Items count from 0, so this puts 300 on Cherry.
    control<ListBox>("lstItems").setItemData(2, 300);
    control<FileListBox>("filFiles").setPath("Q:\\");
    control<DirListBox>("dirFolders").setPath("Q:\\");
    control<HScrollBar>("hsbLevel").setValue(3);
    control<VScrollBar>("vsbLevel").setValue(7);

    PictureBox& canvas = control<PictureBox>("picCanvas");
    canvas.Line(100, 100, 1300, 800, Variant(int32_t{0x0000C000}), "B", 0);
    canvas.Circle(700, 450, 300, Variant(int32_t{0x00FF0000}), Variant::missing(), Variant::missing(), Variant::missing(), 0);
    // Print writes at the current position, so it is set first, just inside the corner of the box
    // at 100, 100.
    canvas.letCurrentX(150);
    canvas.letCurrentY(150);
    std::vector<Variant> text{Variant("canvas")};
    canvas.Print(text);

    draw::Image tiles;
    tiles.width = 16;
    tiles.height = 16;
    // Pixels are appended row by row, so y must be the outer loop. Squares are 4 pixels wide: at x
    // = 4, y = 0 the sum is 1 and the first colour is taken, while at x = 4, y = 4 it is 2 and
    // gives the second.
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) tiles.pixels.push_back(((x / 4 + y / 4) % 2) != 0 ? 0xFF3060C0u : 0xFFF0C040u);
    control<forms::Image>("imgLogo").setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(tiles)));
  }

  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    log.push_back("QueryUnload" + std::to_string(mode));
    if (refuseClose) cancel = 1;
  }
  void Form_Unload(int16_t&) override { log.push_back("Unload"); }

  void connectControl(Control& c) override {
    // A control outside an array has a negative index and is logged by its bare name; an array
    // element gets its index in brackets.
    const std::string name = c.Name() + (c.Index() >= 0 ? "(" + std::to_string(c.Index()) + ")" : "");
    // Timers are only counted and never logged, so the log does not depend on how many ticks pass
    // during a test.
    if (auto* t = dynamic_cast<Timer*>(&c)) {
      handle(t->Tick, [this] {
        ++ticks;
        // Tests for equality, so further ticks after the chosen one do not ask for another unload.
        if (stopAfterTicks > 0 && ticks == stopAfterTicks) unloadForm(vbFormCode);
      });
      return;
    }
    // The name is captured by copy because the local string is gone by the time a click arrives.
    handle(c.Click, [this, name] {
      // Logged before the actions below, so the click stands ahead of the unload entries it
      // causes.
      log.push_back(name + ":Click");
      if (name == "cmdCancel") unloadForm(vbFormCode);
      if (name == "cmdMore") {
        about = make<frmAbout>(log);
        // A modal show returns only once the dialog has closed, so About:Unload is logged before
        // the line that follows.
        about->show(true);
        log.push_back("About returned");
      }
      if (name == "mnuViewStatus") {
        Menu& status = control<Menu>("mnuViewStatus");
        status.setChecked(!status.Checked());
      }
      if (name == "mnuContextCaseUpper") {
        TextBox& t = control<TextBox>("txtName");
        std::string s = t.Text();
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 0x7F become where char is signed.
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        t.setText(s);
      }
      if (name == "mnuContextClear") control<TextBox>("txtName").setText("");
    });
    if (name == "txtName") handle(c.Change, [this] { log.push_back("txtName:Change"); });
  }
};

}  // namespace zrv::forms
