/*
 * Builds a dialog window at run time from a description object made of groups and items, and
 * writes the user's entries back into those items. Loading the form dresses the template controls
 * and then runs over the description twice, first to find common widths and then to create frames
 * and controls. Controls that hold an answer are tagged with the running number of their item. OK
 * counts the items again in the same order and finds the controls by that tag, so the
 * description's order must not change while the window is open. A failing build step is reported
 * and skipped, while a failure during OK keeps the window open.
 */
#include "dialogs/files/frm_DialogUniversal.h"

#include <cmath>
#include <cstdlib>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/script/cls_Math.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Frame.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/ThreadExit.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

using stavik::cls_DialogUniversal;
using stavik::cls_DialogUniversalItem;

namespace {

// The form as designed: the command bar at the right, the status strip at the bottom, the group
// frame template and the invisible templates of the kinds that need a design-time style.
constexpr const char* kUniDesign = R"(ZRVFORM 1
Begin Form frm_DialogUniversal
  Caption = "Universaldialog"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 1
  BackColor = &H80000005&
  Width = 8865
  Height = 8850
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin MSComctlLib.ImageList img_Convert
    ImageWidth = 16
    ImageHeight = 16
  End
  Begin ZRV_Kavrin.ctl_Frame frm_Group(0)
    Visible = False
    Width = 3000
    Height = 1000
  End
  Begin MSComCtl2.DTPicker dyn_DTPicker(0)
    Visible = False
  End
  Begin MSComctlLib.ListView dyn_Checklist(0)
    Visible = False
    View = 3
    Checkboxes = True
    HideColumnHeaders = True
  End
  Begin ListBox dyn_Listbox(0)
    Visible = False
  End
  Begin ComboBox dyn_Dropdown(0)
    Visible = False
    Style = 2
  End
  Begin ComboBox dyn_Combo(0)
    Visible = False
    Style = 0
  End
  Begin ZRV_Kavrin.ctl_Seperator dyn_Seperator(0)
    Visible = False
    Height = 2
  End
  Begin TextBox dyn_MultilineXY(0)
    Visible = False
    MultiLine = True
    ScrollBars = 3
  End
  Begin TextBox dyn_MultilineY(0)
    Visible = False
    MultiLine = True
    ScrollBars = 2
  End
  Begin TextBox dyn_Multiline(0)
    Visible = False
    MultiLine = True
    ScrollBars = 0
  End
End
)";

constexpr int32_t kUniWhite = 16777215;
constexpr int32_t kUniFrameBorder = 14935011;  // &HE3E3E3
// The literal has its top bit set and does not fit a positive int32_t, hence the unsigned form and
// the cast; the stored value is -2147483643.
constexpr int32_t kUniSystemWindow = static_cast<int32_t>(0x80000005u);
constexpr const char* kUniFrameIcon = "Ico\\20\\Computer\\Signs\\OK.ico";
// Starts with a full stop because it is appended straight after the error's own text, both while
// building and while reading the answers.
constexpr const char* kUniBuildTail = ". Dadurch kann es Probleme bei der Darstellung oder Eingabe kommen";

// The comma expression calls registerForm during static initialisation and then yields true. The
// variable exists to trigger that call, and nothing reads it.
[[maybe_unused]] const bool kUniversalRegistered =
    (registerForm("frm_DialogUniversal", [] { return ObjectRef(make<frm_DialogUniversal>()); }), true);

using UniFailureHook = std::function<bool(const std::string&, const std::string&)>;
// One hook per thread; an empty function means that no step is made to fail.
UniFailureHook& uniFailureHook() {
  thread_local ThreadObject<UniFailureHook> hook;
  return *hook;
}
// Lets the hook turn a step into a failure: when it returns true for the item's name and the
// step's name, an error is raised from inside the caller's try block and takes the same route as a
// real one.
void uniInjected(const std::string& item, const std::string& step) {
  if (uniFailureHook() && uniFailureHook()(item, step)) raise(err::InvalidCall, "injected failure: " + step);
}

// A caption carries the label and, for the kinds with choices, the entries behind it:
// "Farbe|Rot|Blau" gives "Farbe". Without a bar the whole text is the label.
std::string uniCaptionLabel(const std::string& caption) {
  const size_t bar = caption.find('|');
  return bar == std::string::npos ? caption : caption.substr(0, bar);
}

// Rounds to the nearest twip instead of cutting off: 21 pixels at 15 twips each give 315.
int32_t uniToTwips(double pixels, double twipsPerPixel) { return static_cast<int32_t>(std::lround(pixels * twipsPerPixel)); }

