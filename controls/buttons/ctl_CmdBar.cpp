/*
 * Lays out, paints and runs a bar of dialog buttons, shown as a side bar, a bottom row or a plain
 * status line. A property let stores its value and calls layout, which sizes and aligns the bar,
 * rebuilds items_ from the standard buttons and the BUTTONS list, and ends in hDraw. From there
 * control goes through redraw to drawFace and paintBar. Mouse and key handlers change Pressed, Hot
 * and focus_, repaint single buttons by their 1-based index in items_, and hand the chosen one to
 * hRunButton. layout and drawFace share busy_, so neither starts while the other runs.
 */
#include "controls/buttons/ctl_CmdBar.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kBarHilight = static_cast<int32_t>(0x80000016u);
constexpr int32_t kBarWhite = 0xFFFFFF;
constexpr int32_t kBarGap = 60;
constexpr int32_t kBarFixedWidth = 1155;
constexpr int32_t kBarFixedHeight = 375;
constexpr int16_t kBarPixels = 3;
constexpr int16_t kBarTwips = 1;
constexpr int16_t kBarCustomPointer = 99;
constexpr const char* kBarHandUp = "cur\\Hand up.ico";

// Whole twips and pixels: to the barNearest integer, halves to the even neighbour.
int32_t barNearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// c starts at 0, so a colour lookup that fails gives 0 and painting goes on.
int32_t barSystemColor(int32_t index) {
  int32_t c = 0;
  guardedStep([&] { c = mdl_GlobalExtern::hSystemColor(index); });
  return c;
}

// One built-in button. The caption is picked from the two languages at layout time; the identifier
// goes out with Click and the script with EXECUTE.
struct BarStandard {
  const char* german;
  const char* english;
  const char* icon;
  const char* id;
  const char* script;
};
constexpr BarStandard kBarOk{"&OK", "&OK", "Ico\\20\\Computer\\Signs\\OK.ico", "OK", "DIALOG.OK();"};
constexpr BarStandard kBarAbort{"&Abbruch", "&Abort", "Ico\\20\\Computer\\Signs\\Abort.ico", "ABORT", "DIALOG.ABORT();"};
constexpr BarStandard kBarHelp{"&Hilfe", "&Help", "Ico\\20\\Computer\\Signs\\Help.ico", "HELP", "DIALOG.HELP();"};
// The German literal is split after \xFC because a hex escape takes in every hex digit that
// follows, and the c of the next piece is one.
constexpr BarStandard kBarPrev{"&Zur\xFC" "ck", "&Back", "Ico\\20\\Computer\\Signs\\Previous.ico", "PREV", "DIALOG.PREV();"};
constexpr BarStandard kBarNext{"&Weiter", "&Next", "Ico\\20\\Computer\\Signs\\Next.ico", "NEXT", "DIALOG.NEXT();"};

}  // namespace

ZRV_CLASS(ctl_CmdBar, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("BUTTONS", &ctl_CmdBar::BUTTONS, &ctl_CmdBar::setBUTTONS);
  declareContractIdentity(c);
  c.prop("TEXT", &ctl_CmdBar::TEXT, &ctl_CmdBar::letTEXT);
  c.prop("FixedSize", &ctl_CmdBar::FixedSize, &ctl_CmdBar::letFixedSize);
  c.prop("butOk", &ctl_CmdBar::butOk, &ctl_CmdBar::letbutOk);
  c.prop("butAbort", &ctl_CmdBar::butAbort, &ctl_CmdBar::letbutAbort);
  c.prop("butHelp", &ctl_CmdBar::butHelp, &ctl_CmdBar::letbutHelp);
  c.prop("butPrev", &ctl_CmdBar::butPrev, &ctl_CmdBar::letbutPrev);
  c.prop("butNext", &ctl_CmdBar::butNext, &ctl_CmdBar::letbutNext);
  c.prop("StyleCenter", &ctl_CmdBar::StyleCenter, &ctl_CmdBar::letStyleCenter);
  c.prop("Style", &ctl_CmdBar::Style, &ctl_CmdBar::letStyle);
  c.method("ButtonsChanged", &ctl_CmdBar::ButtonsChanged);
  declareContractControls(c);
  c.prop("ButtonWidth", &ctl_CmdBar::ButtonWidth, &ctl_CmdBar::letButtonWidth);

  c.event("EXECUTE", forms::asEvent<ctl_CmdBar>(&ControlContract::EXECUTE), {"pScript"});
  // The public Click is ClickButton, which carries the identifier of the button, and not the Click
  // that the contract brings along.
  c.event("Click", &ctl_CmdBar::ClickButton, {"pButton"});
}

