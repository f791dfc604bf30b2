/*
 * Fills combo and list boxes with fixed entries, turns the selected entry into a number and back,
 * wraps the message and file dialogs, lists the fonts and paints the header of a property page.
 * The number before an entry's colon is its value; hListValue and hListSelect both read it through
 * hEntryNumber, so they agree on what an entry stands for. Entries without a colon count by
 * position, which fits the lists here only if the box was empty before it was filled. The font
 * list is kept per thread and built by the first hFonts call.
 */
#include "controls/foundation/PageTools.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "controls/foundation/frm_ResourceControls.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PictureBox.h"

namespace zrv::kavrin::mdl_Tools {

namespace {

void fill(const ObjectRef& list, std::initializer_list<const char*> entries) {
  for (const char* e : entries) dispatch::invoke(list, "AddItem", std::string(e));
}

}  // namespace

void hFillPictureSide(const ObjectRef& pList) { fill(pList, {"0: Links", "1: Rechts"}); }

void hFillButtonTexts(const ObjectRef& pList) {
  // The literal is split because a hex escape swallows every hex digit after it: in one piece, the
  // "c" of "ck" would become part of \xFC.
  fill(pList, {"&OK", "&Abbruch", "&Hilfe", "&Vor", "&Zur\xFC" "ck", "&Ende"});
}

void hFillButtonScripts(const ObjectRef& pList) {
  fill(pList, {"DIALOG.OK();", "DIALOG.ABORT();", "DIALOG.HELP();", "DIALOG.PREVIOUS();", "DIALOG.NEXT();",
               "DIALOG.END();"});
}

void hFillBorderFills(const ObjectRef& pList) {
  fill(pList, {"0: Einfarbig", "1: Transparent", "2: X-Farbverlauf", "3: Y-Farbverlauf", "4: Freier Farbverlauf",
               "5: Metallisch"});
}

void hFillIcons(const ObjectRef& pList) {
  fill(pList, {"Ico\\32\\Computer\\Signs\\Ok.ico", "Ico\\32\\Computer\\Signs\\Abort.ico",
               "Ico\\32\\Computer\\Signs\\Help.ico", "Ico\\32\\Computer\\Signs\\Question.ico",
               "Ico\\32\\Computer\\Signs\\Attention.ico", "Ico\\32\\Computer\\Signs\\Critical.ico",
               "Ico\\32\\Computer\\Signs\\Information.ico"});
}

// These entries have no colon, so in a box holding just this list hListValue gives the position: 2
// for "0,5".
void hFillPictureFactors(const ObjectRef& pList) { fill(pList, {"2", "1", "0,5", "0,3"}); }

void hFillDesigns(const ObjectRef& pList) {
  fill(pList, {"0: Blau", "1: Gr\xFCn", "2: Rot", "3: Warp", "4: Talvor", "5: Gold"});
}

void hFillSpeeds(const ObjectRef& pList) { fill(pList, {"-4", "-2", "-1", "1", "2", "4"}); }

void hFillBorderStyles(const ObjectRef& pList) {
  // The numbers run in tens, so value and position differ: "50: Versenkt" is worth 50 but sits at
  // position 5.
  fill(pList, {"0: Kein Rahmen", "10: Linie", "20: 3D Linie", "30: 3D Linie doppelt", "40: Rahmen", "50: Versenkt",
               "60: Eckiger Knopf", "70: Runder Knopf", "80: Gruppenrahmen"});
}

void hFillTitleBarStyles(const ObjectRef& pList) {
  fill(pList, {"0: Rund", "1: Eingedr\xFC" "ckt", "2: XP-Stil"});
}

void hFillTitleBarSizes(const ObjectRef& pList) {
  fill(pList, {"0: Auto", "1: Klein", "2: Mittel", "3: Gro\xDF"});
}

void hFillPictureAlign(const ObjectRef& pList) {
  // Each number is row times 4 plus column. There is no fourth column, so 3 and 7 are left out and
  // "4: X Links, Y Oben" sits at position 3.
  fill(pList, {"0: X Links, Y Mitte", "1: X Mitte, Y Mitte", "2: X Rechts, Y Mitte", "4: X Links, Y Oben",
               "5: X Mitte, Y Oben", "6: X Rechts, Y Oben", "8: X Links, Y Unten", "9: X Mitte, Y Unten",
               "10: X Rechts, Y Unten"});
}

void hFillTextAlign(const ObjectRef& pList) {
  fill(pList, {"0: Y Mitte - X Links", "1: Y Mitte - X Mitte", "2: Y Mitte - X Rechts", "3: Y Mitte - X Block",
               "4: Y Oben - X Links", "5: Y Oben - X Mitte", "6: Y Oben - X Rechts", "7: Y Oben - X Block",
               "8: Y Unten - X Links", "9: Y Unten - X Mitte", "10: Y Unten - X Rechts", "11: Y Unten - X Block"});
}

double hLeadingNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // The slice starts after the blanks but includes the sign, and ends where the number does: "
  // -12.5 cm" hands "-12.5" to the parser.
  const size_t start = i;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, digits = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, digits = true;
  }
  // A lone sign or point has the shape of a number but no digit; it counts as 0 without reaching
  // the parser.
  if (!digits) return 0;
  return numtext::parseInvariant(t.substr(start, i - start)).value_or(0);
}

