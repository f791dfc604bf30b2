/*
 * Builds a rich text editor from a toolbar, a font list, a size list and a rich text box. The
 * parts are created in windowCreated; until then content lives as RTF in pendingRtf_, and the text
 * properties work on that. Afterwards toolbar clicks go through buttonClick to the box's
 * selection, the two lists apply font and size, and selectionChanged carries the selection's font
 * back into the lists. The flags completing_ and applying_ keep these two directions from
 * triggering each other. The layout method places the parts and does nothing while one of them is
 * absent.
 */
#include "controls/text/ctl_Editor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Form.h"
#include "platform/forms/SendKeys.h"

namespace zrv::kavrin {

namespace {

// The toolbar's buttons in order: key (empty for the two place holders), tool tip, picture key.
struct ButtonRow {
  const char* key;
  const char* tip;
};
// Position matters for the two entries without a key: makeParts sizes the first one for the font
// list, and layout puts the size list on the last. Some tips are split into two literals because a
// hex escape swallows following hex digits, so the "c" after \xFC would otherwise become part of
// it.
constexpr std::array<ButtonRow, 17> kButtons{{
    {"", "Schriftart"},
    {"cut", "Ausschneiden"},
    {"copy", "Kopieren"},
    {"paste", "Einf\xFCgen"},
    {"undo", "R\xFC" "ckg\xE4ngig"},
    {"bold", "Fett"},
    {"italic", "Kursiv"},
    {"underline", "Unterstrichen"},
    {"bullet", "Aufz\xE4hlungsliste"},
    {"indent", "Einr\xFC" "cken"},
    {"reindent", "Einr\xFC" "ckung entfernen"},
    {"left", "Links ausrichten"},
    {"center", "Zentrieren"},
    {"right", "Rechts ausrichten"},
    {"color", "Farbe bestimmen"},
    {"picture", "Bild einf\xFCgen"},
    {"", "Scrhiftgr\xF6sse"},
}};

// Each key used in kButtons has to appear here too, since the buttons name their pictures by it. A
// trailing 2 asks buttonPicture for the grey variant.
constexpr const char* kImageKeys[] = {"color",  "copy",  "cut",       "paste",     "picture", "redo",
                                      "undo",   "bold",  "bullet",    "center",    "count",   "indent",
                                      "italic", "left",  "right",     "reindent",  "underline", "color2",
                                      "paste2", "undo2", "copy2",     "cut2",      "picture2", "lt"};

// The combos' places in the toolbar (twips), as designed.
constexpr float kFontLeft = 60, kFontTop = 60, kFontWidth = 1695;
constexpr float kSizeWidth = 915;
constexpr float kPlaceExtra = 90;
constexpr int32_t kIndentStep = 200;
constexpr int32_t kPictureSize = 16;
constexpr uint32_t kMask = 0xFFFF00FFu;  // magenta: shows through

// Gives a shared reference to a newly added part under its real type, or null when the control is
// of another type.
template <class T>
Ref<T> editorPart(forms::Control& c) {
  return std::dynamic_pointer_cast<T>(c.selfAs<forms::Control>());
}

// A small picture for a button: a shape in the button's colour on magenta. The shapes tell the
// buttons apart (lines for the alignments and indents, a swatch for the colour ...).
draw::Picture buttonPicture(const std::string& key) {
  draw::Image image;
  image.width = kPictureSize;
  image.height = kPictureSize;
  image.pixels.assign(static_cast<size_t>(kPictureSize * kPictureSize), kMask);
  // Points outside the 16 by 16 square are dropped, so the shapes below can't write past the pixel
  // array.
  auto put = [&](int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < kPictureSize && y < kPictureSize)
      image.pixels[static_cast<size_t>(y * kPictureSize + x)] = c;
  };
  // Both corners are included: columns 2 to 3 make a bar two pixels wide.
  auto rect = [&](int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, c);
  };
  // "color2" is drawn as "color" with grey ink. Parts with a fixed colour, such as the swatch,
  // look the same in both variants.
  const bool second = key.size() > 1 && key.back() == '2';
  const uint32_t ink = second ? 0xFF808080u : 0xFF000000u;
  const std::string k = second ? key.substr(0, key.size() - 1) : key;
  if (k == "left" || k == "center" || k == "right") {
    for (int row = 0; row < 5; ++row) {
      const int w = (row % 2 == 0) ? 12 : 8;
      // Long rows are 12 wide, short ones 8. A short row covers columns 2 to 9 for left, 4 to 11
      // for center and 6 to 13 for right, while the long rows cover 2 to 13 in all three.
      const int x0 = k == "left" ? 2 : k == "right" ? 14 - w : 8 - w / 2;
      rect(x0, 3 + row * 2, x0 + w - 1, 3 + row * 2, ink);
    }
  } else if (k == "indent" || k == "reindent") {
    for (int row = 0; row < 5; ++row) rect(7, 3 + row * 2, 13, 3 + row * 2, ink);
    // Three columns shrinking from 5 pixels to 3 to 1 form an arrow head. For "indent" they run
    // from column 2 to 4 and point right; for "reindent" they run from 4 to 2 and point left.
    for (int i = 0; i < 3; ++i) rect(k == "indent" ? 2 + i : 4 - i, 5 + i, k == "indent" ? 2 + i : 4 - i, 9 - i, 0xFF0000C0u);
  } else if (k == "bullet" || k == "count") {
    for (int row = 0; row < 3; ++row) {
      rect(2, 3 + row * 4, 3, 4 + row * 4, 0xFF0000C0u);
      rect(6, 4 + row * 4, 13, 4 + row * 4, ink);
    }
  } else if (k == "bold") {
    rect(4, 2, 6, 13, ink);
    rect(4, 2, 10, 3, ink);
    rect(4, 7, 10, 8, ink);
    rect(4, 12, 10, 13, ink);
    rect(10, 3, 11, 6, ink);
    rect(10, 9, 11, 12, ink);
  } else if (k == "italic") {
    // The stroke moves one column left every three rows, from columns 10 and 11 at the top to 7
    // and 8 at the bottom.
    for (int y = 2; y <= 13; ++y) rect(10 - (y - 2) / 3, y, 11 - (y - 2) / 3, y, ink);
  } else if (k == "underline") {
    rect(4, 2, 5, 10, ink);
    rect(10, 2, 11, 10, ink);
    rect(5, 10, 10, 11, ink);
    rect(3, 13, 12, 13, ink);
  } else if (k == "color") {
    rect(3, 2, 12, 10, ink);
    rect(4, 3, 11, 9, 0xFFFFFFFFu);
    rect(2, 12, 13, 14, 0xFFFF0000u);
  } else if (k == "picture") {
    rect(1, 3, 14, 12, ink);
    rect(2, 4, 13, 11, 0xFF80C0FFu);
    for (int x = 2; x <= 13; ++x) rect(x, 11 - std::abs(x - 7) / 2, x, 11, 0xFF208020u);
  } else if (k == "cut") {
    for (int i = 0; i < 8; ++i) {
      put(4 + i, 2 + i, ink);
      put(11 - i, 2 + i, ink);
    }
    rect(2, 10, 5, 13, ink);
    rect(10, 10, 13, 13, ink);
  } else if (k == "copy" || k == "paste") {
    rect(2, 2, 9, 11, ink);
    rect(3, 3, 8, 10, 0xFFFFFFFFu);
    rect(6, 5, 13, 14, ink);
    rect(7, 6, 12, 13, k == "paste" ? 0xFFFFE080u : 0xFFFFFFFFu);
  } else if (k == "undo" || k == "redo") {
    rect(4, 5, 11, 6, ink);
    rect(11, 6, 12, 11, ink);
    rect(k == "undo" ? 2 : 11, 3, k == "undo" ? 3 : 12, 8, ink);
  } else {
    rect(5, 5, 10, 10, ink);
  }
  return draw::Picture::fromBitmap(std::move(image));
}