ctl_CmdBar::ctl_CmdBar() : ControlContract("ctl_CmdBar") {}

// ---- properties -------------------------------------------------------------------------------

Ref<stavik::cls_CmdBarButtons> ctl_CmdBar::BUTTONS() {
  // The list is made on first use, so layout and WriteProperties get a list even when none was set
  // or a null one was stored.
  if (!buttons_) buttons_ = make<stavik::cls_CmdBarButtons>();
  return buttons_;
}
// Only stores the list. The bar shows its entries after ButtonsChanged or the next layout.
void ctl_CmdBar::setBUTTONS(const Ref<stavik::cls_CmdBarButtons>& pValue) { buttons_ = pValue; }

void ctl_CmdBar::letTEXT(const std::string& pValue) {
  text_ = pValue;
  layout();
}
void ctl_CmdBar::letFixedSize(bool pValue) {
  fixedSize_ = pValue;
  layout();
}
void ctl_CmdBar::letbutOk(bool pValue) {
  butOk_ = pValue;
  layout();
}
void ctl_CmdBar::letbutAbort(bool pValue) {
  butAbort_ = pValue;
  layout();
}
void ctl_CmdBar::letbutHelp(bool pValue) {
  butHelp_ = pValue;
  layout();
}
void ctl_CmdBar::letbutPrev(bool pValue) {
  butPrev_ = pValue;
  layout();
}
void ctl_CmdBar::letbutNext(bool pValue) {
  butNext_ = pValue;
  layout();
}
void ctl_CmdBar::letStyleCenter(bool pValue) {
  styleCenter_ = pValue;
  layout();
}
void ctl_CmdBar::letStyle(int32_t pValue) {
  style_ = pValue;
  // The second pass starts from the size the first one forced.
  layout();
  layout();
}
void ctl_CmdBar::letButtonWidth(int32_t pValue) {
  buttonWidth_ = pValue;
  layout();
}

// To be called after the list or its entries change, since the bar rebuilds its buttons only in
// layout. focus_ takes the count from before the rebuild; paintBar brings it back into range if
// the bar got shorter.
void ctl_CmdBar::ButtonsChanged() {
  focus_ = static_cast<int32_t>(items_.size());
  layout();
}

// ---- the design -------------------------------------------------------------------------------

void ctl_CmdBar::UserControl_Initialize() {
  links_.assign(1, LinkArea{});
  Control::setBackColor(kBarHilight);
}

void ctl_CmdBar::UserControl_InitProperties() {
  items_.clear();
  letbutOk(true);
  letbutAbort(true);
  letbutHelp(true);
  letbutPrev(false);
  letbutNext(false);
  fixedSize_ = true;
  letTEXT("");
  letStyle(ID_CmdBar_Sidebar);
  buttonWidth_ = 0;
}

// Writes the fields directly instead of using the lets, so the bar is laid out once, by
// ButtonsChanged at the end, and not with a half-read design. Each key is its own guarded step, so
// one unreadable value doesn't stop the others.
void ctl_CmdBar::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(PropBag.ReadProperty(key, def)); });
  };
  read("ButOK", true, [&](const Variant& v) { butOk_ = v.toBool(); });
  read("ButAbort", true, [&](const Variant& v) { butAbort_ = v.toBool(); });
  read("ButHelp", true, [&](const Variant& v) { butHelp_ = v.toBool(); });
  // A design without this key or the next gets both buttons, while InitProperties starts a new bar
  // with them off.
  read("ButPrev", true, [&](const Variant& v) { butPrev_ = v.toBool(); });
  read("ButNext", true, [&](const Variant& v) { butNext_ = v.toBool(); });
  // A design without the key is taken as a new bar's sidebar.
  read("Orientation", ID_CmdBar_Sidebar, [&](const Variant& v) { style_ = v.toLong(); });
  read("StyleCenter", false, [&](const Variant& v) { styleCenter_ = v.toBool(); });
  read("Text", std::string(), [&](const Variant& v) { text_ = v.toString(); });
  std::string package;
  read("Buttons", std::string(), [&](const Variant& v) { package = v.toString(); });
  read("FixedSize", true, [&](const Variant& v) { fixedSize_ = v.toBool(); });
  read("ButtonWidth", 0, [&](const Variant& v) { buttonWidth_ = v.toLong(); });
  // The list is unpacked before ButtonsChanged, because that call builds the buttons from it. An
  // empty package leaves the list as it is.
  if (!package.empty()) guardedStep([&] { BUTTONS()->DATA()->letPACKAGE(package); });
  guardedStep([&] { ButtonsChanged(); });
}