// A control created inside the frame by class name.
forms::Control& uniAddedControl(kavrin::ctl_Frame& frame, const char* cls, const std::string& name) {
  // The local pointer is dropped on return, so the returned reference relies on the frame or its
  // form keeping the control. A control of another type ends up as null here and is raised as an
  // error, which the calling step reports.
  const auto c = std::dynamic_pointer_cast<forms::Control>(frame.ControlsAdd(cls, name));
  if (!c) raise(err::ObjectNotSet, name);
  return *c;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

std::vector<std::string> hUniversalParts(const std::string& pText) {
  // The collection counts from 1 and the vector from 0, so parts[0] is the label and the entries
  // begin at parts[1]. Callers that fill lists therefore start their loops at 1.
  auto list = make<stavik::cls_Collection>();
  list->IMPORT(pText, "|");
  std::vector<std::string> parts;
  parts.reserve(static_cast<size_t>(list->count()));
  for (int32_t i = 1; i <= list->count(); ++i) parts.push_back(list->ITEM(i));
  return parts;
}

// The first "#" separates the shown text from the tag: "Rot#7" shows "Rot" and answers "7", and
// "A#b#c" gives "A" and "b#c". Without a "#" the text serves as its own tag.
UniversalCheckEntry hUniversalCheckEntry(const std::string& pPart) {
  const size_t hash = pPart.find('#');
  if (hash == std::string::npos) return {pPart, pPart};
  return {pPart.substr(0, hash), pPart.substr(hash + 1)};
}

// AutoSnap rounds the wanted width up to half, three quarters or all of the field and never beyond
// it. With a field of 1000, a wish of 400 gives 500, 600 gives 750, and 800 or 1200 give 1000. The
// minimum and exact modes take the wish unchanged, and an unknown mode gives 0.
int32_t hItemWidth(int32_t pFieldWidth, int32_t pWantedWidth, int32_t pSizeMode) {
  const int32_t a = pFieldWidth, b = pWantedWidth;
  switch (pSizeMode) {
    case stavik::ID_DialogItemSize_FullWidth: return a;
    case stavik::ID_DialogItemSize_AutoSnap:
      if (b > a) return a;
      if (b <= a / 2) return a / 2;
      if (b <= a * 3 / 4) return a * 3 / 4;
      return a;
    case stavik::ID_DialogItemSize_MinimumWidth:
    case stavik::ID_DialogItemSize_Exact: return b;
    default: return 0;
  }
}

// Searches depth first and returns the first control whose tag matches exactly, or null. The form
// keeps its controls in one flat list, so each level goes through that list and picks out the
// direct children of the container; the recursion then descends into children that are containers
// themselves.
forms::Control* hFindByTag(forms::Control& pContainer, const std::string& pTag) {
  forms::Form* form = dynamic_cast<forms::Form*>(&pContainer);
  if (form == nullptr) form = pContainer.form();
  if (form == nullptr) return nullptr;
  const bool atForm = form == &pContainer;
  for (const Ref<forms::Control>& c : form->controls()) {
    forms::Control* holder = c->containerControl();
    // Controls lying directly on the form may report either no holder or the form itself, and both
    // count as its children. For any other container the holder must be that very object.
    const bool inside = atForm ? (holder == nullptr || holder == form) : holder == &pContainer;
    if (!inside) continue;
    if (c->Tag() == pTag) return c.get();
    if (c->isContainer())
      if (forms::Control* found = hFindByTag(*c, pTag)) return found;
  }
  return nullptr;
}

// ---- the form -----------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogUniversal, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("vDialog", &frm_DialogUniversal::vDialog, &frm_DialogUniversal::setvDialog);
  c.field("vOK", &frm_DialogUniversal::vOK);
}

frm_DialogUniversal::frm_DialogUniversal() : DialogForm(kUniDesign) {}

std::string_view frm_DialogUniversal::designText() { return kUniDesign; }

// The hook is shared by all forms of this class on the calling thread and stays until it is
// replaced; passing an empty function switches it off.
void frm_DialogUniversal::injectFailure(std::function<bool(const std::string&, const std::string&)> pFails) {
  uniFailureHook() = std::move(pFails);
}

// Creates an empty description on first use, so the other methods need no null check, and a form
// shown without a description builds a window with no groups.
Ref<cls_DialogUniversal> frm_DialogUniversal::vDialog() {
  if (!dialog_) dialog_ = make<cls_DialogUniversal>();
  return dialog_;
}

kavrin::ctl_CmdBar& frm_DialogUniversal::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_StatusBar& frm_DialogUniversal::bar_Status() { return control<kavrin::ctl_StatusBar>("bar_Status"); }
forms::ImageList& frm_DialogUniversal::img_Convert() { return control<forms::ImageList>("img_Convert"); }
kavrin::ctl_Frame& frm_DialogUniversal::frm_Group(int16_t pIndex) {
  return control<kavrin::ctl_Frame>("frm_Group", pIndex);
}

// The command bar is the one control whose event is listened to. The value controls need no
// handlers because their contents are read when OK is pressed.
void frm_DialogUniversal::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Buttons") return;
  if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(bar->EXECUTE, [this](std::string& pScript) { command(pScript); });
}

// Used while an error message is being put together, so a failure here becomes an empty title
// instead of replacing the error that is to be reported.
std::string frm_DialogUniversal::title() {
  try {
    return vDialog()->TITLE;
  } catch (const std::exception&) {
    return std::string();
  }
}

// Runs one small piece of the build so that its failure costs just that piece. The error is shown
// and the build continues, which means that variables a failed step should have set keep their
// former value; callers prepare for this with start values and null checks. Once an item has been
// fetched, the message names the latest one, even for the steps of a group or of the window.
void frm_DialogUniversal::buildStep(const char* pStep, const std::function<void()>& pStepBody) {
  try {
    uniInjected(lastItem_, pStep);
    pStepBody();
  } catch (const std::exception& e) {
    std::string text = "Beim Aufbau des Dialogs " + title();
    text += itemFetched_ ? " ist ein Fehler im Element " + lastItem_ + " aufgetreten: " : " ist ein Fehler aufgetreten: ";
    text += std::string(e.what()) + kUniBuildTail;
    try {
      mdl_CoreDevWrapper::hDialog()->ERRMSG(text, "", nullptr, nullptr);
    } catch (const std::exception&) {
      // Without the message service the build still goes on.
    }
  }
}

// The running values of one build.
struct frm_DialogUniversal::Layout {
  // These start values match what the margins step computes at 15 twips per pixel (5 * 15 = 75 and
  // 21 * 15 = 315), so the layout still has usable numbers if that step fails.
  double tppX = 15, tppY = 15;
  int32_t marginX = 75, marginY = 75, rowHeight = 315;
  // The first three grow to the largest need during the measuring pass and are shared by all
  // groups, which lines up labels and fields across the window. The last is the wish of the
  // current item and keeps its former value for kinds that state none.
  int32_t labelWidth = 0, fieldWidth = 0, groupWidth = 0, wanted = 0;
  // The column and group positions are measured on the form, while the row position is measured
  // from the top of the current frame.
  int32_t columnLeft = 0, groupTop = 0, inColumn = 0, rowTop = 0;
  // The farthest right and bottom edges of the finished frames, from which the window's size is
  // derived at the end.
  int32_t rightEdge = 0, bottomEdge = 0;
};

