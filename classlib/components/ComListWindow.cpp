/*
 * Implements the common body of a component window: a component list and a details panel on the
 * right, and a left control that derived code supplies. Form_Load sets the splitter positions,
 * connects the form's mouse and key handlers, resets the picture lists, has the list filled and
 * then counts the window as open. Selecting an item copies the selected paths to the operations
 * object of the parent centre and reloads the details from the info file beside the component.
 * Mouse events on the bare strips between the controls move two splitter positions, and layout()
 * places all controls from these. Unloading takes the window out of the count and empties the
 * selection.
 */
#include "classlib/components/ComListWindow.h"

#include <cmath>
#include <vector>

#include "classlib/Library.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjects.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {

namespace {

// The pointer shapes of the splitter zones.
constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerSizeNS = 7;
constexpr int16_t kPointerSizeWE = 9;
constexpr int16_t kWindowMinimized = 1;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEscape = 27;

// Splitter tolerance, gaps and clamps, in screen pixels.
constexpr float kSplitTolerance = 5;
constexpr float kGap = 4;
// layout() keeps both splitters at least this far from the window's edges.
constexpr float kSplitMargin = 20;
// What a list's columns leave for its border and scroll bar, in pixels.
constexpr float kColumnSpare = 26;

// ---- pictures ------------------------------------------------------------------------------------

constexpr uint32_t clwArgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000U | (r << 16) | (g << 8) | b; }

// Starts with every pixel zero, so alpha is zero as well and whatever is not painted stays
// transparent; clwArgb colours are fully opaque.
draw::Image clwCanvas(int size) {
  draw::Image img;
  img.width = size;
  img.height = size;
  img.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  img.transparency = draw::Transparency::Alpha;
  return img;
}

// Both corners are included, so equal coordinates paint one pixel and an end before its start
// paints nothing. There is no clipping here: callers pass coordinates inside the canvas.
void clwFill(draw::Image& img, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) img.pixel(x, y) = colour;
}