void ctl_CmdBar::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("ButOK", butOk_);
  PropBag.WriteProperty("ButAbort", butAbort_);
  PropBag.WriteProperty("ButHelp", butHelp_);
  PropBag.WriteProperty("ButPrev", butPrev_);
  PropBag.WriteProperty("ButNext", butNext_);
  PropBag.WriteProperty("Orientation", style_);
  PropBag.WriteProperty("StyleCenter", styleCenter_);
  PropBag.WriteProperty("FixedSize", fixedSize_);
  PropBag.WriteProperty("Text", text_);
  PropBag.WriteProperty("Buttons", BUTTONS()->DATA()->PACKAGE());
  PropBag.WriteProperty("ButtonWidth", buttonWidth_);
}

std::vector<std::string> ctl_CmdBar::propertyPages() const {
  // No style-file page: the bar has no style operations of its own.
  return {"ZRV_Kavrin.pag_CmdBar", "ZRV_Kavrin.pag_Info"};
}

// ---- layout -----------------------------------------------------------------------------------

void ctl_CmdBar::UserControl_Resize() { layout(); }

// Places the buttons from the right end of a row, or from the foot of a side bar, backwards: x and
// y start one step beyond the first button, and place moves by dx and dy before it adds one. So
// item 1 is the rightmost or lowest button, and the last item the leftmost or topmost.
void ctl_CmdBar::layout() {
  // Setting the size or alignment below can bring a Resize, which calls layout again; the flag
  // ends that inner call at once.
  if (busy_) return;
  busy_ = true;
  int32_t W = 0, H = 0;
  guardedStep([&] { W = barNearest(Width()); });
  guardedStep([&] { H = barNearest(Height()); });
  bw_ = kBarFixedWidth;
  bh_ = kBarFixedHeight;
  if (!fixedSize_) {
    // 297 is what the fixed side bar leaves beside its button: 1452 - 1155. The button therefore
    // starts at x = 177 whatever the width of the bar.
    if (style_ == ID_CmdBar_Sidebar) bw_ = W - 297;
    // With 240 taken off, the y computed for the bottom row is H - 60 - (H - 240) - 60 = 120, the
    // same as in the fixed bar, where it is 615 - 60 - 375 - 60.
    if (style_ == ID_CmdBar_Bottom) bh_ = H - 240;
  }
  guardedStep([&] {
    // ButtonWidth is in pixels and, unless 0, overrides the widths chosen above, also for a
    // fixed-size bar. At 15 twips per pixel, 100 becomes 1500.
    if (buttonWidth_ != 0) bw_ = barNearest(buttonWidth_ * make<forms::Screen>()->TwipsPerPixelX());
  });

  int32_t n = 0, s = 0;
  // Each flag that is on leads to exactly one placed button further down, whichever branch places
  // it, so n can be known before placing. The side bar needs it for its starting y.
  for (bool on : {butHelp_, butAbort_, butPrev_, butNext_, butOk_}) n += on ? 1 : 0;
  const Ref<stavik::cls_CmdBarButtons> list = BUTTONS();
  int32_t count = 0;
  guardedStep([&] { count = list->count(); });
  for (int32_t a = 1; a <= count; ++a)
    guardedStep([&] {
      const auto e = list->ITEM(Variant(a), true);
      // This test must stay the same as the one in the placing loop; otherwise the counts no
      // longer fit the buttons placed and the side bar's column starts at the wrong height.
      if (!e || !e->VISIBLE) return;
      (e->TEXT == "-" ? s : n) += 1;
    });

  int32_t dx = 0, dy = 0, x = 0, y = 0;
  auto setHeightTo = [&](int32_t h) {
    guardedStep([&] {
      // The height is set only when it differs, which spares a needless resize.
      if (barNearest(Height()) != h) setHeight(static_cast<float>(h));
    });
  };
  auto align = [&](int16_t side, bool behind) {
    guardedStep([&] {
      const ObjectRef mine = me();
      if (!mine) return;
      dispatch::let(mine, "Align", Variant(side));
      if (behind) dispatch::invoke(mine, "ZOrder", Variant(int16_t{1}));
    });
  };
  if (style_ == ID_CmdBar_Bottom) {
    const int32_t Ht = fixedSize_ ? 615 : H;
    setHeightTo(Ht);
    align(2, false);
    dx = -(bw_ + kBarGap);
    dy = 0;
    // Taking dx off again puts the start one step to the right. With W = 9000 and bw_ = 1155, dx
    // is -1215 and x is 9000, so the first button lands at 7785 and ends 60 twips before the edge.
    x = W - bw_ - kBarGap - dx;
    y = Ht - kBarGap - bh_ - kBarGap;
  } else if (style_ == ID_CmdBar_Status) {
    const int32_t Ht = fixedSize_ ? (text_.empty() ? 125 : 375) : H;
    setHeightTo(Ht);
    align(2, false);
    n = 1;
  } else if (style_ == ID_CmdBar_Sidebar) {
    const int32_t Wt = fixedSize_ ? barNearest(1815 * 0.8) : W;
    guardedStep([&] {
      if (barNearest(Width()) != Wt) setWidth(static_cast<float>(Wt));
    });
    align(4, true);
    dx = 0;
    dy = -(bh_ + kBarGap);
    x = Wt - bw_ - 2 * kBarGap;
    // Starts low enough for the last button to end up near y = 120. With Help, Abort, OK and one
    // separator, n = 3 and s = 1 give 1642.5, rounded to 1642: Help goes to 1207, the separator
    // moves y to 990, Abort goes to 555 and OK to 120.
    y = barNearest(kBarGap - static_cast<double>(dy) * n - (dy / 2.0) * s + kBarGap);
  }
  // A row with a single button, or with StyleCenter, starts from the middle instead of the right
  // end; dy is 0 for every style but the side bar. Three buttons of 1155 make a row of 3585, so a
  // ScaleWidth of 9000 gives x = 6292 and the first button goes to 5077. Separators are not part
  // of this width.
  if ((n == 1 || styleCenter_) && dy == 0)
    guardedStep([&] { x = barNearest(ScaleWidth() / 2 + (static_cast<double>(bw_) * n + (n - 1) * kBarGap) / 2); });

  cancel_ = 0;
  default_ = 0;
  // The old records are kept until all buttons are placed, because hAddButton takes loaded icons
  // from them. The clear that follows is needed since a moved-from vector has no promised content.
  placedBefore_ = std::move(items_);
  items_.clear();
  auto place = [&](const std::string& caption, const std::string& icon, const std::string& id,
                   const std::string& script) {
    x += dx;
    y += dy;
    hAddButton(x, y, caption, icon, id, script);
  };
  auto standard = [&](const BarStandard& b) {
    // The German caption stands if the language lookup fails.
    std::string caption = b.german;
    guardedStep([&] { caption = mdl_Tools::hLocalText(b.german, b.english); });
    place(caption, b.icon, b.id, b.script);
  };
  auto last = [&] { return static_cast<int32_t>(items_.size()); };

  if (butHelp_) standard(kBarHelp);
  // The list is walked backwards because placing runs backwards too; on screen its entries then
  // read in list order, left to right or top to bottom.
  for (int32_t a = count; a >= 1; --a)
    guardedStep([&] {
      const auto e = list->ITEM(Variant(a), true);
      if (!e || !e->VISIBLE) return;
      if (e->TEXT == "-") {
        // A separator adds no item and only widens the gap, by a quarter step in a row and half a
        // step in a side bar. The half step must match the s term of the starting y.
        x = barNearest(x + dx / 4.0);
        y = barNearest(y + dy / 2.0);
        return;
      }
      const size_t before = items_.size();
      place(e->TEXT, e->ICON, e->ID(), e->SCRIPT);
      if (items_.size() == before) return;  // a status line places nothing
      // Later passes overwrite earlier ones, so with several entries marked DEFAULT the one
      // nearest the start of the list wins. The same goes for Cancel.
      if (e->DEFAULT) default_ = last();
      if (e->Cancel) cancel_ = last();
    });
  // Next comes before Abort when there is no OK button and after it when there is. With all five
  // on, the bar reads OK, Previous, Next, Abort, list entries, Help from left to right or top to
  // bottom.
  if (butNext_ && !butOk_) standard(kBarNext);
  if (butAbort_) {
    standard(kBarAbort);
    if (cancel_ == 0) cancel_ = last();
  }
  if (butNext_ && butOk_) standard(kBarNext);
  if (butPrev_ && butNext_) standard(kBarPrev);
  if (butOk_) {
    standard(kBarOk);
    // The standard OK becomes the default only if no list entry has claimed that already; Abort
    // does the same for cancel.
    if (default_ == 0) default_ = last();
  }
  if (butPrev_ && !butNext_) standard(kBarPrev);
  placedBefore_.clear();

  // Must be cleared before hDraw, which does nothing while the flag is set.
  busy_ = false;
  hDraw(0);
}

