/*
 * Shows hypertext pages in a scrolling box: the engine holds and draws the pages, while this code
 * feeds it, places its page box and routes its events. A new source, data string or page is stored
 * and handed to the engine, and layout then has the engine redraw and sets up the scroll bar from
 * the height the page box came out with. Engine and stored values exist from construction but the
 * visible parts only from windowCreated, so layout does nothing until then. Commands of clicked
 * links come back through linkCommand, which runs them in the engine or raises them to the owner.
 */
#include "controls/text/ctl_Hypertext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
constexpr float kScrollWidth = 16;
// The largest overflow the bar counts in single pixels (its minimum is -32768, its value 16 bits).
constexpr int32_t kScrollRange = std::numeric_limits<int16_t>::max();

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The cast gives null for a constituent of another type, and makeParts uses the result at once, so
// T has to match the type name passed to addConstituent.
template <class T>
Ref<T> viewerPart(forms::Control& c) {
  return std::dynamic_pointer_cast<T>(c.selfAs<forms::Control>());
}

}  // namespace

ZRV_CLASS(ctl_Hypertext, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_Hypertext;
  forms::declareUserControlMembers(c);
  c.method("FULLSELECT", &C::FULLSELECT, {"pSource", "pData", "pPage"});
  c.get("CTRLID", forms::asMember<C>(&ControlContract::CTRLID));
  c.prop("PAGE", &C::PAGE, &C::letPAGE);
  c.prop("Data", &C::Data, &C::letData);
  c.prop("SOURCE", &C::SOURCE, &C::letSOURCE);
  c.get("ctrlType", forms::asMember<C>(&ControlContract::ctrlType));
  c.method("EXECUTE", &C::EXECUTE, {"pCommand"});
  c.method("IS_LAST", &C::IS_LAST);
  c.method("IS_FIRST", &C::IS_FIRST);
  c.prop("NOUPDATE", &C::NOUPDATE, &C::letNOUPDATE);
  c.get("HYPERTEXT", &C::HYPERTEXT);
  c.event("ERROR", &C::ERROR, {"pError", "pContent"});
  // The name EXECUTE is registered twice, as method and as event; in C++ the event needs a member
  // name of its own, since a class cannot have a function and a data member of the same name.
  c.event("EXECUTE", &C::ExecuteEvent, {"pCommand"});
  c.event("DESCRIPTION", &C::DESCRIPTION, {"pDescription"});
  c.event("JUMP", &C::JUMP, {"pPage"});
  c.event("DONE", &C::DONE);
}

ctl_Hypertext::ctl_Hypertext() : ChromeControl("ctl_Hypertext"), engine_(make<stavik::cls_Hypertext>()) {}

void ctl_Hypertext::UserControl_Initialize() {
  // These handlers capture this, and HYPERTEXT hands the engine to callers who may keep it longer
  // than the control lives, so the connections are held in engineEvents_ and dropped in
  // UserControl_Terminate.
  engineEvents_.emplace_back(engine_->ERROR.connect(
      [this](const std::string& pError, const std::string& pContext) { ERROR.raise(pError, pContext); }));
  engineEvents_.emplace_back(engine_->ExecuteEvent.connect([this](const std::string& c) { linkCommand(c); }));
  engineEvents_.emplace_back(engine_->DESCRIPTION.connect([this](const std::string& d) {
    // The engine works before the window exists, so the page box can still be missing here.
    if (content_) content_->setToolTipText(d);
    DESCRIPTION.raise(d);
  }));
  engineEvents_.emplace_back(engine_->JUMP.connect([this](const std::string& p) { JUMP.raise(p); }));
  engineEvents_.emplace_back(engine_->DONE.connect([this] { DONE.raise(); }));
  chromeStep([&] { setScaleMode(3); });
}

// The parts need the control's window as their parent, so they are made once it exists; what the
// design loaded before is shown then.
void ctl_Hypertext::windowCreated() {
  ChromeControl::windowCreated();
  // A repeated call keeps the parts already made; making them again would connect their events a
  // second time.
  if (holder_) return;
  chromeStep([&] { makeParts(); });
  layout();
}