void clwFrame(draw::Image& img, int x0, int y0, int x1, int y1, uint32_t fill, uint32_t edge) {
  clwFill(img, x0, y0, x1, y1, edge);
  // The fill goes over the edge colour and leaves one pixel of it on each side; a box only two
  // pixels wide or high keeps the edge colour alone.
  clwFill(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}

// A box seen from the front and above, scaled to the canvas (16 or 32 pixels).
draw::Image clwComponent(int size) {
  draw::Image img = clwCanvas(size);
  // The drawing is laid out on a 16 by 16 grid: u is 1 for the small canvas and 2 for the large
  // one, where each grid cell becomes 2 by 2 pixels.
  const int u = size / 16;
  // The top face is a slanted band, each row one pixel further left than the one above. At size 16
  // row 1 covers x 5 to 14 and row 4 covers x 2 to 11, just above the front face that starts at
  // row 5.
  for (int i = 0; i < 4 * u; ++i) clwFill(img, 1 * u + 4 * u - i, 1 * u + i, 11 * u + 4 * u - i - 1, 1 * u + i, clwArgb(120, 170, 240));
  clwFill(img, 1 * u, 5 * u, 11 * u - 1, 15 * u - 1, clwArgb(0, 50, 150));
  // The side face goes column by column, each one pixel higher than the last: at size 16 column 11
  // covers y 5 to 14 and column 14 covers y 2 to 11.
  for (int i = 0; i < 4 * u; ++i) clwFill(img, 11 * u + i, 5 * u - i, 11 * u + i, 15 * u - 1 - i, clwArgb(0, 30, 100));
  clwFill(img, 3 * u, 9 * u, 8 * u, 10 * u, clwArgb(255, 210, 60));
  return img;
}

draw::Image clwFolder() {
  draw::Image img = clwCanvas(16);
  clwFrame(img, 1, 3, 7, 5, clwArgb(250, 220, 120), clwArgb(150, 110, 20));
  // The body starts on row 5, the bottom edge of the tab, and is painted second so that the two
  // outlines join.
  clwFrame(img, 1, 5, 14, 13, clwArgb(250, 210, 90), clwArgb(150, 110, 20));
  return img;
}

draw::Image clwComputer() {
  draw::Image img = clwCanvas(16);
  clwFrame(img, 2, 1, 13, 10, clwArgb(40, 120, 200), clwArgb(60, 60, 60));
  clwFill(img, 6, 11, 9, 12, clwArgb(90, 90, 90));
  clwFill(img, 3, 13, 12, 14, clwArgb(90, 90, 90));
  return img;
}

draw::Image clwServer() {
  draw::Image img = clwCanvas(16);
  clwFrame(img, 4, 0, 11, 15, clwArgb(200, 200, 200), clwArgb(70, 70, 70));
  for (int y = 3; y <= 9; y += 3) clwFill(img, 6, y, 9, y, clwArgb(70, 70, 70));
  clwFill(img, 9, 12, 9, 12, clwArgb(0, 200, 0));
  return img;
}

draw::Image clwTrash() {
  draw::Image img = clwCanvas(16);
  clwFill(img, 3, 2, 12, 3, clwArgb(80, 80, 80));
  clwFill(img, 6, 1, 9, 1, clwArgb(80, 80, 80));
  clwFrame(img, 4, 4, 11, 14, clwArgb(170, 170, 170), clwArgb(80, 80, 80));
  for (int x = 6; x <= 9; x += 3) clwFill(img, x, 6, x, 12, clwArgb(80, 80, 80));
  return img;
}

// A link arrow over a page: the picture of an entry that stands for another.
draw::Image clwLink() {
  draw::Image img = clwCanvas(16);
  clwFrame(img, 2, 1, 12, 14, clwArgb(255, 255, 255), clwArgb(60, 60, 60));
  clwFill(img, 5, 9, 9, 10, clwArgb(0, 120, 0));
  clwFill(img, 8, 6, 9, 10, clwArgb(0, 120, 0));
  clwFill(img, 7, 6, 10, 6, clwArgb(0, 120, 0));
  return img;
}

ObjectRef clwIcon(draw::Image image) { return make<draw::StdPicture>(draw::Picture::fromIcon({std::move(image)})); }

// The text goes between the quotes unchanged, so it must not contain a quote itself.
std::string clwQuote(const std::string& text) { return "\"" + text + "\""; }

// One field of the details panel: the caption label at its place, the value label at its own.
struct DetailField {
  const char* caption;
  int captionLeft, captionTop, captionWidth;
  const char* label;
  int left, top, width, height;
  bool wrap;
};

// Positions are relative to bar_Details2, and the label names must match those hUpdateDetails()
// fills. The order of the rows gives the indexes of the lab_Name captions. \xE4 is a single code
// page byte; the escape ends there because the t after it is no hexadecimal digit.
constexpr DetailField kDetailFields[] = {
    {"Name:", 120, 120, 1185, "txt_Name", 1380, 120, 2415, 255, false},
    {"Projekt:", 120, 480, 1185, "txt_Project", 1380, 480, 3795, 255, false},
    {"Node:", 120, 840, 1185, "txt_Node", 1380, 840, 4095, 255, false},
    {"ActiveX:", 120, 1170, 1185, "txt_ActiveX", 1380, 1140, 3915, 255, false},
    {"ID:", 120, 1500, 1185, "txt_ID", 1380, 1470, 3315, 255, false},
    {"Firma:", 120, 1800, 1185, "txt_Company", 1380, 1800, 2415, 255, false},
    {"Autor:", 120, 2160, 1185, "txt_Author", 1380, 2160, 2415, 255, false},
    {"Copyright:", 120, 2520, 1185, "txt_COpyright", 1380, 2520, 3255, 255, true},
    {"Beschreibung:", 120, 2910, 1185, "txt_Description", 1380, 2910, 5415, 675, true},
    {"Datum:", 4860, 120, 1185, "txt_LastEdit", 6120, 120, 2415, 255, false},
    {"Version:", 2160, 480, 3885, "txt_Version", 6120, 480, 2415, 255, false},
    {"Build:", 2160, 840, 3885, "txt_Build", 6120, 840, 2415, 255, false},
    {"Status:", 2580, 1140, 3465, "txt_VersionSort", 6120, 1140, 2415, 255, false},
    {"Kompatiblit\xE4t:", 2220, 1500, 3825, "txt_VersionCompat", 6120, 1500, 2415, 255, false},
};

}  // namespace