// Adds one button at the given twips position with the size layout left in bw_ and bh_, and makes
// its access key known to the control unless the letter is there already. A status line takes no
// buttons, so its items_ stays empty.
void ctl_CmdBar::hAddButton(int32_t x, int32_t y, const std::string& caption, const std::string& icon,
                            const std::string& id, const std::string& script) {
  if (style_ == ID_CmdBar_Status) return;
  CmdBarItem item;
  guardedStep([&] {
    const std::string key = mdl_Tools::hAccessKey(caption);
    const std::string keys = AccessKeys();
    if (!key.empty() && keys.find(static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))) ==
                            std::string::npos)
      setAccessKeys(keys + key);
  });
  item.Left = x;
  item.Top = y;
  item.Width = bw_;
  item.Height = bh_;
  item.Caption = caption;
  item.Icon = icon;
  item.ID = id;
  item.Script = script;
  // Every other field of the new record starts empty; only the loaded icon of the same path is
  // carried over (the same picture, so the face draws the same).
  for (CmdBarItem& before : placedBefore_) {
    if (before.Icon != icon) continue;
    FaceStyle* from[] = {&before.Face.Style, &before.Face.DropStyle, &before.Face.MainStyle};
    FaceStyle* to[] = {&item.Face.Style, &item.Face.DropStyle, &item.Face.MainStyle};
    for (int i = 0; i < 3; ++i) {
      to[i]->IconCacheDC = from[i]->IconCacheDC;
      to[i]->IconCachePic = from[i]->IconCachePic;
    }
    break;
  }
  items_.push_back(std::move(item));
}