// The build comes last because the frames and several value controls are loaded from control
// arrays whose element 0 is the template, and some of those templates get their final look or
// their column here.
void frm_DialogUniversal::Form_Load() {
  // The templates' looks the description cannot carry: the frame's core style with a title bar.
  steps({
      [&] {
        kavrin::ctl_Frame& t = frm_Group(0);
        t.letFrameStyle(kavrin::ID_FrameStyle_Core);
        t.letFrameMode(kavrin::ID_FrameMode_Titlebar);
        // The font arrives as a plain object reference, so its properties are set by name through
        // dispatch before it is handed back to the frame.
        const ObjectRef font = t.TEXTFONT();
        dispatch::let(font, "Name", Variant(std::string("Tahoma")));
        dispatch::let(font, "Size", Variant(8.25));
        dispatch::let(font, "Bold", Variant(true));
        t.setTEXTFONT(font);
        t.letBackColor(kUniWhite);
        t.letBorderColor(kUniFrameBorder);
        t.letFrameColor(kUniSystemWindow);
        t.letPICTUREICON(kUniFrameIcon);
        t.letTEXT("Frame Title");
      },
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Buttons();
        // Shows the three buttons that command() answers and hides the two for paging, which have
        // no branch there.
        bar.letbutOk(true);
        bar.letbutAbort(true);
        bar.letbutHelp(true);
        bar.letbutPrev(false);
        bar.letbutNext(false);
      },
      [&] { bar_Status().letTEXT(""); },
      [&] { control<forms::ListView>("dyn_Checklist", 0).ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(),
                                                                              Variant(std::string("Name")),
                                                                              Variant::missing(), Variant::missing(),
                                                                              Variant::missing()); },
  });
  build();
}

// Nearly all work goes through buildStep, so a broken caption, icon or item does not prevent the
// window from appearing. The first pass must be complete before the second starts, since the last
// item of the last group can still widen the label or field column of the first.
void frm_DialogUniversal::build() {
  Layout l;
  // Until the first item is fetched, error messages must not name an element, so both markers
  // start afresh with each build.
  lastItem_.clear();
  itemFetched_ = false;
  Ref<cls_DialogUniversal> d = vDialog();

  // 1. Margins, caption, icon, start widths.
  buildStep("margins", [&] {
    const Ref<forms::Screen> screen = forms::screenObject();
    // Margins and row height are fixed in pixels and converted for the current screen: at 12 twips
    // per pixel they become 60 and 252.
    l.tppX = screen->TwipsPerPixelX();
    l.tppY = screen->TwipsPerPixelY();
    l.marginX = static_cast<int32_t>(5 * l.tppX);
    l.marginY = static_cast<int32_t>(5 * l.tppY);
    l.rowHeight = static_cast<int32_t>(21 * l.tppY);
  });
  buildStep("Caption", [&] { setCaption(d->TITLE); });
  buildStep("Icon", [&] {
    // Leaves this step alone, not the build; the window then keeps the icon it has.
    if (d->ICON.empty()) return;
    const Ref<stavik::cls_Resource> resource = mdl_CoreDevWrapper::hResource();
    const std::string path = resource->COMPLETE(d->ICON, 16).toString();
    const Variant picture = resource->ITEM(path, 0, true, true);
    forms::ImageList& images = img_Convert();
    // The picture takes a detour through the image list because the list's entry offers
    // ExtractIcon, which supplies the icon object for the window. The list starts empty, so the
    // added picture is entry 1.
    const auto list = std::dynamic_pointer_cast<forms::ListImages>(images.ListImagesObject());
    if (!list) raise(err::ObjectNotSet, "ListImages");
    list->Add(Variant::missing(), Variant::missing(), picture);
    setIcon(dispatch::invoke(list->Item(Variant(int32_t{1})), "ExtractIcon").toObject());
  });
  buildStep("widths", [&] {
    // Sample texts give the narrowest label and field columns. The measuring pass can only raise
    // these widths, so a dialog with very short captions still gets sensible columns.
    l.labelWidth = static_cast<int32_t>(TextWidth("Nam:")) + l.marginX;
    l.fieldWidth = static_cast<int32_t>(TextWidth("Hier kommt er")) + l.marginX;
  });

  // 2. Two passes: measure, then build.
  for (int pass = 1; pass <= 2; ++pass) {
    // The item number and the positions restart with each pass, while the widths found by the
    // first pass are kept. Both passes must count alike, because the number becomes the control's
    // tag and array index.
    int32_t n = 0;
    l.inColumn = 0;
    l.columnLeft = l.marginX;
    l.groupTop = l.marginY;
    // Stays 0 when the groups cannot be counted, so the loop below is skipped and an empty window
    // results.
    int32_t groupCount = 0;
    buildStep("GROUPS", [&] { groupCount = d->GROUPS()->count(); });
    for (int32_t g = 1; g <= groupCount; ++g) {
      Ref<stavik::cls_DialogUniversalGroup> group;
      buildStep("group", [&] { group = d->GROUPS()->ITEM(Variant(g), true); });
      // A missing group is passed over before it is counted, so it takes no place in its column.
      if (!group) continue;
      ++l.inColumn;
      // Starts a new column when the current one is full. With GROUPSPERCOL = 2, group 3 raises
      // the count to 3, moves right by a group width and two margins, and becomes the first of its
      // column. A value of 0 or less keeps all groups in one column.
      if (d->GROUPSPERCOL > 0 && l.inColumn > d->GROUPSPERCOL) {
        l.groupTop = l.marginY;
        l.columnLeft += l.groupWidth + 2 * l.marginX;
        l.inColumn = 1;
      }
      // Stays null in the measuring pass and when loading the frame fails. buildItem then creates
      // no controls but still moves the row position on.
      kavrin::ctl_Frame* frame = nullptr;
      const auto gi = static_cast<int16_t>(g);
      if (pass == 1) {
        buildStep("measure group", [&] {
          // Group titles are drawn bold and so are measured bold. The switch back matters because
          // the item captions and option texts are measured afterwards with the same form font.
          forms::Control::setFontBold(true);
          const auto w = static_cast<int32_t>(TextWidth(uniCaptionLabel(group->CAPTION)));
          forms::Control::setFontBold(false);
          // Leaves eight margins of room beside the title: a text of 1200 twips with a margin of
          // 75 asks for 1800.
          if (w + 8 * l.marginX > l.groupWidth) l.groupWidth = w + 8 * l.marginX;
          // The group's own width acts as a lower limit and is taken as twips, unlike an item's
          // LENGTH, which is in pixels.
          if (group->Width > l.groupWidth) l.groupWidth = group->Width;
        });
      } else {
        buildStep("frame", [&] {
          // The group number serves as the array index; numbers start at 1, so element 0 remains
          // the template. A control of the wrong type makes the cast throw, and the frame stays
          // null.
          frame = &dynamic_cast<kavrin::ctl_Frame&>(loadElement("frm_Group", gi));
          // The frame must be in place before its items are built, because controls loaded from
          // the form's templates add the frame's position to their own.
          frame->setLeft(static_cast<float>(l.columnLeft));
          frame->setTop(static_cast<float>(l.groupTop));
          frame->setWidth(static_cast<float>(l.groupWidth));
        });
      }
      // Keeps one row and two margins free at the top of the frame for its title, 465 twips with
      // the start values.
      l.rowTop = l.rowHeight + 2 * l.marginY;
      int32_t itemCount = 0;
      buildStep("items", [&] { itemCount = group->count(); });
      for (int32_t i = 1; i <= itemCount; ++i) {
        // Counts before the item is fetched, so a missing item uses up a number too. answerPass
        // counts the same way, and the tags of later items would no longer match if either
        // changed.
        ++n;
        Ref<cls_DialogUniversalItem> item;
        buildStep("item", [&] {
          item = group->ITEM(Variant(i), true);
          if (item) {
            // Set before any work on the item, so that errors from here on name it.
            lastItem_ = item->NAME();
            itemFetched_ = true;
          }
        });
        if (!item) continue;
        buildItem(l, pass, frame, gi, i, n, *item);
        if (pass == 1) {
          // Runs after buildItem because that call has just set the width this item wants.
          buildStep("measure item", [&] {
            forms::Control::setFontBold(false);
            const auto w = static_cast<int32_t>(TextWidth(uniCaptionLabel(item->CAPTION)));
            if (w > l.labelWidth) l.labelWidth = w;
            if (l.wanted > l.fieldWidth) l.fieldWidth = l.wanted;
            // A control starts three margins plus the label width from the frame's edge, and two
            // more margins stay free on its right, which makes five. With a label of 900, a field
            // of 2400 and a margin of 75 the group needs 3675.
            if (l.fieldWidth + l.labelWidth + 5 * l.marginX > l.groupWidth)
              l.groupWidth = l.fieldWidth + l.labelWidth + 5 * l.marginX;
          });
        }
      }
      // The frame is finished after its items because its height follows from the row position
      // they have reached.
      if (pass == 2 && frame != nullptr) {
        buildStep("Left", [&] { frame->setLeft(static_cast<float>(l.columnLeft)); });
        buildStep("Top", [&] { frame->setTop(static_cast<float>(l.groupTop)); });
        buildStep("Visible", [&] { frame->setVisible(true); });
        buildStep("TEXT", [&] { frame->letTEXT(group->CAPTION); });
        buildStep("PICTUREICON", [&] {
          frame->letPICTUREICON(mdl_CoreDevWrapper::hResource()->COMPLETE(group->ICON, 20).toString());
        });
        buildStep("Width", [&] { frame->setWidth(static_cast<float>(l.groupWidth)); });
        buildStep("Height", [&] { frame->setHeight(static_cast<float>(l.rowTop + l.marginY)); });
        // Uses the height read back from the frame, so the next group starts below what the
        // control really occupies, with two margins between them.
        buildStep("group top", [&] { l.groupTop += static_cast<int32_t>(frame->Height()) + 2 * l.marginY; });
        buildStep("FrameMode", [&] {
          frame->letFrameMode(group->EXPANDABLE ? kavrin::ID_FrameMode_Expandable : kavrin::ID_FrameMode_Titlebar);
        });
        buildStep("edges", [&] {
          // Takes the maximum because columns differ in height: with columns ending at 3000 and
          // 4200 the window must fit 4200.
          l.bottomEdge = std::max(l.bottomEdge, static_cast<int32_t>(frame->Top() + frame->Height()));
          l.rightEdge = std::max(l.rightEdge, static_cast<int32_t>(frame->Left() + frame->Width()));
        });
      }
    }
  }

  // 3. The window around the frames, the bar and the status strip.
  buildStep("window", [&] {
    // Width() - ScaleWidth() is the share of the window's own borders. A bar of 1455, borders of
    // 90, a right edge of 3750 and two margins of 75 give 5445. The height follows the same rule
    // with the status strip and the title bar.
    setWidth(bar_Buttons().Width() + (Width() - ScaleWidth()) + static_cast<float>(l.rightEdge + 2 * l.marginX));
    setHeight(bar_Status().Height() + (Height() - ScaleHeight()) + static_cast<float>(l.bottomEdge + 2 * l.marginY));
  });
}