int32_t hEntryNumber(const std::string& pEntry) {
  const double value = hLeadingNumber(pEntry);
  // Converting a double beyond the int32_t range is undefined in C++, so larger magnitudes give 0
  // instead.
  if (std::fabs(value) > 2147483647.0) return 0;
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return static_cast<int32_t>(numtext::roundHalfEven(value));
}

int32_t hListValue(const ObjectRef& pList) {
  const std::string text = dispatch::get(pList, "Text").toString();
  if (text.empty()) return 0;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return dispatch::get(pList, "ListIndex").toLong();
  return hEntryNumber(text.substr(0, colon));
}

void hListSelect(const ObjectRef& pList, int32_t pValue) {
  const int32_t count = dispatch::get(pList, "ListCount").toLong();
  for (int32_t i = 0; i < count; ++i) {
    Variant index(i);
    const std::string entry = dispatch::get(pList, "List", std::span<Variant>(&index, 1)).toString();
    const size_t colon = entry.find(':');
    // Entries without a colon cannot match by number; they are reached through the position below.
    if (colon == std::string::npos) continue;
    if (hEntryNumber(entry.substr(0, colon)) == pValue) {
      dispatch::let(pList, "ListIndex", Variant(i));
      return;
    }
  }
  try {
    // With the border styles, 50 is found above by its number, while 5 matches none and selects
    // position 5, which is "50: Versenkt". Errors raised in the loop above are not caught.
    dispatch::let(pList, "ListIndex", Variant(pValue));
  } catch (const Error&) {
    // A position outside the list keeps the selection.
  }
}

void hShowError(const std::string& pText) { forms::MsgBox(pText, forms::vbCritical, Variant(std::string("Fehler"))); }

bool hAsk(const std::string& pText, const std::string& pTitle) {
  return forms::MsgBox(pText, forms::vbYesNo | forms::vbQuestion, Variant(pTitle)) == forms::vbYes;
}

std::string hBrowseFile(const std::string& pFileName, const std::string& pTitle, const std::string& pFilter) {
  try {
    forms::CommonDialog& d = frm_ResourceControls::current()->cDlg();
    // Makes cancelling raise an error, which the catch turns into "". Without it a cancelled
    // dialog would return the preset pFileName as if it had been chosen.
    d.setCancelError(true);
    d.setFileName(pFileName);
    d.setDialogTitle(pTitle);
    d.setFilter(pFilter);
    d.setFilterIndex(0);
    d.ShowOpen();
    return d.FileName();
  } catch (const Error&) {
    return std::string();
  }
}

}  // namespace zrv::kavrin::mdl_Tools