// ---- painting -----------------------------------------------------------------------------------

void ctl_CmdBar::UserControl_Paint() { hDraw(0); }

// Paints the whole bar for 0, or just the button with that 1-based index. The index travels in
// drawIndex_ because drawFace takes no argument, and it goes back to 0 so that a paint from
// elsewhere covers everything.
void ctl_CmdBar::hDraw(int32_t pIndex) {
  if (busy_) return;
  drawIndex_ = pIndex;
  redraw();  // a bar without a device context is painted whole at a later tick
  drawIndex_ = 0;
}

void ctl_CmdBar::drawFace() {
  if (busy_) return;
  busy_ = true;
  paintBar(drawIndex_);
  busy_ = false;
}

// Queues a topic with the shared events, naming the bar itself as the receiver; it comes back
// through CALLBACK.
void ctl_CmdBar::postTopic(const char* topic) {
  guardedStep([&] {
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->add(me, nullptr, topic);
  });
}

void ctl_CmdBar::paintBar(int32_t index) {
  int32_t dc = 0;
  try {
    dc = hDC();
  } catch (const std::exception&) {
    postTopic("DRAWALL");
    return;
  }
  const auto n = static_cast<int32_t>(items_.size());
  // The order of the two checks matters: in a bar without buttons focus_ becomes 1 first and then
  // 0, which matches no item.
  if (focus_ < 1) focus_ = 1;
  if (focus_ > n) focus_ = n;
  guardedStep([&] { setFontName("Tahoma"); });

  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  double pw = 0, ph = 0;
  guardedStep([&] {
    setScaleMode(kBarPixels);
    pw = ScaleWidth();
    ph = ScaleHeight();
    // Back to twips, because the button positions are in twips and the mouse handlers compare X
    // and Y with them directly.
    setScaleMode(kBarTwips);
  });
  FaceStyle& b = face_.Style;
  face_.RectSet = true;
  ObjectRef font;
  guardedStep([&] { font = Font(); });
  const int32_t system5 = barSystemColor(5), system15 = barSystemColor(15), system16 = barSystemColor(16),
                system22 = barSystemColor(22);
  const int32_t itemColor1 = mdl_Colors::hMixColors(system22, system5);
  const int32_t itemColor2 = mdl_Colors::hMixColors(system16, system15);
  guardedStep([&] {
    b.MouseHand = false;
    b.BackColor = Control::BackColor();
    b.BorderFocus = false;
    b.BorderShadow = false;
    b.BorderStatic = false;
    b.BorderStyle = 50;
    b.DropButton = false;
    b.DropSeperate = false;
    b.Enabled = true;
    b.PictureBack.clear();
    b.PictureBackPic = nullptr;
    b.PictureIcon.clear();
    b.PictureIconPic = nullptr;
    b.RamSensitive = true;
    if (style_ == ID_CmdBar_Status) {
      // The face reaches 5 pixels past both sides, so whatever is drawn at its left and right
      // edges falls outside the bar. The side bar does the same at its top and foot.
      face_.Left = -5;
      face_.Top = 0;
      face_.Width = barNearest(pw + 10);
      face_.Height = barNearest(ph);
      b.BorderColor = b.BorderColor2 = mdl_Draw::hColorDarkBlue();
      b.BorderFill = 0;
      b.Text = "  " + text_;
      b.TextBorder = false;
      b.TextAlign = 0;
      b.TextColor = kBarWhite;
      b.TextFont = font;
      return;
    }
    if (style_ == ID_CmdBar_Sidebar) {
      face_.Left = 0;
      face_.Top = -5;
      face_.Width = barNearest(pw + 2);
      face_.Height = barNearest(ph + 10);
      b.BorderColor = mdl_Colors::hMixColors(system16, kBarWhite);
      b.BorderColor2 = mdl_Colors::hMixColors(system15, kBarWhite);
      b.BorderFill = 2;
    } else {
      face_.Left = -5;
      face_.Top = 0;
      face_.Width = barNearest(pw + 10);
      face_.Height = barNearest(ph + 1);
      b.BorderColor = itemColor1;
      b.BorderColor2 = itemColor2;
      b.BorderFill = 5;
    }
    // face_ lives on between paints, so a bar that was a status line before would otherwise show
    // its old text here.
    b.Text.clear();
  });
  // The back is drawn only in a whole paint; drawn for a single button, it would cover the others,
  // which are skipped below.
  if (index <= 0) guardedStep([&] { mdl_DrawButton::hDrawFace(dc, surface, face_, false, false, false, links_); });

  const auto screen = make<forms::Screen>();
  const double tx = screen->TwipsPerPixelX(), ty = screen->TwipsPerPixelY();
  auto* shared = dynamic_cast<draw::StdFont*>(font.get());
  bool anyHot = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (index > 0 && index != i) continue;
    CmdBarItem& item = items_[static_cast<size_t>(i - 1)];
    FaceRecord& r = item.Face;
    FaceStyle& s = r.Style;
    guardedStep([&] {
      r.RectSet = true;
      // Twips to pixels for the drawing core: at 15 twips per pixel, a button of 1155 by 375 is 77
      // by 25.
      r.Left = barNearest(item.Left / tx);
      r.Top = barNearest(item.Top / ty);
      r.Width = barNearest(item.Width / tx);
      r.Height = barNearest(item.Height / ty);
      s.BackColor = style_ == ID_CmdBar_Sidebar ? b.BorderColor : b.BorderColor2;
      s.BackStyle = 1;
      s.BorderColor = itemColor1;
      s.BorderColor2 = itemColor2;
      s.BorderFill = 5;
      s.BorderStyle = 70;
      s.BorderFocus = i == focus_ && hasFocus_;
      s.BorderShadow = false;
      s.BorderStatic = false;
      s.DropButton = false;
      s.DropSeperate = false;
      s.Enabled = true;
      s.RamSensitive = true;
      s.PictureBack.clear();
      s.PictureIcon = item.Icon;
      s.PictureFactor = 1.0;
      s.TextAlign = 1;
      s.Text = item.Caption;
      s.TextFont = font;
      // All the records point to the same font object, so Bold has to be set right before each
      // face is drawn. Setting it for all buttons in advance would leave only the last value.
      if (shared != nullptr) shared->setBold(i == default_);
    });
    if (item.Hot) anyHot = true;
    guardedStep([&] { mdl_DrawButton::hDrawFace(dc, surface, r, item.Hot, item.Pressed, false, links_); });
  }
  // No mouse move arrives once the pointer has left the window, so a hot button needs this topic
  // to find out and cool down.
  if (anyHot) postTopic("MOUSEOVER");
  guardedStep([&] {
    // The hand pointer is used only on machines with at least 128 MB, and is loaded only if it
    // isn't showing yet.
    if (anyHot && mdl_Tools::hMemoryMB() >= 128) {
      if (MousePointer() == kBarCustomPointer) return;
      auto resource = mdl_GlobalExtern::hResource();
      resource->CACHE(kBarHandUp);
      setMouseIcon(resource->ITEM(kBarHandUp, 0, true, true).toObject());
      setMousePointer(kBarCustomPointer);
    } else if (MousePointer() == kBarCustomPointer) {
      setMousePointer(0);
    }
  });
}