void ctl_Hypertext::makeParts() {
  holder_ = viewerPart<forms::PictureBox>(addConstituent("PictureBox", "cHolder"));
  holder_->setBorderStyle(0);
  holder_->setScaleMode(3);
  holder_->setBackColor(kWindowBackground);
  holder_->setTabStop(false);
  sep_ = viewerPart<forms::Frame>(addConstituent("Frame", "cSep"));
  sep_->setContainer(holder_);
  sep_->setCaption("Frame1");
  sep_->setVisible(false);
  scroll_ = viewerPart<forms::FlatScrollBar>(addConstituent("FlatScrollBar", "cScroll"));
  scroll_->setContainer(holder_);
  scroll_->setOrientation(0);
  // The width given here lasts: layout reads it back from the bar and changes only position and
  // height.
  scroll_->Move(0, Variant(0.0), Variant(static_cast<double>(kScrollWidth)), Variant(100.0));
  scroll_->setVisible(false);
  scroll_->setEnabled(false);
  content_ = viewerPart<forms::PictureBox>(addConstituent("PictureBox", "cContent"));
  content_->setContainer(holder_);
  content_->setBorderStyle(0);
  content_->setScaleMode(3);
  content_->letAutoRedraw(true);
  content_->setBackColor(kWindowBackground);
  content_->setTabStop(false);
  content_->Move(5, Variant(5.0), Variant(20.0), Variant(20.0));
  // Scroll comes while the thumb is dragged and Change when the value has settled, so the page
  // follows in both cases.
  partEvents_.emplace_back(scroll_->Change.connect([this] { placeContent(); }));
  partEvents_.emplace_back(scroll_->Scroll.connect([this] { placeContent(); }));
  partEvents_.emplace_back(content_->MouseDown.connect(
      [this](int16_t button, int16_t, float, float) { contentMouseDown(button); }));
  // Comes last because the engine draws into this box, which by now has its container, scale mode
  // and persistent image.
  engine_->setDEVICE(content_);
}

void ctl_Hypertext::UserControl_InitProperties() {
  chromeStep([&] { setBackColor(0); });
  source_ = ID_HyperSource_Direct;
  chromeStep([&] { engine_->CLEAR(); });
}

void ctl_Hypertext::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Holds back the engine's updates while the stored values arrive one by one; the flag is cleared
  // again after the last.
  chromeStep([&] { engine_->NOUPDATE = true; });
  // Has to be read before Data, because letData loads at once by the current source_.
  chromeStep([&] { source_ = PropBag.ReadProperty("Source", 0).toLong(); });
  chromeStep([&] { letData(PropBag.ReadProperty("Data", "").toString()); });
  chromeStep([&] {
    page_ = PropBag.ReadProperty("Page", "").toString();
    engine_->letPAGE(page_);
  });
  chromeStep([&] { engine_->NOUPDATE = false; });
}

void ctl_Hypertext::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("Data", data_);
  PropBag.WriteProperty("Source", source_);
  PropBag.WriteProperty("Page", page_);
}

void ctl_Hypertext::UserControl_Resize() { layout(); }

void ctl_Hypertext::UserControl_Terminate() {
  partEvents_.clear();
  engineEvents_.clear();
}

// Source and page are stored first, since letData triggers the load and load reads both source_
// and, for a file, page_.
void ctl_Hypertext::FULLSELECT(int32_t pSource, const std::string& pData, const std::string& pPage) {
  source_ = pSource;
  page_ = pPage;
  letData(pData);
}

void ctl_Hypertext::letPAGE(const std::string& pValue) {
  page_ = pValue;
  chromeStep([&] { engine_->letPAGE(page_); });
  layout();
}

void ctl_Hypertext::letData(const std::string& pValue) {
  data_ = pValue;
  load();
}

void ctl_Hypertext::letSOURCE(int32_t pValue) {
  source_ = pValue;
  layout();
  // The unchanged data string is loaded again because it now means something else, for example a
  // file name instead of the text itself.
  letData(data_);
}

