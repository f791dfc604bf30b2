// The procedures every control of the library uses: finding itself and its partners among its
// container's controls, the access key of a caption, the memory figure and the effects switch
// (each asked once per thread: the system service and the registry are slow next to a mouse move),
// and the German or English text with numbered marks.
//
// The container search reads properties by name at run time and is linear; controls call it when
// they move, resize or execute a command, never while painting.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "classlib/tools/mdl_Tools.h"
#include "platform/Variant.h"

namespace zrv::kavrin::mdl_Tools {

// The entry of pMe's container whose CTRLID equals pID (exactly), or Nothing. An empty pID shows
// the "Critical error!" box naming pMe's type and gives Nothing. Never raises.
ObjectRef hGetMe(const ObjectRef& pMe, const std::string& pID);
// The lowest-indexed entry of pMe's container whose ctrlType equals pType without regard to
// case, or Nothing. Entries without a readable ctrlType are passed over. Never raises.
ObjectRef hGetByType(const ObjectRef& pMe, const std::string& pType);
// The character after the last single "&" (not doubled, not last) in lower case, or "".
std::string hAccessKey(std::string_view pText);
// Installed memory in megabytes (overrides allowed), kept once a positive figure was read.
int32_t hMemoryMB();
// Whether hover effects show: NT, at least 128 MB and the user's CoolEffects setting (default
// True). Decided once per thread; a later change of the setting is not seen.
bool hCoolEffects();
Variant hIsAssigned(const ObjectRef& pObject);
// pGerman when the primary language is German, else pEnglish; then for each argument in turn
// "{index}" is replaced by its text, every occurrence, each pass working on the result of the one
// before (so a mark an earlier argument brought in is filled by a later one). Marks without an
// argument stay. Raises the conversion error of an argument that has no text.
std::string hLocalText(std::string_view pGerman, std::string_view pEnglish, std::initializer_list<Variant> pArgs = {});

using stavik::mdl_Tools::hBytesToString;
using stavik::mdl_Tools::hStringToBytes;

// Forgets the calling thread's memory figure and effects switch, so the next call asks again
// (tests, and a program that changed the settings on purpose).
void forgetCachedSettings();

}  // namespace zrv::kavrin::mdl_Tools