// ---- activation, keys, focus, mouse ---------------------------------------------------------------

void ctl_CmdBar::hRunButton(const std::string& pID, const std::string& pScript) {
  if (!pID.empty()) {
    std::string id = pID;
    ClickButton.raise(id);
  }
  if (pScript.empty()) return;
  std::string script = pScript;
  EXECUTE.raise(script);
  guardedStep([&] {
    if (ObjectRef e = executor()) dispatch::invoke(e, "DoExecute", pScript);
  });
}

// Moves the focus and wraps at both ends: with four buttons, 5 becomes 1 and 0 becomes 4. The
// button left behind also loses its pressed look, and is painted after focus_ has changed so that
// its focus mark goes.
void ctl_CmdBar::hSetFocusButton(int32_t pIndex) {
  const auto n = static_cast<int32_t>(items_.size());
  if (pIndex < 1) pIndex = n;
  if (pIndex > n) pIndex = 1;
  if (pIndex == focus_) return;
  const int32_t old = focus_;
  if (old >= 1 && old <= n) items_[static_cast<size_t>(old - 1)].Pressed = false;
  focus_ = pIndex;
  hDraw(old);
  hDraw(focus_);
}

void ctl_CmdBar::UserControl_GotFocus() {
  hasFocus_ = true;
  // Focus enters at the last item, the leftmost or topmost button.
  focus_ = static_cast<int32_t>(items_.size());
  hDraw(0);
}

