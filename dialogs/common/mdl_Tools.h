// Forms of the dialog library can carry their texts in both languages at once, written as the
// German text, "|", and the English text ("Datei öffnen|Open file"). These procedures turn such a
// form into the language of the framework's language setting, once, at load.
//
// The form and its controls are reached by name (late binding), so any control that has one of
// the texts takes part, the framework's own controls and the platform's alike; a property an
// object does not have, or that refuses to be read or written, is skipped.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {
class cls_CollectionValues;
}

namespace zrv::gorvan::mdl_Tools {

// Gathers every two-language text of the form into pTexts, keyed by its place, when pTexts is
// empty; then sets every place to its German or English half. A list that already holds entries
// is applied as it stands, without gathering: a second call with the filled list gives the same
// texts. Places (the form's name or the control's name, for a member of a control array with
// "(index)"):
//   <form>.Caption;  <control>.TITLE / .TEXT / .TOOLTIPTEXT / .CAPTION / .TAG;
//   <control>.BUTTONS(i).TEXT / .CAPTION / .TOOLTIPTEXT / .DESCRIPTION / .TAG, the same for
//   .PANELS(i); <list view>.COLUMNHEADERS(i).TEXT / .TOOLTIPTEXT, with i counted from 1.
// A control whose BUTTONS were rewritten is told by its ButtonsChanged, so that a command bar
// rebuilds its buttons with the new texts.
void hLocalizeForm(const ObjectRef& pForm, const Ref<stavik::cls_CollectionValues>& pTexts);

// Adds the entry for one text: nothing without "|"; the whole text as both halves when it ends
// with "|" (so applying it leaves the text as it is); else the text before the first "|" and the
// text after it (further bars stay in the English half). Halves are trimmed; an entry whose key
// is already in the list is not added again.
void hCollectText(const Ref<stavik::cls_CollectionValues>& pTexts, const std::string& pKey, const std::string& pText);

// The text for a place: its entry's German half when the primary language is German (7), else
// the English half; pCurrent itself when the list has no entry for the key.
Variant hLocalValue(const Ref<stavik::cls_CollectionValues>& pTexts, const std::string& pKey, const Variant& pCurrent);

}  // namespace zrv::gorvan::mdl_Tools