// The start position is kept in pixels and becomes twips only in Form_Load().
ComListWindow::ComListWindow(std::string_view pDesign, int32_t pStartSplitX)
    : Form(pDesign), startSplitX_(pStartSplitX) {}

// Builds the design text of the list, the details panel and the picture lists as a fragment
// without an enclosing form, for a design that adds its own left control. Each Begin needs its
// End, because nesting decides which control contains which.
std::string ComListWindow::sharedDesign(const std::string& pColumn1, const std::string& pColumn2,
                                        const std::string& pColumn3) {
  std::string d;
  d += "  Begin MSComctlLib.ListView lst_Coms\n"
       "    View = 3\n"
       "    MultiSelect = True\n"
       "    FullRowSelect = True\n"
       "    HideSelection = False\n"
       "    Width = 4000\n"
       "    Height = 2000\n";
  const std::string columns[] = {pColumn1, pColumn2, pColumn3};
  for (int i = 0; i < 3; ++i) {
    d += "    Begin ColumnHeader col_Coms" + std::to_string(i + 1) + "\n      Text = " + clwQuote(columns[i]) +
         "\n    End\n";
  }
  d += "  End\n";
  // The captions, values and icon all sit in the inner box bar_Details2, so hiding that one
  // control blanks the panel while the outer frame stays.
  d += "  Begin PictureBox bar_Details\n"
       "    Width = 4000\n"
       "    Height = 2000\n"
       "    Begin PictureBox bar_Details2\n"
       "      BorderStyle = 0\n"
       "      Left = 0\n"
       "      Top = 0\n"
       "      Width = 8895\n"
       "      Height = 4995\n"
       "      Begin PictureBox pic_Icon\n"
       "        BorderStyle = 0\n"
       "        Left = 120\n"
       "        Top = 60\n"
       "        Width = 480\n"
       "        Height = 480\n"
       "      End\n";
  // The captions form a control array, lab_Name(0) to lab_Name(13), one for each row of the table;
  // the values that follow have names of their own.
  int index = 0;
  for (const DetailField& f : kDetailFields) {
    d += "      Begin Label lab_Name(" + std::to_string(index++) + ")\n";
    d += "        Caption = " + clwQuote(f.caption) + "\n";
    d += "        Left = " + std::to_string(f.captionLeft) + "\n        Top = " + std::to_string(f.captionTop) +
         "\n        Width = " + std::to_string(f.captionWidth) + "\n        Height = 195\n";
    // Alignment 1 sets the caption flush right, next to its value.
    d += "        Alignment = 1\n        BackStyle = 0\n"
         "        Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n      End\n";
  }
  for (const DetailField& f : kDetailFields) {
    d += std::string("      Begin Label ") + f.label + "\n";
    d += "        Left = " + std::to_string(f.left) + "\n        Top = " + std::to_string(f.top) +
         "\n        Width = " + std::to_string(f.width) + "\n        Height = " + std::to_string(f.height) + "\n";
    d += "        BackStyle = 0\n";
    if (f.wrap) d += "        WordWrap = True\n";
    // A description may contain an ampersand, which a label would otherwise take as the mark of an
    // access key and not show.
    if (std::string_view(f.label) == "txt_Description") d += "        UseMnemonic = False\n";
    d += "      End\n";
  }
  // Closes bar_Details2 and then bar_Details.
  d += "    End\n  End\n";
  d += "  Begin MSComctlLib.ImageList img_Groups\n    ImageWidth = 16\n    ImageHeight = 16\n  End\n"
       "  Begin MSComctlLib.ImageList img_COMs\n    ImageWidth = 16\n    ImageHeight = 16\n  End\n"
       "  Begin MSComctlLib.ImageList img_COMs32\n    ImageWidth = 32\n    ImageHeight = 32\n  End\n"
       "  Begin MSComctlLib.ImageList img_Default32\n    ImageWidth = 32\n    ImageHeight = 32\n  End\n";
  return d;
}