void ctl_CmdBar::UserControl_LostFocus() {
  hasFocus_ = false;
  hDraw(0);
}

// Escape (27) and Enter (13) run the cancel or default button, but only if the form has made the
// bar its Cancel or Default control. Any other key runs the first item whose caption has that
// access key, ignoring case; for a letter used twice, the one placed first wins.
void ctl_CmdBar::UserControl_AccessKeyPress(int16_t KeyAscii) {
  Ref<forms::Extender> extender;
  try {
    extender = ExtenderObject();
  } catch (const std::exception&) {
    return;
  }
  if (!extender) return;
  auto run = [&](int32_t index) {
    if (index < 1 || index > static_cast<int32_t>(items_.size())) return;
    const CmdBarItem item = items_[static_cast<size_t>(index - 1)];
    hRunButton(item.ID, item.Script);
  };
  if (KeyAscii == 27) {
    bool cancel = false;
    guardedStep([&] { cancel = extender->Cancel(); });
    if (cancel && cancel_ != 0) run(cancel_);
    return;
  }
  if (KeyAscii == 13) {
    bool isDefault = false;
    guardedStep([&] { isDefault = extender->Default(); });
    if (isDefault && default_ != 0) run(default_);
    return;
  }
  const char key = static_cast<char>(std::toupper(KeyAscii & 0xFF));
  for (size_t i = 0; i < items_.size(); ++i) {
    const std::string k = mdl_Tools::hAccessKey(items_[i].Caption);
    if (!k.empty() && std::toupper(static_cast<unsigned char>(k[0])) == static_cast<unsigned char>(key)) {
      run(static_cast<int32_t>(i + 1));
      return;
    }
  }
}