// Val: the number at the text's start, 0 when there is none.
double leadingNumber(const std::string& text) {
  // Text after the number is ignored: "12 pt" gives 12. When strtod consumes nothing, as with
  // "abc" or empty text, end stays at begin and the result is 0.
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  return end == begin ? 0 : v;
}

}  // namespace

ZRV_CLASS(ctl_Editor, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_Editor;
  forms::declareUserControlMembers(c);
  c.prop("ToolbarShow", &C::ToolbarShow, &C::letToolbarShow);
  c.prop("TEXT", &C::TEXT, &C::letTEXT);
  c.prop("TextRTF", &C::TextRTF, &C::letTextRTF);
}

const std::vector<int32_t>& ctl_Editor::fontSizes() {
  static const std::vector<int32_t> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  return sizes;
}

ctl_Editor::ctl_Editor() : ChromeControl("ctl_Editor") {}

void ctl_Editor::UserControl_Initialize() {}

void ctl_Editor::windowCreated() {
  ChromeControl::windowCreated();
  // An existing box means the parts were built by an earlier call; building them again would add a
  // second set.
  if (box_) return;
  chromeStep([&] { makeParts(); });
  // Content assigned before the window existed moves into the box here. From now on the text
  // properties talk to the box, so the pending copy is dropped.
  if (box_ && !pendingRtf_.empty()) chromeStep([&] { box_->setTextRTF(pendingRtf_); });
  pendingRtf_.clear();
  layout();
}