ObjectRef ComListWindow::windowIcon() { return clwIcon(clwComponent(32)); }

// ---- sorting --------------------------------------------------------------------------------------

void ComListWindow::sortByColumn(forms::ListView& pList, int32_t pColumn) {
  // Column headers count from 1 and sort keys from 0, so header 3 sorts by key 2. A click on the
  // column that already holds the key turns the order round; another column starts ascending.
  if (pColumn - 1 == pList.SortKey()) {
    pList.setSorted(true);
    pList.setSortOrder(pList.SortOrder() == 0 ? 1 : 0);
  } else {
    pList.setSortKey(static_cast<int16_t>(pColumn - 1));
    pList.setSorted(true);
    pList.setSortOrder(0);
  }
}

// ---- details panel and selection ----------------------------------------------------------------

void ComListWindow::hUpdateDetails() {
  // Stays empty unless an item is selected, a centre exists and the info file loads; each other
  // outcome ends in the hidden panel below.
  Ref<cls_COMInfo> info;
  const Ref<cls_COMCenter> centre = PARENT();
  if (auto item = std::dynamic_pointer_cast<forms::ListItem>(lst_Coms().SelectedItem()); item && centre) {
    // The item's tag is the component's path; the info file has the same path with the centre's
    // info extension in place of the component's own.
    const std::string file = cls_StringURL::noPostfix(item->Tag().toString()) + "." + centre->INFOEXT;
    try {
      if (mdl_Global::hFile()->EXISTS(file)) {
        auto loaded = make<cls_COMInfo>();
        // Taken over only after LOAD reports success, so a partly read description is never shown.
        if (loaded->LOAD(file)) info = loaded;
      }
    } catch (const Error&) {
      info.reset();
    }
  }
  if (!info) {
    bar_Details2().setVisible(false);
    return;
  }
  bar_Details2().setVisible(true);
  auto set = [this](std::string_view label, const std::string& text) { detailLabel(label).setCaption(text); };
  set("txt_Author", info->COPYRIGHT()->AUTHOR);
  set("txt_Company", info->COPYRIGHT()->COMPANY);
  set("txt_COpyright", info->COPYRIGHT()->LEGAL);
  set("txt_Description", info->DESCRIPTION);
  set("txt_Node", info->Node);
  set("txt_ActiveX", info->ACTIVEX);
  set("txt_ID", info->ID);
  pic_Icon().setPicture(info->IMAGES()->ICON);
  set("txt_Name", info->NAME);
  set("txt_Project", info->PROJECT);
  Ref<cls_COMInfoVersion> version = info->VERSION();
  set("txt_Version", version->COMPLETE());
  set("txt_LastEdit", format(Variant(version->LASTEDIT), "Short Date"));
  set("txt_Build", std::to_string(version->BUILD));
  switch (version->SORT) {
    case ID_InfoVerSort_Develop: set("txt_VersionSort", "Develop"); break;
    case ID_InfoVerSort_Beta: set("txt_VersionSort", "Betaversion"); break;
    case ID_InfoVerSort_Release: set("txt_VersionSort", "Releaseversion"); break;
    default: break;  // an unknown kind leaves the last text
  }
  switch (version->COMPAT) {
    case ID_InfoVerCompat_None: set("txt_VersionCompat", "Keine"); break;
    case ID_InfoVerCompat_Unkown: set("txt_VersionCompat", "Vielleicht"); break;
    case ID_InfoVerCompat_Full: set("txt_VersionCompat", "Volle Kompatiblit\xE4t"); break;
    default: break;
  }
}