void ctl_Hypertext::load() {
  switch (source_) {
    case ID_HyperSource_Direct:
      // Empty text leaves the pages shown so far and the remembered file name as they are.
      if (data_.empty()) return;
      // The file's pages go with CLEAR: the same name through SOURCE 1 loads it again.
      loaded_.clear();
      chromeStep([&] { engine_->CLEAR(); });
      chromeStep([&] { engine_->INCLUDE(data_); });
      layout();
      return;
    case ID_HyperSource_File: {
      // Also covers the start, when both strings are empty and there is nothing to load.
      if (data_ == loaded_) return;
      // A failed load is reported and not remembered, so the same name tries again.
      bool loadedNow = false;
      try {
        engine_->LOAD(data_, std::string());
        loadedNow = true;
      } catch (const Error& e) {
        ERROR.raise(e.description(), data_);
      } catch (const std::exception& e) {
        ERROR.raise(e.what(), data_);
      }
      if (loadedNow) loaded_ = data_;
      // Runs after a failed load too, so the engine is given the stored page in either case.
      chromeStep([&] { engine_->letPAGE(page_); });
      layout();
      return;
    }
    case ID_HyperSource_Resource: {
      loaded_.clear();
      // Clearing before the lookup means that a name which yields no text leaves an empty viewer
      // rather than the pages of the previous resource.
      chromeStep([&] { engine_->CLEAR(); });
      std::string text;
      chromeStep([&] {
        const Variant v = mdl_GlobalExtern::hResource()->ITEM(data_, stavik::ID_ResourceFlag_NoError, true, true);
        if (!v.isObject() && !v.isEmpty()) text = v.toString();
      });
      chromeStep([&] { engine_->INCLUDE(text); });
      layout();
      return;
    }
    default:
      return;
  }
}

void ctl_Hypertext::layout() {
  // The flag makes a nested call return at once if moving a part or redrawing leads back here.
  // Before the parts exist the call has no effect, and windowCreated lays out once they do.
  if (busy_ || !holder_ || !content_ || !scroll_ || !sep_) return;
  busy_ = true;
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] { holder_->Move(0, Variant(0.0), Variant(ScaleWidth()), Variant(ScaleHeight())); });
  chromeStep([&] {
    scroll_->Move(static_cast<float>(holder_->ScaleWidth() - scroll_->Width()), Variant(0.0),
                  Variant(static_cast<double>(scroll_->Width())), Variant(holder_->ScaleHeight()));
  });
  chromeStep([&] {
    // The frame starts 20 pixels above the holder and ends 10 below it, so its caption and its
    // horizontal edges are clipped and only the upright line shows.
    sep_->Move(scroll_->Left() - 2, Variant(-20.0), Variant(10.0), Variant(holder_->Height() + 30.0));
  });
  int32_t oldMax = 0, oldValue = 0;
  // Read before the range changes, because the new value is scaled from the old position.
  chromeStep([&] {
    oldMax = scroll_->Max();
    oldValue = scroll_->Value();
  });
  chromeStep([&] {
    // The width leaves 5 pixels on each side of the page, and the height of 20 is provisional
    // until the engine redraws. Top is kept, so the page does not jump to its start on each
    // layout.
    content_->Move(5, Variant(static_cast<double>(content_->Top())), Variant(scroll_->Left() - 10.0), Variant(20.0));
  });
  chromeStep([&] { engine_->REDRAW(); });
  // Follows the redraw so that the margins around the page take the background the page box has
  // then.
  chromeStep([&] { holder_->setBackColor(content_->BackColor()); });
  chromeStep([&] {
    // Room is what remains after 5 pixels above and 5 below the page.
    const double room = holder_->ScaleHeight() - 10;
    if (room >= content_->Height()) {
      overflow_ = 0;
      unit_ = 1;
      content_->setTop(5);
      scroll_->setEnabled(false);
      scroll_->setVisible(false);
      sep_->setVisible(false);
      // Without a bar the box also takes the bar's strip and the full height of the room.
      content_->Move(5, Variant(5.0), Variant(holder_->ScaleWidth() - 10), Variant(room));
      // Leaves only this step, not layout, so busy_ is still reset below.
      return;
    }
    sep_->setVisible(true);
    scroll_->setEnabled(true);
    scroll_->setVisible(true);
    overflow_ = static_cast<int32_t>(std::lround(content_->Height() - room));
    // Both divisions round up. An overflow of 260 gives unit 1 and maximum -260; one of 70000
    // gives unit 3 and maximum -23334, which fits 16 bits. The maximum is negative so that moving
    // the thumb down lowers the page's top.
    unit_ = std::max<int32_t>(1, (overflow_ + kScrollRange - 1) / kScrollRange);
    const int32_t newMax = -((overflow_ + unit_ - 1) / unit_);
    scroll_->setMin(0);
    scroll_->setMax(static_cast<int16_t>(newMax));
    scroll_->setLargeChange(static_cast<int16_t>(std::clamp<double>(std::floor(room / unit_), 1, kScrollRange)));
    scroll_->setSmallChange(static_cast<int16_t>(std::max(1, 5 / unit_)));
    int32_t value = oldValue;
    // Keeps the relative position when the page's height changes: value -100 of -200 becomes -150
    // of -300. With an old maximum of 0 there is no ratio, and the old value is only clamped.
    if (oldMax != 0) value = static_cast<int32_t>(std::lround(static_cast<double>(newMax) * oldValue / oldMax));
    value = std::clamp(value, newMax, 0);
    scroll_->setValue(static_cast<int16_t>(value));
    // Called directly so that the page is placed even if setting the value raises no Change.
    placeContent();
  });
  busy_ = false;
}