// The order carries dependencies: the pictures come before the buttons that name them, the toolbar
// before the two lists placed inside it, and the event handlers last, so that filling the lists
// does not run them.
void ctl_Editor::makeParts() {
  images_ = make<forms::ImageList>();
  makeImages();
  bar_ = editorPart<forms::Toolbar>(addConstituent("MSComctlLib.Toolbar", "bar_Tools"));
  bar_->Move(0, Variant(0.0), Variant(6525.0), Variant(390.0));
  chromeStep([&] { bar_->setImageListObject(images_); });
  auto buttons = std::dynamic_pointer_cast<forms::Buttons>(bar_->ButtonsObject());
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonRow& row = kButtons[i];
    const bool holder = row.key[0] == '\0';
    Variant picture = holder ? Variant() : Variant(std::string(row.key));
    const int16_t style = holder ? forms::tbrPlaceholder
                                 : (std::string(row.key) == "color" ? forms::tbrDropdown : forms::tbrDefault);
    auto b = std::dynamic_pointer_cast<forms::Button>(buttons->Add(Variant::missing(), Variant(std::string(row.key)),
                                                                   Variant::missing(), Variant(style), picture));
    b->setToolTipText(row.tip);
    // The placeholders reserve room for the lists lying on top of them: 1695 + 2 * 60 = 1815 twips
    // for the font list and 915 + 90 = 1005 for the size list.
    if (holder) b->setWidth(i == 0 ? kFontWidth + 2 * kFontLeft : kSizeWidth + kPlaceExtra);
  }
  font_ = editorPart<forms::ComboBox>(addConstituent("ComboBox", "lst_Font"));
  font_->setContainer(bar_);
  font_->Move(kFontLeft, Variant(static_cast<double>(kFontTop)), Variant(static_cast<double>(kFontWidth)), Variant());
  chromeStep([&] {
    font_->setFontName("Tahoma");
    font_->setFontSize(8.25f);
  });
  // The list is sorted; the screen's fonts come in the font engine's order.
  chromeStep([&] {
    mdl_Screen::hFillFonts(font_);
    std::vector<std::string> names;
    for (int16_t i = 0; i < font_->ListCount(); ++i) names.push_back(font_->List(i));
    // Compared without regard to case. The order also decides completion, which takes the first
    // entry that fits the typed text.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    font_->Clear();
    for (const std::string& n : names) font_->AddItem(n, Variant::missing());
  });
  chromeStep([&] { font_->setText("Arial"); });
  size_ = editorPart<forms::ComboBox>(addConstituent("ComboBox", "lst_Size"));
  size_->setContainer(bar_);
  // Just a starting place; layout moves the list onto the last placeholder and gives the box its
  // final size.
  size_->Move(8580, Variant(static_cast<double>(kFontTop)), Variant(static_cast<double>(kSizeWidth)), Variant());
  chromeStep([&] { size_->setText("8"); });
  for (int32_t s : fontSizes()) size_->AddItem(std::to_string(s), Variant::missing());
  box_ = editorPart<forms::RichTextBox>(addConstituent("RichTextLib.RichTextBox", "txt_RTF"));
  box_->Move(0, Variant(960.0), Variant(5055.0), Variant(3615.0));

  // The handlers capture this directly, so the connections are kept in partEvents_ and
  // UserControl_Terminate clears them.
  partEvents_.emplace_back(bar_->ButtonClick.connect([this](Ref<forms::Button> b) {
    if (b) buttonClick(b->Key());
  }));
  partEvents_.emplace_back(bar_->ButtonDropDown.connect([this](Ref<forms::Button> b) {
    if (b && upper(b->Key()) == "COLOR") colorDropDown(b);
  }));
  // Typing merely completes the name. The font reaches the selection on a click or when the list
  // loses focus, and Enter gets there by moving the focus to the box.
  partEvents_.emplace_back(font_->Change.connect([this] { fontChange(); }));
  partEvents_.emplace_back(font_->Click.connect([this] { fontApply(); }));
  partEvents_.emplace_back(font_->LostFocus.connect([this] { fontApply(); }));
  partEvents_.emplace_back(font_->KeyDown.connect([this](int16_t& key, int16_t) {
    if (key == 13) chromeStep([&] { box_->SetFocus(); });
  }));
  partEvents_.emplace_back(size_->Change.connect([this] { sizeApply(); }));
  partEvents_.emplace_back(size_->Click.connect([this] { sizeApply(); }));
  partEvents_.emplace_back(box_->SelChange.connect([this] { selectionChanged(); }));
}