void ComListWindow::hShowProperties() {
  // The library's own operations class is called directly, a host's replacement by member name;
  // with neither, nothing happens.
  if (Ref<cls_COMObjects> ops = operations())
    ops->INFO();
  else if (ObjectRef host = hostOperations())
    dispatch::invoke(host, "INFO");
}

void ComListWindow::hUpdateSelection() {
  Ref<cls_COMObjects> ops = operations();
  // The host is asked only when the library's own class is not in use, so just one of the two
  // paths below runs.
  ObjectRef host = ops ? ObjectRef() : hostOperations();
  if (!ops && !host) return;
  forms::ListView& list = lst_Coms();
  auto selected = std::dynamic_pointer_cast<forms::ListItem>(list.SelectedItem());
  // Without a selected item the current path becomes empty, which also replaces the one from an
  // earlier selection.
  const std::string current = selected ? selected->Tag().toString() : std::string();
  // All selected paths are read from the list, in list order, before the operations object is
  // changed.
  std::vector<std::string> chosen;
  for (int32_t i = 0; i < list.count(); ++i) {
    forms::ListItem& item = list.itemAt(i);
    if (item.Selected()) chosen.push_back(item.Tag().toString());
  }
  if (ops) {
    ops->CURRENT = current;
    Ref<cls_Collection> paths = ops->SELECTED();
    // The existing collection is emptied and refilled, not replaced, so paths from the last
    // selection do not pile up.
    paths->CLEAR();
    for (const std::string& path : chosen) paths->add(path);
    return;
  }
  // An operations object of the host's own takes the selection through its members by name.
  dispatch::let(host, "CURRENT", Variant(current));
  // CURRENT has been set by now, so a host without a SELECTED object still learns the current
  // path.
  const ObjectRef paths = dispatch::get(host, "SELECTED").toObject();
  if (!paths) return;
  dispatch::invoke(paths, "CLEAR");
  for (const std::string& path : chosen) dispatch::invoke(paths, "ADD", path);
}

void ComListWindow::clearSelected() {
  if (Ref<cls_COMObjects> ops = operations()) {
    // Only the collection is emptied; CURRENT keeps its last path.
    ops->SELECTED()->CLEAR();
  } else if (ObjectRef host = hostOperations()) {
    if (const ObjectRef paths = dispatch::get(host, "SELECTED").toObject()) dispatch::invoke(paths, "CLEAR");
  }
}

Ref<cls_COMObjects> ComListWindow::operations() const {
  const Ref<cls_COMCenter> centre = PARENT();
  return centre ? std::dynamic_pointer_cast<cls_COMObjects>(centre->OBJECTS()) : nullptr;
}

ObjectRef ComListWindow::hostOperations() const {
  const Ref<cls_COMCenter> centre = PARENT();
  if (!centre) return nullptr;
  ObjectRef objects = centre->OBJECTS();
  // The counterpart of operations(): it answers nothing when the object is the library's own
  // class, so at most one of the two methods yields an object.
  return std::dynamic_pointer_cast<cls_COMObjects>(objects) ? nullptr : objects;
}

void ComListWindow::addToVisible(int32_t pDelta) {
  if (Ref<cls_COMObjects> ops = operations()) {
    ops->VISIBLE += pDelta;
  } else if (ObjectRef host = hostOperations()) {
    dispatch::let(host, "VISIBLE", Variant(dispatch::get(host, "VISIBLE").toLong() + pDelta));
  }
}

void ComListWindow::countOpen(bool pOpen) {
  // A load that failed before it counted the window does not uncount it either.
  if (pOpen == counted_) return;
  // The flag pairs each increase with one decrease: opening twice adds 1 once, and closing takes
  // it back once.
  counted_ = pOpen;
  addToVisible(pOpen ? 1 : -1);
}

// ---- picture lists ------------------------------------------------------------------------------