// The page's top for the bar's value: the value in units of the bar, and at its maximum exactly
// the page's bottom 5 pixels above the holder's.
void ctl_Hypertext::placeContent() {
  if (!content_ || !scroll_) return;
  chromeStep([&] {
    const int32_t value = scroll_->Value();
    double top = static_cast<double>(value) * unit_ + 5;
    // The rounded-up maximum can overshoot: with overflow 70000 and unit 3, value -23334 gives
    // -69997, which is held at -69995.
    if (overflow_ > 0) top = std::max(top, 5.0 - overflow_);
    content_->setTop(static_cast<float>(top));
  });
}

// The bar goes to 0 before the command because layout carries its relative position over to the
// new page, and Top is set to 5 because layout starts from the Top it finds.
void ctl_Hypertext::showFromTop(const std::string& command) {
  chromeStep([&] {
    if (scroll_) scroll_->setValue(0);
  });
  chromeStep([&] { engine_->EXECUTE(command); });
  chromeStep([&] {
    if (content_) content_->setTop(5);
  });
  layout();
}

void ctl_Hypertext::EXECUTE(const std::string& pCommand) { showFromTop(pCommand); }

void ctl_Hypertext::linkCommand(const std::string& command) {
  // Trimming serves the test only: the engine or the event gets the command as it was written,
  // blanks included.
  const std::string_view trimmed = trimBlanks(command);
  if (trimmed.size() >= 4 && upper(trimmed.substr(0, 4)) == "NAV.") {
    showFromTop(command);
    return;
  }
  ExecuteEvent.raise(command);
}

void ctl_Hypertext::contentMouseDown(int16_t button) {
  if (button != forms::vbRightButton) return;
  Ref<frm_ResourceControls> menus = frm_ResourceControls::current();
  // Cleared first, so that a menu closed without a choice leaves it empty and the previous command
  // does not run again.
  menus->vCmd.clear();
  chromeStep([&] {
    forms::showPopupMenu(*this, menus->mnu_Hypertext().self(), Variant::missing(), Variant::missing(),
                         Variant::missing(), Variant::missing());
  });
  const std::string command = menus->vCmd;
  if (!command.empty()) EXECUTE(command);
}

bool ctl_Hypertext::IS_LAST() const { return engine_->LASTPAGE(); }

bool ctl_Hypertext::IS_FIRST() const { return engine_->FIRSTPAGE(); }

bool ctl_Hypertext::NOUPDATE() const { return engine_->NOUPDATE; }

void ctl_Hypertext::letNOUPDATE(bool pValue) { engine_->NOUPDATE = pValue; }

}  // namespace zrv::kavrin