void ctl_Editor::makeImages() {
  images_->setImageWidth(kPictureSize);
  images_->setImageHeight(kPictureSize);
  // The same magenta as kMask without its leading alpha byte; the two have to match for the
  // background to show through.
  images_->setMaskColor(0xFF00FF);
  images_->setUseMaskColor(true);
  auto list = std::dynamic_pointer_cast<forms::ListImages>(images_->ListImagesObject());
  for (const char* key : kImageKeys)
    chromeStep([&] {
      list->Add(Variant::missing(), Variant(std::string(key)),
                Variant(ObjectRef(make<draw::StdPicture>(buttonPicture(key)))));
    });
}

void ctl_Editor::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Goes through letTextRTF, so loading works whether or not the box exists yet.
  chromeStep([&] { letTextRTF(PropBag.ReadProperty("RTF", "").toString()); });
  chromeStep([&] { toolbarShow_ = PropBag.ReadProperty("ToolbarShow", true).toBool(); });
  layout();
}

void ctl_Editor::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("RTF", TextRTF());
  PropBag.WriteProperty("ToolbarShow", toolbarShow_);
}

void ctl_Editor::UserControl_Resize() { layout(); }

void ctl_Editor::UserControl_Terminate() { partEvents_.clear(); }

Variant ctl_Editor::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                             const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (pTopic == "D" || pTopic == "DRAWALL") layout();
  return Variant();
}

void ctl_Editor::letToolbarShow(bool pValue) {
  toolbarShow_ = pValue;
  layout();
}

std::string ctl_Editor::TEXT() const {
  if (!box_) {
    // Before the box exists, a temporary one turns the pending RTF into plain text. letTEXT uses
    // the same way in the other direction, so pendingRtf_ always holds RTF.
    auto b = make<forms::RichTextBox>();
    b->setTextRTF(pendingRtf_);
    return b->Text();
  }
  return box_->Text();
}

void ctl_Editor::letTEXT(const std::string& pValue) {
  if (!box_) {
    auto b = make<forms::RichTextBox>();
    b->setText(pValue);
    pendingRtf_ = b->TextRTF();
    return;
  }
  box_->setText(pValue);
}

