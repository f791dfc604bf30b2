// Enumerations of the library core whose values are part of the type library: callers pass them
// as plain numbers and stored files hold them, so the values never change.
#pragma once

#include <cstdint>

namespace zrv::stavik {

// How a cls_Collection accepts texts (flags, combined by adding).
enum enm_CollectionRule : int32_t {
  ID_CollRule_Unique = 1,             // a text equal to an entry (ignoring case) is not added again
  ID_CollRule_All = 2,                // no effect of its own: "accept everything" without flag 1
  ID_CollRule_SortedAscending = 4,    // each new text goes to its ordinal sorted place
  ID_CollRule_AllowEmpty = 8,         // empty texts are kept
  ID_CollRule_SortedDescending = 16,  // sorted the other way; wins over 4 when both are set
};

// What the user chose in the file-in-use window (frm_DialogAccess).
enum enm_AccessSelect : int32_t {
  ID_Access_Retry = 1,    // try again now
  ID_Access_Restart = 2,  // try again after the computer was restarted
  ID_Access_Abort = 3,    // give the operation up
  ID_Access_Quit = 4,     // end the program
};

}  // namespace zrv::stavik
