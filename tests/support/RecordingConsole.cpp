/*
 * Publishes the recording console's calls and colour field by name, so late-bound callers reach
 * the C++ members.
 */
#include "tests/support/RecordingConsole.h"

namespace zrv::test {

ZRV_CLASS(RecordingConsole, "ZRV_Tests", ClassKind::NotCreatable, "") {
  using C = RecordingConsole;
  // Defaults repeat the header's, since a member pointer carries none; change both together.
  c.method("PRINTLINE", &C::PRINTLINE, {opt("pLine", ""), opt("pBreak", true)});
  c.method("PRINTTEXT", &C::PRINTTEXT, {opt("pText", ""), opt("pCR", true), opt("pRowPrefix", "")});
  c.method("CLEAR", &C::CLEAR);
  c.field("BACKCOLOR", &C::BACKCOLOR);
}

}  // namespace zrv::test