std::string ctl_Editor::TextRTF() const {
  if (!box_) {
    auto b = make<forms::RichTextBox>();
    b->setTextRTF(pendingRtf_);
    return b->TextRTF();
  }
  return box_->TextRTF();
}

void ctl_Editor::letTextRTF(const std::string& pValue) {
  if (!box_) {
    pendingRtf_ = pValue;
    return;
  }
  box_->setTextRTF(pValue);
}

void ctl_Editor::layout() {
  // Resizing, property loading and redraw requests can come before the parts exist; windowCreated
  // calls this again once they do.
  if (!bar_ || !box_ || !font_ || !size_) return;
  const double width = ScaleWidth(), height = ScaleHeight();
  if (toolbarShow_) {
    chromeStep([&] {
      bar_->setVisible(true);
      size_->setVisible(true);
      font_->setVisible(true);
    });
    // The width is set before the last button's place is read, so that the positions below belong
    // to the new width.
    chromeStep([&] { bar_->setWidth(static_cast<float>(width)); });
    auto buttons = std::dynamic_pointer_cast<forms::Buttons>(bar_->ButtonsObject());
    Ref<forms::Button> last;
    chromeStep([&] {
      // The collection counts from 1, so the item at Count is the last button, the placeholder for
      // the size list.
      last = std::dynamic_pointer_cast<forms::Button>(buttons->Item(Variant(buttons->Count())));
    });
    if (!last) return;
    chromeStep([&] { size_->Move(last->Left(), Variant(static_cast<double>(last->Top() + font_->Top())), Variant(), Variant()); });
    chromeStep([&] {
      // The box starts three pixels below the last button. At 15 twips per pixel, a button at 30
      // with height 330 gives 30 + 330 + 45 = 405; a control lower than that leaves the box a
      // height of 0.
      const double top = last->Top() + last->Height() + 3 * twipsPerPixelY();
      box_->Move(0, Variant(top), Variant(width), Variant(std::max(0.0, height - top)));
    });
  } else {
    chromeStep([&] {
      bar_->setVisible(false);
      size_->setVisible(false);
      font_->setVisible(false);
    });
    chromeStep([&] { box_->Move(0, Variant(0.0), Variant(width), Variant(height)); });
  }
}

void ctl_Editor::command(const std::string& pKey) { buttonClick(pKey); }

// Keys are compared in upper case, and an unknown or empty key does nothing. The changes apply to
// the box's current selection.
void ctl_Editor::buttonClick(const std::string& key) {
  if (!box_) return;
  const std::string k = upper(key);
  auto clipboard = forms::Clipboard::instance();
  // A selection with mixed formatting reports Null, and that turns the attribute off for the whole
  // selection; a second click then turns it on.
  auto toggle = [](const Variant& v) { return Variant(!v.isNull() && !v.toBool()); };
  auto indent = [&](int32_t step) {
    // Moves the indent by 200 either way, for example from 400 to 600. When the current value
    // can't be read as a number or the new one is refused with an exception, the indent goes back
    // to 0.
    try {
      box_->setSelIndent(Variant(box_->SelIndent().toLong() + step));
    } catch (const std::exception&) {
      chromeStep([&] { box_->setSelIndent(Variant(int32_t{0})); });
    }
  };
  if (k == "CUT" || k == "COPY") {
    chromeStep([&] {
      const std::string selected = box_->SelText();
      // Without a selection the clipboard keeps its content, because the return comes before it is
      // cleared.
      if (selected.empty()) return;
      clipboard->Clear();
      clipboard->SetText(selected);
      if (k == "CUT") box_->setSelText("");
    });
  } else if (k == "PASTE") {
    chromeStep([&] { box_->setSelText(clipboard->GetText()); });
  } else if (k == "UNDO") {
    // Undo is sent as a Ctrl+Z keystroke, which goes to whatever has the focus, so the box must
    // have it first.
    chromeStep([&] { box_->SetFocus(); });
    chromeStep([&] { forms::SendKeys("^z", true); });
  } else if (k == "COLOR") {
    chromeStep([&] {
      auto buttons = std::dynamic_pointer_cast<forms::Buttons>(bar_->ButtonsObject());
      colorDropDown(std::dynamic_pointer_cast<forms::Button>(buttons->Item(Variant(std::string(key)))));
    });
  } else if (k == "BOLD") {
    chromeStep([&] { box_->setSelBold(toggle(box_->SelBold())); });
  } else if (k == "ITALIC") {
    chromeStep([&] { box_->setSelItalic(toggle(box_->SelItalic())); });
  } else if (k == "UNDERLINE") {
    chromeStep([&] { box_->setSelUnderline(toggle(box_->SelUnderline())); });
  } else if (k == "BULLET") {
    chromeStep([&] { box_->setSelBullet(toggle(box_->SelBullet())); });
  } else if (k == "INDENT") {
    indent(kIndentStep);
  } else if (k == "REINDENT") {
    indent(-kIndentStep);
  } else if (k == "LEFT") {
    chromeStep([&] { box_->setSelAlignment(Variant(int32_t{0})); });
  } else if (k == "CENTER") {
    // The alignment numbers don't follow the button order: 0 is left, 1 is right and 2 is centred.
    chromeStep([&] { box_->setSelAlignment(Variant(int32_t{2})); });
  } else if (k == "RIGHT") {
    chromeStep([&] { box_->setSelAlignment(Variant(int32_t{1})); });
  } else if (k == "PICTURE") {
    chromeStep([&] { insertPicture(); });
  }
}