void ComListWindow::fillPictures() {
  forms::ImageList& groups = img_Groups();
  // The pictures are drawn only while the list is empty, so resetList() can call this each time.
  // It looks up the key "com" here and the first entry of the large list, so both must exist.
  if (groups.count() == 0) {
    groups.add(Variant::missing(), Variant("group.trash"), clwIcon(clwTrash()));
    groups.add(Variant::missing(), Variant("group.generic"), clwIcon(clwFolder()));
    groups.add(Variant::missing(), Variant("group.local"), clwIcon(clwComputer()));
    groups.add(Variant::missing(), Variant("group.server"), clwIcon(clwServer()));
    groups.add(Variant::missing(), Variant("com"), clwIcon(clwComponent(16)));
    groups.add(Variant::missing(), Variant("lt"), clwIcon(clwLink()));
  }
  forms::ImageList& large = img_Default32();
  if (large.count() == 0) large.add(Variant::missing(), Variant::missing(), clwIcon(clwComponent(32)));
}

// Leaves the list without items and both picture lists with one entry, the general component
// picture. That entry at index 1 is the fallback addPicture() returns, so this must run before
// pictures are added.
void ComListWindow::resetList(forms::ListView& pList, forms::ImageList& pSmall, forms::ImageList& pLarge) {
  fillPictures();
  pList.ListItemsObject()->Clear();
  // The view lets go of both picture lists while they are emptied and refilled, and gets them back
  // once index 1 is valid again.
  pList.setSmallIcons(ObjectRef());
  pList.setIcons(ObjectRef());
  pSmall.clear();
  pLarge.clear();
  pSmall.add(Variant::missing(), Variant::missing(), img_Groups().image(Variant("com"))->Picture());
  pLarge.add(Variant::missing(), Variant::missing(), img_Default32().image(Variant(1))->Picture());
  pList.setSmallIcons(pSmall.self());
  pList.setIcons(pLarge.self());
}

// Returns the 1-based picture index for an item: 1 for a missing description, a missing icon or a
// failed add, otherwise the position of the new entry. After resetList() the first icon added gets
// 2. Equal icons are not merged.
int32_t ComListWindow::addPicture(forms::ImageList& pSmall, forms::ImageList& pLarge, const Ref<cls_COMInfo>& pInfo) {
  Ref<draw::StdPicture> icon = pInfo ? pInfo->IMAGES()->ICON : nullptr;
  if (!icon) return 1;
  try {
    pSmall.add(Variant::missing(), Variant::missing(), icon);
    try {
      pLarge.add(Variant::missing(), Variant::missing(), icon);
    } catch (const Error&) {
      // Keep both lists at one length, so one index names the same picture in each.
      pSmall.remove(Variant(pSmall.count()));
      return 1;
    }
  } catch (const Error&) {
    return 1;
  }
  return pSmall.count();
}

// ---- layout -------------------------------------------------------------------------------------

float ComListWindow::twipsX(float pPixels) const {
  // Rounds to whole twips: at 15 twips per pixel a gap of 4 pixels is 60.
  return std::round(pPixels * forms::screenObject()->TwipsPerPixelX());
}
float ComListWindow::twipsY(float pPixels) const {
  return std::round(pPixels * forms::screenObject()->TwipsPerPixelY());
}

void ComListWindow::place(forms::Control& pControl, float pLeft, float pTop, float pWidth, float pHeight) {
  try {
    pControl.Move(pLeft, Variant(pTop), Variant(pWidth), Variant(pHeight));
  } catch (const Error&) {
    // Too small a window: this control keeps its place, the others are still placed.
  }
}

void ComListWindow::fitColumns(forms::ListView& pList, std::initializer_list<int32_t> pPercents) {
  // The percentages apply to what is left after the spare. With a list 4000 wide at 15 twips per
  // pixel, 4000 - 390 leaves 3610, and 30 percent of that is 1083.
  const float width = pList.Width() - twipsX(kColumnSpare);
  int32_t column = 1;
  for (int32_t percent : pPercents) {
    // Percentages beyond the last column are ignored.
    if (column > pList.ColumnHeadersObject()->Count()) break;
    try {
      pList.ColumnHeadersObject()->Item(Variant(column))->setWidth(width * static_cast<float>(percent) / 100.0F);
    } catch (const Error&) {
      // A negative width in a very small window: the column keeps its width.
    }
    ++column;
  }
}

