// What the library's property pages share: the fixed vocabularies of their combo boxes and lists,
// turning an entry into its number and back, the error and yes/no boxes, the file-open dialog for
// pictures, and the screen's font names.
//
// Entries that carry a value read "<number>: <German label>" ("10: Linie"); entries without ":"
// stand for their position. The boxes are reached late-bound (AddItem, Text, ListIndex,
// ListCount, List), so combo boxes and list boxes alike serve. No filler clears its box first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/data/cls_Collection.h"
#include "platform/Object.h"
#include "platform/forms/PropertyPage.h"

namespace zrv::kavrin::mdl_Tools {

// List fillers; each passes on the errors of the box's AddItem.
void hFillPictureSide(const ObjectRef& pList);
void hFillButtonTexts(const ObjectRef& pList);
void hFillButtonScripts(const ObjectRef& pList);
void hFillBorderFills(const ObjectRef& pList);
void hFillIcons(const ObjectRef& pList);
void hFillPictureFactors(const ObjectRef& pList);
void hFillDesigns(const ObjectRef& pList);
void hFillSpeeds(const ObjectRef& pList);
void hFillBorderStyles(const ObjectRef& pList);
void hFillTitleBarStyles(const ObjectRef& pList);
void hFillTitleBarSizes(const ObjectRef& pList);
void hFillPictureAlign(const ObjectRef& pList);
void hFillTextAlign(const ObjectRef& pList);

// The value of the box's current entry: 0 for an empty text, the position (ListIndex) for a text
// without ":", else the number before the first ":" (read as far as it is a number, rounded). A
// number typed without ":" thus gives the selected position, not the number.
int32_t hListValue(const ObjectRef& pList);
// Selects the first entry whose number equals pValue; without one, the entry at position pValue
// (a position outside the list leaves the selection as it was).
void hListSelect(const ObjectRef& pList, int32_t pValue);
// The number a text starts with, read as far as it is a number (blanks, a sign, digits, one point
// and digits); 0 when it starts with none.
double hLeadingNumber(std::string_view pText);
// The number a "<number>: <label>" text starts with, read as far as it is a number, rounded
// (0 when it starts with none).
int32_t hEntryNumber(const std::string& pEntry);

// An error box titled "Fehler" with the critical icon.
void hShowError(const std::string& pText);
// A Yes/No question box; True for Yes.
bool hAsk(const std::string& pText, const std::string& pTitle);
// The file chosen in the hidden resource form's open dialog, or "" on cancel or any failure;
// never raises and shows nothing of its own.
std::string hBrowseFile(const std::string& pFileName, const std::string& pTitle, const std::string& pFilter);

}  // namespace zrv::kavrin::mdl_Tools

namespace zrv::kavrin::mdl_Screen {

// The names of the screen's fonts, asked of the font engine once per thread and then kept.
Ref<stavik::cls_Collection> hFonts();
// Appends every screen font name to the box, in the collection's order.
void hFillFonts(const ObjectRef& pList);
// How often the font engine was asked in this thread (tests).
int32_t fontEnumerations();

}  // namespace zrv::kavrin::mdl_Screen

namespace zrv::kavrin {

// The back of every page of the library: the frame "frm_Back" (6495 x 4695 twips at 60, 0) holding
// the header picture "pic_Header" (6435 x 1155 at 30, 120 in the frame), a gradient with the page's
// caption drawn in code. The page places its own inputs inside the returned frame. pSuffix keeps
// the names page-local on a host that holds several pages.
forms::Control& hPageBack(forms::PropertyPage& pPage, const std::string& pSuffix);

}  // namespace zrv::kavrin