void ctl_CmdBar::UserControl_KeyDown(int16_t& KeyCode, int16_t /*Shift*/) {
  switch (KeyCode) {
    case 37:
    case 38:
      // Left and up add 1, right and down take 1 off, because the item numbers grow towards the
      // left and the top.
      hSetFocusButton(focus_ + 1);
      break;
    case 39:
    case 40:
      hSetFocusButton(focus_ - 1);
      break;
    case 32:
      if (focus_ >= 1 && focus_ <= static_cast<int32_t>(items_.size())) {
        items_[static_cast<size_t>(focus_ - 1)].Pressed = true;
        hDraw(focus_);
      }
      break;
    default:
      break;
  }
}

void ctl_CmdBar::UserControl_KeyUp(int16_t& KeyCode, int16_t /*Shift*/) {
  if (KeyCode != 32 && KeyCode != 13) return;
  if (focus_ < 1 || focus_ > static_cast<int32_t>(items_.size())) return;
  items_[static_cast<size_t>(focus_ - 1)].Pressed = false;
  hDraw(focus_);
  // Copied, because a handler may rebuild items_ while the button runs.
  const CmdBarItem item = items_[static_cast<size_t>(focus_ - 1)];
  hRunButton(item.ID, item.Script);
}

// The right and lower edges don't belong to the button: one at 177 with width 1155 takes X from
// 177 to just below 1332.
bool ctl_CmdBar::inside(const CmdBarItem& item, float X, float Y) {
  return item.Left <= X && X < item.Left + item.Width && item.Top <= Y && Y < item.Top + item.Height;
}

// Presses the button under the pointer and gives it the focus, and releases any other that still
// looks pressed. Nothing runs until the mouse button comes up.
void ctl_CmdBar::UserControl_MouseDown(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (Button != 1) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto index = static_cast<int32_t>(i + 1);
    if (inside(items_[i], X, Y)) {
      if (items_[i].Pressed) continue;
      items_[i].Pressed = true;
      hDraw(index);
      hSetFocusButton(index);
    } else if (items_[i].Pressed) {
      items_[i].Pressed = false;
      hDraw(index);
    }
  }
}

void ctl_CmdBar::UserControl_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  for (size_t i = 0; i < items_.size(); ++i) {
    const bool in = inside(items_[i], X, Y);
    // Only buttons whose state changes are repainted, so moving about within one button draws
    // nothing.
    if (in == items_[i].Hot) continue;
    items_[i].Hot = in;
    hDraw(static_cast<int32_t>(i + 1));
  }
}

// All pressed faces are released and painted first; then the place of the release decides which
// button runs, and a release beside the buttons runs none.
void ctl_CmdBar::UserControl_MouseUp(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (Button != 1) return;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Pressed) {
      items_[i].Pressed = false;
      hDraw(static_cast<int32_t>(i + 1));
    }
  // A handler may change the bar (a new list, another style): work on the buttons as they were.
  const std::vector<CmdBarItem> placed = items_;
  for (const CmdBarItem& item : placed)
    if (inside(item, X, Y)) hRunButton(item.ID, item.Script);
}

// Handles the MOUSEOVER watch itself and leaves other topics to the contract, after resetting
// drawIndex_ for the draw topics so that the whole bar is painted. While the pointer is over the
// bar's window, REPEAT keeps the watch going; once it has left, all buttons cool down and the
// watch ends.
Variant ctl_CmdBar::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                             const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic != "MOUSEOVER") {
    if (pTopic == "D" || pTopic == "DRAWALL") drawIndex_ = 0;
    return ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  }
  if (window() == 0) return Variant();
  user::POINT p{};
  user::GetCursorPos(&p);
  if (user::WindowFromPoint(p) == window()) {
    mdl_GlobalExtern::hSharedEvents()->REPEAT = true;
    return Variant();
  }
  for (CmdBarItem& item : items_) item.Hot = false;
  hDraw(0);
  return Variant();
}

}  // namespace zrv::kavrin