// Does double duty: in both passes it works out the wanted width and the height of the row, and in
// the second pass with a frame at hand it also creates the controls. Keeping both in one place
// makes the two passes advance by the same rules.
void frm_DialogUniversal::buildItem(Layout& l, int pass, kavrin::ctl_Frame* frame, int16_t g, int32_t i, int32_t n,
                                    cls_DialogUniversalItem& item) {
  const int32_t kind = item.SORT;
  // Group and item positions are part of the name, such as "g2c3_Ort", so two items with the same
  // NAME do not collide.
  const std::string base = "g" + std::to_string(g) + "c" + std::to_string(i) + "_" + item.NAME();
  const std::string tag = std::to_string(n);
  // Indexes the template arrays. The number runs on across all groups and starts at 1, so each
  // loaded element is unique on the form and none is the template.
  const auto element = static_cast<int16_t>(n);
  const bool build = pass == 2 && frame != nullptr;
  const int32_t labelLeft = 2 * l.marginX;
  // Labels start two margins in, and controls follow after the label column and one more margin.
  // The group width computed in build() relies on this sum.
  const int32_t controlLeft = 2 * l.marginX + l.labelWidth + l.marginX;
  const int32_t lengthTwips = uniToTwips(item.LENGTH, l.tppX);

  // The caption label, for every kind but the separator.
  if (build && kind != stavik::ID_DialogItem_Seperator) {
    forms::Label* label = nullptr;
    buildStep("caption", [&] {
      label = &dynamic_cast<forms::Label&>(uniAddedControl(*frame, "Label", "Caption_" + base));
    });
    if (label != nullptr) {
      buildStep("Visible", [&] { label->setVisible(true); });
      buildStep("Left", [&] { label->setLeft(static_cast<float>(labelLeft)); });
      buildStep("Top", [&] { label->setTop(static_cast<float>(l.rowTop)); });
      buildStep("Width", [&] { label->setWidth(static_cast<float>(l.labelWidth)); });
      buildStep("Height", [&] { label->setHeight(static_cast<float>(l.rowHeight)); });
      buildStep("Caption", [&] { label->setCaption(uniCaptionLabel(item.CAPTION)); });
      buildStep("FontBold", [&] { label->setFontBold(false); });
      // The prefix keeps the label from being found when answerPass looks for the bare item
      // number.
      buildStep("Tag", [&] { label->setTag("caption_" + tag); });
    }
  }

  // What the kind asks of the layout.
  int32_t advance = 0;
  const int32_t minimum = 5 * l.marginX;
  // Lifts an item lower than one row to row height: 10 pixels are 150 twips, less than 315, so the
  // height becomes 21 pixels. The new value is stored in the item itself and therefore stays in
  // the caller's description.
  auto raiseHeight = [&] {
    if (uniToTwips(item.Height, l.tppX) < l.rowHeight) item.Height = static_cast<int32_t>(std::lround(l.rowHeight / l.tppX));
  };
  switch (kind) {
    case stavik::ID_DialogItem_Label: advance = l.rowHeight + l.marginX; break;
    case stavik::ID_DialogItem_Seperator:
      buildStep("separator height", [&] {
        advance = static_cast<int32_t>(control<forms::Control>("dyn_Seperator", 0).Height()) + 2 * l.marginY;
      });
      break;
    case stavik::ID_DialogItem_Text:
    case stavik::ID_DialogItem_Long:
    case stavik::ID_DialogItem_Double:
    case stavik::ID_DialogItem_Dropdown:
    case stavik::ID_DialogItem_Combolist:
      // An item without a length still gets five margins, 375 twips at the usual margin of 75.
      l.wanted = std::max(lengthTwips, minimum);
      advance = l.rowHeight + l.marginX;
      break;
    case stavik::ID_DialogItem_TextMultiline:
    case stavik::ID_DialogItem_Listbox:
    case stavik::ID_DialogItem_Checklist:
      l.wanted = std::max(lengthTwips, minimum);
      raiseHeight();
      advance = uniToTwips(item.Height, l.tppX) + l.marginX;
      break;
    case stavik::ID_DialogItem_Boolean:
      l.wanted = 20 * l.marginX;
      advance = l.rowHeight + l.marginX;
      break;
    case stavik::ID_DialogItem_Date:
      // There is no length to go by for a date, so the width comes from a sample text with extra
      // characters behind the date.
      buildStep("date width", [&] { l.wanted = static_cast<int32_t>(TextWidth("99.99.9999+++++")); });
      advance = l.rowHeight + l.marginX;
      break;
    case stavik::ID_DialogItem_Checkbox:
      l.wanted = 3 * l.marginX;
      advance = l.rowHeight + l.marginX;
      break;
    case stavik::ID_DialogItem_Optionbutton: {
      // The first part is the label and each further part is a button with a row of its own.
      // "Farbe|Rot|Blau" advances by 2 * 315 + 75 = 705 twips. The check for an empty list avoids
      // subtracting 1 from an unsigned 0.
      const std::vector<std::string> parts = hUniversalParts(item.CAPTION);
      int32_t widest = 0;
      buildStep("option width", [&] {
        for (const std::string& p : parts) widest = std::max(widest, static_cast<int32_t>(TextWidth(p)) + 5 * l.marginX);
      });
      l.wanted = widest;
      advance = static_cast<int32_t>(parts.empty() ? 0 : parts.size() - 1) * l.rowHeight + l.marginX;
      break;
    }
    // An unknown kind leaves the advance at 0, so the next item starts at the same height.
    default: break;
  }

  if (build) {
    const int32_t width = hItemWidth(l.fieldWidth, l.wanted, item.SIZEMODE);
    // The settings every value control gets, in order; a template control sits over the frame.
    auto common = [&](forms::Control& c, bool overFrame) {
      // Template controls lie on the form and need the frame's position added. Controls created
      // inside the frame are placed relative to it and need no shift.
      const float dx = overFrame ? frame->Left() : 0.0f, dy = overFrame ? frame->Top() : 0.0f;
      buildStep("Visible", [&] { c.setVisible(true); });
      buildStep("Left", [&] { c.setLeft(dx + static_cast<float>(controlLeft)); });
      buildStep("Top", [&] { c.setTop(dy + static_cast<float>(l.rowTop)); });
      buildStep("ToolTipText", [&] { c.setToolTipText(item.TOOPLTIP); });
      buildStep("Width", [&] { c.setWidth(static_cast<float>(width)); });
    };
    auto created = [&](const char* cls, const std::string& name) -> forms::Control* {
      forms::Control* c = nullptr;
      buildStep("control", [&] { c = &uniAddedControl(*frame, cls, name); });
      return c;
    };
    // Returns null when the element cannot be loaded. The callers' casts turn that, or an
    // unexpected type, into a skipped control, and the build goes on with the next item.
    auto loaded = [&](const char* array) -> forms::Control* {
      forms::Control* c = nullptr;
      buildStep("control", [&] { c = &loadElement(array, element); });
      return c;
    };
    // A loaded template control is a sibling of the frame, not its child, and would be covered by
    // it without being brought forward.
    auto toFront = [&](forms::Control& c) { buildStep("ZOrder", [&] { c.ZOrder(Variant(int16_t{0})); }); };
    auto property = [&](const char* key) { return item.PROPERTIES()->PROPERTY(key); };

    switch (kind) {
      case stavik::ID_DialogItem_Seperator:
        // The line starts 2 pixels inside the frame and is 6 pixels narrower than it, leaving 4
        // pixels on the right. It gets no tag because it has no answer to read back.
        if (forms::Control* c = loaded("dyn_Seperator")) {
          buildStep("Visible", [&] { c->setVisible(true); });
          buildStep("Left", [&] { c->setLeft(frame->Left() + static_cast<float>(2 * l.tppX)); });
          buildStep("Top", [&] { c->setTop(frame->Top() + static_cast<float>(l.rowTop + l.marginY / 2)); });
          buildStep("ToolTipText", [&] { c->setToolTipText(item.TOOPLTIP); });
          buildStep("Width", [&] { c->setWidth(frame->Width() - static_cast<float>(6 * l.tppX)); });
          toFront(*c);
        }
        break;
      case stavik::ID_DialogItem_Text:
      case stavik::ID_DialogItem_Long:
      case stavik::ID_DialogItem_Double:
        if (auto* t = dynamic_cast<forms::TextBox*>(created("TextBox", base))) {
          common(*t, false);
          buildStep("Height", [&] { t->setHeight(static_cast<float>(l.rowHeight)); });
          buildStep("Text", [&] { t->setText(item.CONTENT.toString()); });
          buildStep("FontBold", [&] { t->setFontBold(false); });
          buildStep("Tag", [&] { t->setTag(tag); });
          buildStep("PasswordChar", [&] {
            const Variant mask = property("PASSWORDCHAR");
            if (!mask.isEmpty()) t->setPasswordChar(mask.toString());
          });
        }
        break;
      case stavik::ID_DialogItem_TextMultiline: {
        // The scroll bars are part of each template's design, so the choice is made by picking an
        // array: 3 means both bars, 2 the vertical one. Any other value, no value or a failed read
        // keeps the template without bars.
        const char* array = "dyn_Multiline";
        buildStep("SCROLLBARS", [&] {
          const Variant bars = property("SCROLLBARS");
          const double v = bars.isEmpty() ? 0.0 : bars.toDouble();
          if (v == 3) array = "dyn_MultilineXY";
          else if (v == 2) array = "dyn_MultilineY";
        });
        if (auto* t = dynamic_cast<forms::TextBox*>(loaded(array))) {
          common(*t, true);
          buildStep("Height", [&] { t->setHeight(static_cast<float>(uniToTwips(item.Height, l.tppX))); });
          buildStep("Text", [&] { t->setText(item.CONTENT.toString()); });
          buildStep("FontBold", [&] { t->setFontBold(false); });
          buildStep("Tag", [&] { t->setTag(tag); });
          toFront(*t);
        }
        break;
      }
      case stavik::ID_DialogItem_Boolean:
        if (auto* b = dynamic_cast<forms::ComboBox*>(created("ComboBox", base))) {
          common(*b, false);
          // The order of the entries carries the meaning: index 0 is yes and 1 is no, both for the
          // preselection below and when answerPass reads the choice.
          buildStep("AddItem", [&] {
            b->AddItem("Ja", Variant::missing());
            b->AddItem("Nein", Variant::missing());
          });
          buildStep("ListIndex", [&] { b->setListIndex(item.CONTENT.toBool() ? 0 : 1); });
          buildStep("FontBold", [&] { b->setFontBold(false); });
          buildStep("Tag", [&] { b->setTag(tag); });
        }
        break;
      case stavik::ID_DialogItem_Date:
        if (auto* p = dynamic_cast<forms::DTPicker*>(loaded("dyn_DTPicker"))) {
          common(*p, true);
          buildStep("Height", [&] { p->setHeight(static_cast<float>(l.rowHeight)); });
          buildStep("Value", [&] { p->setValue(item.CONTENT); });
          buildStep("Tag", [&] { p->setTag(tag); });
          toFront(*p);
        }
        break;
      case stavik::ID_DialogItem_Checkbox:
        if (auto* b = dynamic_cast<forms::CheckBox*>(created("CheckBox", base))) {
          // Sets its properties without common() because the box has a fixed width of three
          // margins, whatever the item's size mode says.
          buildStep("Visible", [&] { b->setVisible(true); });
          buildStep("Left", [&] { b->setLeft(static_cast<float>(controlLeft)); });
          buildStep("Top", [&] { b->setTop(static_cast<float>(l.rowTop)); });
          buildStep("ToolTipText", [&] { b->setToolTipText(item.TOOPLTIP); });
          buildStep("Width", [&] { b->setWidth(static_cast<float>(3 * l.marginX)); });
          buildStep("Height", [&] { b->setHeight(static_cast<float>(l.rowHeight)); });
          buildStep("Value", [&] {
            // The sign is dropped so that a true value stored as -1 ticks the box like 1; empty
            // content leaves it clear.
            const double v = item.CONTENT.isEmpty() ? 0.0 : std::fabs(item.CONTENT.toDouble());
            b->setValue(static_cast<int16_t>(std::lround(v)));
          });
          buildStep("Tag", [&] { b->setTag(tag); });
        }
        break;
      case stavik::ID_DialogItem_Optionbutton: {
        const std::vector<std::string> parts = hUniversalParts(item.CAPTION);
        // The item's own borderless holder makes its buttons one choice of their own.
        forms::Control* holder = created("PictureBox", base + "_Choice");
        if (auto* box = dynamic_cast<forms::PictureBox*>(holder)) {
          buildStep("holder", [&] {
            box->setBorderStyle(0);
            box->setBackColor(frame->BackColor());
            // Reserves one row per button and at least one row, so a caption without choices still
            // gives the holder a height.
            box->Move(static_cast<float>(controlLeft), Variant(static_cast<float>(l.rowTop)),
                      Variant(static_cast<float>(width)),
                      Variant(static_cast<float>(std::max<size_t>(parts.size(), 2) - 1) * static_cast<float>(l.rowHeight)));
            box->setVisible(true);
          });
        }
        // Counts parts from 1, where part 1 is the label, so the first button is number 2 and its
        // text is parts[1].
        for (size_t k = 2; k <= parts.size() && holder != nullptr; ++k) {
          forms::OptionButton* o = nullptr;
          buildStep("control", [&] {
            o = &dynamic_cast<forms::OptionButton&>(addControl("OptionButton", base + "_" + std::to_string(k), holder));
          });
          if (o == nullptr) continue;
          buildStep("Visible", [&] { o->setVisible(true); });
          buildStep("Left", [&] { o->setLeft(0); });
          // Measured from the top of the holder, not the frame: button 2 sits at 0 and button 3
          // one row below.
          buildStep("Top", [&] { o->setTop(static_cast<float>(static_cast<int32_t>(k - 2) * l.rowHeight)); });
          buildStep("ToolTipText", [&] { o->setToolTipText(item.TOOPLTIP); });
          buildStep("Width", [&] { o->setWidth(static_cast<float>(width)); });
          buildStep("Height", [&] { o->setHeight(static_cast<float>(l.rowHeight)); });
          buildStep("Value", [&] {
            // The content numbers the choices from 1. With "Farbe|Rot|Blau" a content of 2 matches
            // k = 3 and selects "Blau"; 0 or empty content selects none.
            const double chosen = item.CONTENT.isEmpty() ? 0.0 : item.CONTENT.toDouble();
            o->setValue(chosen + 1 == static_cast<double>(k));
          });
          buildStep("Caption", [&] { o->setCaption(parts[k - 1]); });
          buildStep("FontBold", [&] { o->setFontBold(false); });
          // The part number is added to the tag, as in "5/2", so answerPass can ask each button of
          // the item in turn.
          buildStep("Tag", [&] { o->setTag(tag + "/" + std::to_string(k)); });
        }
        break;
      }
      case stavik::ID_DialogItem_Dropdown:
      case stavik::ID_DialogItem_Combolist: {
        // The two kinds differ in what their content means: a dropdown holds the index of an
        // entry, while a combo list holds the text, which need not be among the entries.
        const bool pick = kind == stavik::ID_DialogItem_Dropdown;
        if (auto* b = dynamic_cast<forms::ComboBox*>(loaded(pick ? "dyn_Dropdown" : "dyn_Combo"))) {
          common(*b, true);
          buildStep("AddItem", [&] {
            const std::vector<std::string> parts = hUniversalParts(item.CAPTION);
            for (size_t k = 1; k < parts.size(); ++k) b->AddItem(parts[k], Variant::missing());
          });
          if (pick) {
            buildStep("ListIndex", [&] {
              std::string text = item.CONTENT.toString();
              // The index counts from 0, unlike the option buttons, so a content of 0 selects the
              // first entry.
              b->setListIndex(static_cast<int16_t>(stavik::cls_Math::value(text)));
            });
          } else {
            buildStep("Text", [&] { b->setText(item.CONTENT.toString()); });
          }
          buildStep("FontBold", [&] { b->setFontBold(false); });
          buildStep("Tag", [&] { b->setTag(tag); });
          toFront(*b);
        }
        break;
      }
      case stavik::ID_DialogItem_Listbox:
        if (auto* b = dynamic_cast<forms::ListBox*>(loaded("dyn_Listbox"))) {
          common(*b, true);
          buildStep("Height", [&] { b->setHeight(static_cast<float>(uniToTwips(item.Height, l.tppX))); });
          buildStep("AddItem", [&] {
            const std::vector<std::string> parts = hUniversalParts(item.CAPTION);
            for (size_t k = 1; k < parts.size(); ++k) b->AddItem(parts[k], Variant::missing());
          });
          buildStep("FontBold", [&] { b->setFontBold(false); });
          buildStep("Tag", [&] { b->setTag(tag); });
          toFront(*b);
          // A preselection outside the entries leaves the list without one, silently.
          try {
            b->setListIndex(static_cast<int16_t>(item.CONTENT.isEmpty() ? 0 : item.CONTENT.toDouble()));
          } catch (const std::exception&) {
          }
        }
        break;
      case stavik::ID_DialogItem_Checklist:
        if (auto* v = dynamic_cast<forms::ListView*>(loaded("dyn_Checklist"))) {
          common(*v, true);
          buildStep("Height", [&] { v->setHeight(static_cast<float>(uniToTwips(item.Height, l.tppX))); });
          buildStep("ListItems", [&] {
            const std::vector<std::string> parts = hUniversalParts(item.CAPTION);
            // The content is a list of tags such as "a|c". Rows are matched by tag and not by
            // their shown text, so texts may change without losing the ticks.
            const auto chosen = make<stavik::cls_Collection>();
            chosen->IMPORT(item.CONTENT.toString(), "|");
            for (size_t k = 1; k < parts.size(); ++k) {
              const UniversalCheckEntry e = hUniversalCheckEntry(parts[k]);
              Ref<forms::ListItem> row = v->ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(e.text),
                                                              Variant::missing(), Variant::missing());
              row->setTag(Variant(e.tag));
              if (chosen->EXISTS(e.tag)) row->setChecked(true);
            }
          });
          buildStep("Tag", [&] { v->setTag(tag); });
          toFront(*v);
        }
        break;
      default: break;
    }
  }
  // Moves on even if the control could not be created, which leaves a gap but keeps the following
  // rows where they were planned.
  l.rowTop += advance;
}

