// The hypertext viewer ("ZRV_Kavrin.ctl_Hypertext"): the pages of the help engine (cls_Hypertext)
// in a scrolling box. The control owns one engine, which draws the current page into the inner
// picture box cContent and makes that box as high as the page; the box sits in cHolder at (5, 5)
// and, when the page is taller than the holder, moves up and down with the flat scroll bar cScroll
// at the holder's right edge (the frame cSep stands between them while the bar shows).
//
// The pages come from one of three sources (SOURCE): the hypertext source text itself (0), a
// hypertext file, source or compiled, loaded with the engine's LOAD (1), or the name of a text
// resource of the resource library (2). Setting Data loads it by the current source; a file is
// loaded only when its name differs from the last file loaded successfully (a load by another
// source replaces the file's pages, so the name then counts as loaded no more), and a load that
// fails raises ERROR with the engine's message and the file name, so setting the same name again
// retries.
//
// Link commands that start with "NAV." (any case, blanks trimmed) are the control's own: it runs
// them in the engine and shows the page reached from its top. Every other link command is raised
// as EXECUTE. The engine's other events pass on unchanged; a link's description also becomes the
// tool tip of the page box. The right mouse button on the page opens the resource form's hypertext
// menu (back, next, index, history).
//
// Scroll bars count in 16 bits. A page whose overflow (the part below the holder) exceeds that
// range is scrolled in steps of a whole number of pixels, so the bar still reaches the page's
// bottom; the thumb at its maximum always puts the page's bottom 5 pixels above the holder's.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/text/cls_Hypertext.h"
#include "controls/chrome/ChromeFrame.h"
#include "platform/forms/CommonControls2.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::kavrin {

enum enm_HyperSource : int32_t {
  ID_HyperSource_Direct = 0,
  ID_HyperSource_File = 1,
  ID_HyperSource_Resource = 2,
};

class ctl_Hypertext : public ChromeControl {
  ZRV_OBJECT(ctl_Hypertext)
 public:
  ctl_Hypertext();

  void FULLSELECT(int32_t pSource, const std::string& pData, const std::string& pPage);
  std::string PAGE() const { return page_; }
  void letPAGE(const std::string& pValue);
  std::string Data() const { return data_; }
  void letData(const std::string& pValue);
  int32_t SOURCE() const { return source_; }
  void letSOURCE(int32_t pValue);
  void EXECUTE(const std::string& pCommand);
  bool IS_LAST() const;
  bool IS_FIRST() const;
  bool NOUPDATE() const;
  void letNOUPDATE(bool pValue);
  Ref<stavik::cls_Hypertext> HYPERTEXT() const { return engine_; }

  Event<std::string, std::string> ERROR;
  Event<std::string> ExecuteEvent;  // "EXECUTE" in the table: a link command that is not "NAV."
  Event<std::string> DESCRIPTION;
  Event<std::string> JUMP;
  Event<> DONE;

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Terminate() override;

  // ---- the parts, for tests and the windows that place the viewer (nullptr before the window) ---
  forms::PictureBox* cHolder() const { return holder_.get(); }
  forms::PictureBox* cContent() const { return content_.get(); }
  forms::FlatScrollBar* cScroll() const { return scroll_.get(); }
  forms::Frame* cSep() const { return sep_.get(); }
  // The file the last successful load through SOURCE 1 read ("" before any).
  const std::string& loadedFile() const { return loaded_; }
  // Pixels per scroll-bar unit: 1 unless the page's overflow exceeds the bar's range.
  int32_t scrollUnit() const { return unit_; }

 protected:
  void windowCreated() override;

 private:
  void makeParts();
  void layout();
  void placeContent();
  void showFromTop(const std::string& command);
  void linkCommand(const std::string& command);
  void contentMouseDown(int16_t button);
  void load();

  Ref<stavik::cls_Hypertext> engine_;
  std::vector<ScopedConnection> engineEvents_;
  std::vector<ScopedConnection> partEvents_;
  Ref<forms::PictureBox> holder_;
  Ref<forms::PictureBox> content_;
  Ref<forms::FlatScrollBar> scroll_;
  Ref<forms::Frame> sep_;
  int32_t source_ = ID_HyperSource_Direct;
  std::string data_;
  std::string page_;
  std::string loaded_;
  int32_t unit_ = 1;
  int32_t overflow_ = 0;
  bool busy_ = false;
};

}  // namespace zrv::kavrin