// The picker opens right below the button: the toolbar's screen position plus the button's place.
void ctl_Editor::colorDropDown(const Ref<forms::Button>& button) {
  if (!button || !box_) return;
  auto picker = frm_ControlsColor::current();
  chromeStep([&] {
    auto gui = mdl_GlobalExtern::hAPI()->GUI();
    const Variant bar{ObjectRef(bar_)};
    // The toolbar's position is multiplied up from pixels to twips; the button's own offsets are
    // in twips already and are added as they are.
    const double left = gui->POSLEFT(bar) * twipsPerPixelX() + button->Left();
    const double top = gui->POSTOP(bar) * twipsPerPixelY() + button->Top() + button->Height();
    picker->loadForm();
    picker->Move(static_cast<float>(left), Variant(top), Variant::missing(), Variant::missing());
  });
  // Reset before showing, because the picker may still hold the result of an earlier use. The form
  // is shown modally, so the flag is read after it has closed.
  picker->vOK = false;
  chromeStep([&] {
    Variant owner;
    if (form() != nullptr) owner = Variant(form()->self());
    picker->Show(Variant(static_cast<int16_t>(forms::vbModal)), owner);
  });
  if (picker->vOK) chromeStep([&] { box_->setSelColor(Variant(picker->vColor)); });
}

// The clipboard's text and picture are put back once the box has taken the picture.
void ctl_Editor::insertPicture() {
  const std::string file =
      mdl_GlobalExtern::hDialog()->FILELOAD(lastPicture_, "Bild einf\xFCgen", "Bilddatei|*.bmp;*.jpg;*.gif;*.rle;*.wmf", 1,
                                            "", nullptr, nullptr);
  lastPicture_ = file;
  if (file.empty()) return;
  auto clipboard = forms::Clipboard::instance();
  // Both formats are saved before the clipboard is cleared. The separate flag hadText tells an
  // empty text from no text, while a null savedPicture means there was no picture.
  std::string savedText;
  bool hadText = false;
  Ref<draw::StdPicture> savedPicture;
  chromeStep([&] {
    if (clipboard->GetFormat(forms::vbCFText)) {
      savedText = clipboard->GetText();
      hadText = true;
    }
  });
  chromeStep([&] {
    if (clipboard->GetFormat(forms::vbCFBitmap)) savedPicture = clipboard->GetData();
  });
  chromeStep([&] { clipboard->Clear(); });
  chromeStep([&] { clipboard->SetData(draw::LoadPicture(file)); });
  chromeStep([&] { box_->SetFocus(); });
  // The second argument makes the call wait until the keystroke is processed. Without that, the
  // clearing below could empty the clipboard before the box has pasted.
  chromeStep([&] { forms::SendKeys("^v", true); });
  chromeStep([&] { clipboard->Clear(); });
  if (hadText) chromeStep([&] { clipboard->SetText(savedText); });
  if (savedPicture) chromeStep([&] { clipboard->SetData(savedPicture); });
}