// Places the window at the first paint, when the build has already settled its size. The flag is
// set before the move, so later paints do not pull back a window the user has moved. Position
// modes other than the two below leave the window where it is.
void frm_DialogUniversal::Form_Paint() {
  if (placed_) return;
  placed_ = true;
  steps({[&] {
    const Ref<cls_DialogUniversal> d = vDialog();
    if (d->POSITIONMODE == stavik::ID_DialogUniPos_CenterScreen) {
      const Ref<forms::Screen> screen = forms::screenObject();
      // Half of the space left over: a screen 28800 wide and a window of 5400 give a left edge of
      // 11700.
      setLeft((screen->Width() - Width()) / 2);
      setTop((screen->Height() - Height()) / 2);
    } else if (d->POSITIONMODE == stavik::ID_DialogUniPos_Manual) {
      setLeft(static_cast<float>(d->POSITIONX));
      setTop(static_cast<float>(d->POSITIONY));
    }
  }});
}

// ---- answers ------------------------------------------------------------------------------------

void frm_DialogUniversal::command(const std::string& pScript) {
  // OK does not close the window by itself; answerPass does so once all the answers have been
  // read. A command that matches none of the three is ignored.
  if (isCommand(pScript, "DIALOG.OK();")) {
    answerPass();
  } else if (isCommand(pScript, "DIALOG.ABORT();")) {
    // Aborting does not restore contents, so items already written by an earlier OK that stopped
    // halfway keep those answers.
    vOK = false;
    unloadForm(forms::vbFormCode);
  } else if (isCommand(pScript, "DIALOG.HELP();")) {
    steps({[&] {
      const std::string help = vDialog()->HELPTEXT;
      if (help.empty())
        mdl_CoreDevWrapper::hDialog()->ERRMSG("F\xFCr diesen Dialog gibt es keinen Hilfetext", "", nullptr, nullptr);
      else
        mdl_CoreDevWrapper::hDialog()->QUICKHELP(help, "", nullptr);
    }});
  }
}