void ComListWindow::layout() {
  // A minimized window has next to no client area; going on would pull both splitters to the
  // margins and lose the positions for the restored window.
  if (WindowState() == kWindowMinimized) return;
  const auto w = static_cast<int32_t>(ScaleWidth());
  const auto h = static_cast<int32_t>(ScaleHeight());
  const auto marginX = static_cast<int32_t>(twipsX(kSplitMargin));
  const auto marginY = static_cast<int32_t>(twipsY(kSplitMargin));
  // The lower limit comes first, so the upper one wins when the window is narrower than two
  // margins: with a margin of 300, a width of 500 and a splitter at 100, it goes to 300 and then
  // to 200.
  if (vSplitX_ < marginX) vSplitX_ = marginX;
  if (vSplitX_ > w - marginX) vSplitX_ = w - marginX;
  if (vSplitY_ < marginY) vSplitY_ = marginY;
  if (vSplitY_ > h - marginY) vSplitY_ = h - marginY;

  // Runs before topAreaHeight() is asked, so the height may depend on what this call arranges.
  layoutBeforeLeft();
  const float t = std::round(topAreaHeight());
  const float gx = twipsX(kGap);
  const float gy = twipsY(kGap);
  const auto sx = static_cast<float>(vSplitX_);
  const auto sy = static_cast<float>(vSplitY_);
  const auto fw = static_cast<float>(w);
  const auto fh = static_cast<float>(h);
  // Leaves a bare strip round the splitter where the form itself gets the mouse. With a gap of 60
  // and the splitter at 3000, the left control ends at 2970 and the right side starts at 3060.
  place(leftControl(), gx, t + gy, sx - gx - std::round(gx / 2), fh - t - 3 * gy);
  leftControlPlaced();
  forms::ListView& list = lst_Coms();
  // The list ends exactly at the horizontal splitter and the details start one gap below it; that
  // gap is the strip for dragging up and down.
  place(list, sx + gx, t + gy, fw - (sx + gx) - gx, sy - gy - t);
  fitColumns(list, {30, 10, 60});
  place(bar_Details(), sx + gx, sy + gy, fw - (sx + gx) - gx, fh - (sy + gy) - gy);
}

// ---- splitter bars ------------------------------------------------------------------------------

void ComListWindow::splitterMove(float pX, float pY) {
  const auto x = static_cast<int32_t>(std::lround(pX));
  const auto y = static_cast<int32_t>(std::lround(pY));
  const auto tolX = static_cast<int32_t>(twipsX(kSplitTolerance));
  const auto tolY = static_cast<int32_t>(twipsY(kSplitTolerance));
  // The vertical splitter is tested first and wins where the two zones meet. At 15 twips per pixel
  // the tolerance is 75, so a splitter at 3000 reacts from 2925 to 3075; during its own drag the
  // distance no longer matters.
  if ((vSplitX_ - tolX <= x && x <= vSplitX_ + tolX) || vDragMode_ == 1) {
    setMousePointer(kPointerSizeWE);
    if (vDragMode_ == 1) {
      // Adds the pointer's travel to the position at the press, so the bar does not jump to the
      // pointer: pressed at 3040 with the splitter at 3000, a move to 3140 gives 3100. layout()
      // then applies the limits.
      vSplitX_ = x + vDragSplitX_ - vDragStartX_;
      layout();
    }
  } else if ((x >= vSplitX_ && vSplitY_ - tolY <= y && y <= vSplitY_ + tolY) || vDragMode_ == 2) {
    // The horizontal splitter exists only to the right of the vertical one, hence the test on x.
    setMousePointer(kPointerSizeNS);
    if (vDragMode_ == 2) {
      vSplitY_ = y + vDragSplitY_ - vDragStartY_;
      layout();
    }
  } else {
    setMousePointer(kPointerDefault);
  }
}