namespace zrv::kavrin::mdl_Screen {

namespace {

struct FontList {
  Ref<stavik::cls_Collection> names;
  int32_t enumerations = 0;
};
// One list and one counter per thread, so no lock is needed.
thread_local FontList tFonts;

int addFace(const gdi::LOGFONTA* font, const gdi::TEXTMETRICA* /*metrics*/, gdi::DWORD /*type*/, intptr_t lParam) {
  // lParam carries a bare pointer; hFonts holds the reference that keeps the collection alive
  // during the enumeration.
  reinterpret_cast<stavik::cls_Collection*>(lParam)->add(font->lfFaceName);
  // A non-zero result asks for the next font; 0 would end the enumeration here.
  return 1;
}

}  // namespace

Ref<stavik::cls_Collection> hFonts() {
  if (!tFonts.names) {
    auto names = make<stavik::cls_Collection>();
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    gdi::EnumFontFamiliesA(dc, nullptr, &addFace, reinterpret_cast<intptr_t>(names.get()));
    if (dc) gdi::DeleteDC(dc);
    ++tFonts.enumerations;
    // Stored last, so an error on the way leaves the cache unset and the next call tries again. An
    // empty collection is kept too, since the test above is for null, not for a count.
    tFonts.names = names;
  }
  return tFonts.names;
}

void hFillFonts(const ObjectRef& pList) {
  const Ref<stavik::cls_Collection> names = hFonts();
  // The collection counts from 1, unlike the positions in the box.
  for (int32_t i = 1; i <= names->count(); ++i) dispatch::invoke(pList, "AddItem", names->ITEM(i));
}

int32_t fontEnumerations() { return tFonts.enumerations; }

}  // namespace zrv::kavrin::mdl_Screen

namespace zrv::kavrin {

forms::Control& hPageBack(forms::PropertyPage& pPage, const std::string& pSuffix) {
  forms::Control& back = pPage.addPageControl("VB.Frame", "frm_Back" + pSuffix);
  back.Move(60, 0, 6495, 4695);
  dispatch::let(back.self(), "Caption", Variant(std::string()));
  auto& header = dynamic_cast<forms::PictureBox&>(pPage.addPageControl("VB.PictureBox", "pic_Header" + pSuffix, &back));
  header.Move(30, 120, 6435, 1155);
  header.setBorderStyle(0);
  dispatch::let(header.self(), "ScaleMode", Variant(int16_t{3}));
  forms::DrawSurface& s = header.drawSurface();
  // Must come before the drawing: it keeps what is drawn as a lasting picture, so the page needs
  // no paint handler for its header.
  s.setAutoRedraw(true);
  // From the slate of the library's dialog strips (79, 94, 110) to a pale blue-grey.
  constexpr int kWidth = 429;  // 6435 twips at 15 twips per pixel
  constexpr int kHeight = 77;
  for (int x = 0; x < kWidth; ++x) {
    // Dividing by kWidth - 1 lets the last column reach t = 1, the full end colour. The middle
    // column, x = 214, has t = 0.5 and the colour (147, 159, 171).
    const double t = static_cast<double>(x) / (kWidth - 1);
    const auto mix = [t](int a, int b) { return static_cast<int64_t>(std::lround(a + (b - a) * t)); };
    // Red goes into the low byte, then green, then blue, the order of a Windows colour value.
    const int64_t colour = mix(79, 214) | (mix(94, 223) << 8) | (mix(110, 232) << 16);
    s.line(x, 0, x, kHeight, colour);
  }
  s.line(0, kHeight - 3, kWidth, kHeight, 0x00B0C8E0, "BF");
  header.setForeColor(0xFFFFFF);
  header.setFontName("Tahoma");
  header.setFontSize(14);
  header.setFontBold(true);
  s.setCurrentX(16);
  s.setCurrentY(22);
  std::string caption = pPage.Caption();  // "&&" shows one "&" on the page's tab
  // The search goes on behind the kept "&", so it is not paired again: "A&&&&B" becomes "A&&B". A
  // single "&" stays.
  for (size_t at = caption.find("&&"); at != std::string::npos; at = caption.find("&&", at + 1)) caption.erase(at, 1);
  s.print(caption);
  return back;
}

}  // namespace zrv::kavrin