// Reads the items in the order in which they were built and writes each answer into its item.
// There are three ways out: success closes the window, while an empty required field or an error
// leaves it open for another try.
void frm_DialogUniversal::answerPass() {
  Ref<cls_DialogUniversal> d;
  Ref<cls_DialogUniversalItem> item;
  bool taken = false;
  // Any failure ends the pass with the dialog open: the failing item and those after it keep
  // their values, vOK stays as it was.
  auto fail = [&](const std::string& description) {
    std::string text = "Beim Verarbeiten der Eingaben des Dialogs " + title();
    text += taken ? " ist ein Fehler im Element " + (item ? item->NAME() : std::string()) + " aufgetreten: "
                  : " ist ein Fehler aufgetreten: ";
    text += description + kUniBuildTail;
    try {
      mdl_CoreDevWrapper::hDialog()->ERRMSG(text, "", nullptr, nullptr);
    } catch (const std::exception&) {
    }
  };
  // The first empty required field: its message, the focus on its control, the pass ends.
  auto required = [&](forms::Control* c) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG("Sie m\xFCssen das Feld '" + uniCaptionLabel(item->CAPTION) + "' ausf\xFCllen!", "",
                                          nullptr, nullptr);
    // Option buttons pass null here, since the item has no single control that could take the
    // focus.
    if (c != nullptr) c->SetFocus();
  };
  try {
    d = vDialog();
    int32_t n = 0;
    const int32_t groups = d->GROUPS()->count();
    for (int32_t g = 1; g <= groups; ++g) {
      const Ref<stavik::cls_DialogUniversalGroup> group = d->GROUPS()->ITEM(Variant(g), true);
      if (!group) continue;
      for (int32_t i = 1; i <= group->count(); ++i) {
        // Must count missing items as build() does, since the number is the sole link between an
        // item and its control.
        ++n;
        item = group->ITEM(Variant(i), true);
        taken = true;
        if (!item) continue;
        const int32_t kind = item->SORT;
        const std::string tag = std::to_string(n);
        uniInjected(item->NAME(), "read");
        auto valueControl = [&]() -> forms::Control& {
          // The search starts at the form because a value control may lie inside a frame or
          // directly on the form, depending on its kind.
          forms::Control* c = hFindByTag(*this, tag);
          if (c == nullptr) raise(err::ObjectNotSet, "no control for " + item->NAME());
          return *c;
        };
        Variant answer;
        switch (kind) {
          case stavik::ID_DialogItem_Text:
          case stavik::ID_DialogItem_TextMultiline:
          case stavik::ID_DialogItem_Combolist: {
            forms::Control& c = valueControl();
            // Text is read by name because these kinds use different controls, a text box or a
            // combo box, that share this property. A field holding just blanks is not empty and
            // passes the required check.
            const std::string text = dispatch::get(c.self(), "Text").toString();
            if (item->MUSTFILL && text.empty()) return required(&c);
            answer = Variant(text);
            break;
          }
          case stavik::ID_DialogItem_Long:
          case stavik::ID_DialogItem_Double: {
            std::string text = dispatch::get(valueControl().self(), "Text").toString();
            double v = mdl_CoreDevWrapper::hMath()->VALUE(text);
            // Cuts towards zero, so 3.9 becomes 3 and -3.9 becomes -3. The answer is still stored
            // as a double.
            if (kind == stavik::ID_DialogItem_Long) v = std::trunc(v);
            answer = Variant(v);
            break;
          }
          case stavik::ID_DialogItem_Boolean:
            // Index 0 is the "Ja" entry added in buildItem; a box with nothing selected also reads
            // as false.
            answer = Variant(dispatch::get(valueControl().self(), "ListIndex").toLong() == 0);
            break;
          case stavik::ID_DialogItem_Date: answer = dispatch::get(valueControl().self(), "Value"); break;
          case stavik::ID_DialogItem_Checkbox:
            answer = Variant(static_cast<int32_t>(std::abs(dispatch::get(valueControl().self(), "Value").toLong())));
            break;
          case stavik::ID_DialogItem_Optionbutton: {
            const std::vector<std::string> parts = hUniversalParts(item->CAPTION);
            // Stands for no choice. The search ends at the first button that is set and stores its
            // number from 1, the same numbering the preselection uses.
            answer = Variant(int16_t{-1});
            for (size_t k = 2; k <= parts.size(); ++k) {
              forms::Control* o = hFindByTag(*this, tag + "/" + std::to_string(k));
              if (o == nullptr) raise(err::ObjectNotSet, "no control for " + item->NAME());
              if (dispatch::get(o->self(), "Value").toBool()) {
                answer = Variant(static_cast<int32_t>(k - 1));
                break;
              }
            }
            if (item->MUSTFILL && answer.toLong() == -1) return required(nullptr);
            break;
          }
          case stavik::ID_DialogItem_Dropdown:
          case stavik::ID_DialogItem_Listbox:
            // Stores the index counted from 0, as the build expects it when the same description
            // is shown again.
            answer = Variant(static_cast<int16_t>(dispatch::get(valueControl().self(), "ListIndex").toLong()));
            break;
          case stavik::ID_DialogItem_Checklist: {
            auto* view = dynamic_cast<forms::ListView*>(&valueControl());
            if (view == nullptr) raise(err::TypeMismatch, item->NAME());
            const auto ticked = make<stavik::cls_Collection>();
            const Ref<forms::ListViewItems> rows = view->ListItemsObject();
            for (int32_t r = 1; r <= rows->Count(); ++r) {
              const Ref<forms::ListItem> row = rows->Item(Variant(r));
              // Collects the tags in row order, not in the order in which the user ticked them.
              if (row->Checked()) ticked->add(row->Tag().toString());
            }
            // Joined with the same bar that the build splits on, so the answer can serve as the
            // preselection the next time.
            answer = Variant(ticked->LIST("", "|", ""));
            break;
          }
          default: continue;  // labels, separators and unknown kinds have no answer
        }
        // Written item by item, so when the pass stops, the items before that point already hold
        // their new answers.
        item->CONTENT = answer;
      }
    }
  } catch (const std::exception& e) {
    return fail(std::string(e.what()));
  }
  // Set before the window is unloaded, so that whoever waits for it to close already finds the
  // result.
  vOK = true;
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::gorvan