void ComListWindow::splitterDown(float pX, float pY) {
  // The pointer shape left by the last splitterMove() tells which splitter is hit, so the press
  // does no test of its own. This is why the controls must set the arrow again when the pointer
  // enters them.
  if (MousePointer() == kPointerSizeWE) {
    vDragSplitX_ = vSplitX_;
    vDragStartX_ = static_cast<int32_t>(std::lround(pX));
    vDragMode_ = 1;
    layout();
  }
  if (MousePointer() == kPointerSizeNS) {
    vDragSplitY_ = vSplitY_;
    vDragStartY_ = static_cast<int32_t>(std::lround(pY));
    vDragMode_ = 2;
    layout();
  }
}

void ComListWindow::splitterUp() {
  // Also harmless when no drag was under way: the mode is 0 already and layout() only places the
  // controls again.
  vDragMode_ = 0;
  layout();
}

// ---- events -------------------------------------------------------------------------------------

// Unloading drops the handlers with the controls, so each load connects the form's own again.
void ComListWindow::Form_Load() {
  // A reloaded window must not go on with a drag from its earlier life; the splitters return to
  // their start positions too.
  vDragMode_ = 0;
  vSplitX_ = static_cast<int32_t>(twipsX(static_cast<float>(startSplitX_)));
  // Puts the horizontal splitter at about 63 percent of the height: 6000 gives 3800.
  vSplitY_ = static_cast<int32_t>(std::lround(ScaleHeight() / 3.0F * 1.9F));
  setIcon(windowIcon());
  handle(MouseMove, [this](int16_t, int16_t, float x, float y) { splitterMove(x, y); });
  handle(MouseDown, [this](int16_t, int16_t, float x, float y) { splitterDown(x, y); });
  handle(MouseUp, [this](int16_t, int16_t, float, float) { splitterUp(); });
  handle(KeyDown, [this](int16_t& key, int16_t) {
    if (key == kKeyEnter) {
      hShowProperties();
    } else if (key == kKeyEscape) {
      unloadForm(forms::vbFormCode);
    }
  });
  // The order matters: the picture lists need their fallback entry before the window is filled,
  // the details follow the selection that filling leaves, and the window counts as open only once
  // all this has succeeded.
  resetList(lst_Coms(), img_COMs(), img_COMs32());
  fillWindow();
  hUpdateDetails();
  countOpen(true);
}

void ComListWindow::Form_Resize() { layout(); }

void ComListWindow::Form_Unload(int16_t& Cancel) {
  // Another handler has already refused the unload, so the window stays open, counted and with its
  // selection.
  if (Cancel != 0) return;
  countOpen(false);
  clearSelected();
}

// Connects handlers by control name; controls with other names are passed over. The control named
// lst_Coms must be a ListView, otherwise the reference cast throws.
void ComListWindow::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  if (name == "lst_Coms") {
    auto& list = dynamic_cast<forms::ListView&>(pControl);
    handle(list.ItemClick, [this](Ref<forms::ListItem>) {
      hUpdateSelection();
      hUpdateDetails();
    });
    // Selection changes that raise no ItemClick are picked up when the button is released; the
    // details panel is not reloaded here.
    handle(list.MouseUp, [this](int16_t, int16_t, float, float) { hUpdateSelection(); });
    handle(list.DblClick, [this] { hShowProperties(); });
    handle(list.ColumnClick, [this](Ref<forms::ColumnHeader> header) {
      if (header) sortByColumn(lst_Coms(), header->Index());
    });
    // Sets the arrow again when the pointer comes from a splitter strip; otherwise the sizing
    // shape would stay over the list.
    handle(list.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(kPointerDefault); });
  } else if (name == "bar_Details2") {
    handle(pControl.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(kPointerDefault); });
  }
}

// The left control is known only to the window; it asks for the arrow through this.
void ComListWindow::connectLeftControl(forms::Control& pControl) {
  // Needed for the left control as for the list: a sizing shape left over from the strip would
  // otherwise remain while the pointer is inside it.
  handle(pControl.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(kPointerDefault); });
}

}  // namespace zrv::stavik