// The first entry at least as long as the typed text that starts with it (any case); -1 for none.
int32_t ctl_Editor::completion(const std::string& typed) const {
  const std::string key = upper(typed);
  for (int16_t i = 0; i < font_->ListCount(); ++i) {
    const std::string entry = font_->List(i);
    // The length test comes first, so a shorter entry never matches. Empty typed text matches the
    // first entry, and therefore yields -1 just for an empty list.
    if (entry.size() >= key.size() && upper(std::string_view(entry).substr(0, key.size())) == key) return i;
  }
  return -1;
}

void ctl_Editor::fontChange() {
  // Writing the completed name raises Change again; the flag stops that inner call from completing
  // a second time.
  if (completing_ || !font_) return;
  completing_ = true;
  chromeStep([&] {
    const std::string typed = font_->Text();
    const int32_t i = completion(typed);
    if (i < 0) return;
    const std::string entry = font_->List(static_cast<int16_t>(i));
    font_->setText(entry);
    // The added part is left selected so that the next key replaces it. If "Ta" completes to
    // "Tahoma", the selection starts at 2 and covers the 4 characters "homa".
    font_->setSelStart(static_cast<int32_t>(typed.size()));
    font_->setSelLength(static_cast<int32_t>(entry.size() - typed.size()));
  });
  completing_ = false;
}

void ctl_Editor::fontApply() {
  if (applying_ || !font_ || !box_) return;
  applying_ = true;
  chromeStep([&] {
    const std::string typed = font_->Text();
    const int32_t i = completion(typed);
    if (i >= 0) {
      const std::string entry = font_->List(static_cast<int16_t>(i));
      font_->setText(entry);
      font_->setSelStart(static_cast<int32_t>(std::min(typed.size(), entry.size())));
      font_->setSelLength(static_cast<int32_t>(entry.size() - std::min(typed.size(), entry.size())));
      box_->setSelFontName(Variant(font_->Text()));
    } else {
      // Text that fits no entry falls back to Arial, in the list as well as in the selection.
      font_->setText("Arial");
      box_->setSelFontName(Variant(std::string("Arial")));
    }
  });
  chromeStep([&] {
    // Reads back what the box now reports, so the list shows the font really in effect. Null, for
    // mixed fonts, leaves the text as it is.
    const Variant shown = box_->SelFontName();
    if (!shown.isNull()) font_->setText(shown.toString());
  });
  applying_ = false;
}

void ctl_Editor::sizeApply() {
  if (!size_ || !box_) return;
  const double points = leadingNumber(size_->Text());
  // Empty or non-numeric text gives 0 and leaves the selection's size unchanged, for instance
  // while the field is being retyped.
  if (points <= 0) return;
  chromeStep([&] { box_->setSelFontSize(Variant(points)); });
}

void ctl_Editor::selectionChanged() {
  if (!font_ || !size_ || !box_) return;
  // Showing the selection's font is no typing: it is neither completed nor applied again.
  const bool wasCompleting = completing_, wasApplying = applying_;
  completing_ = applying_ = true;
  chromeStep([&] {
    const Variant name = box_->SelFontName();
    if (!name.isNull()) font_->setText(name.toString());
  });
  completing_ = wasCompleting;
  applying_ = wasApplying;
  chromeStep([&] {
    const Variant points = box_->SelFontSize();
    if (points.isNull()) return;
    const double p = points.toDouble();
    std::string text = std::to_string(p);
    // std::to_string writes six decimals, so 8.25 arrives as "8.250000" and is cut to "8.25". For
    // 10 the trimming stops at the point, which is then removed as well, so the zero of "10"
    // survives.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    // The size list has no guard flag, so its text is written just when it differs; a write can
    // reach sizeApply through Change.
    if (size_->Text() != text) size_->setText(text);
  });
}

}  // namespace zrv::kavrin
