// Word-processor automation; see cls_ExternalWord.h.
#include "classlib/system/cls_ExternalWord.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Process.h"
#include "platform/RunningObjects.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// The optional arguments repeat the C++ defaults of the class declaration, pReadOnly True and
// pSaveChanges False, so a changed default has to be changed in both places.
ZRV_CLASS(cls_ExternalWord, kLibrary, ClassKind::NotCreatable, "") {
  c.field("WORD", &cls_ExternalWord::WORD);
  c.field("DOCUMENT", &cls_ExternalWord::DOCUMENT);
  c.method("OPENDOCUMENT", &cls_ExternalWord::OPENDOCUMENT, {"pDoc", opt("pReadOnly", true)});
  c.method("CHECKDOC", &cls_ExternalWord::CHECKDOC);
  c.method("REPLACEALL", &cls_ExternalWord::REPLACEALL, {"pFind", "pReplace"});
  c.prop("VISIBLE", &cls_ExternalWord::VISIBLE, &cls_ExternalWord::setVISIBLE);
  c.method("ACTIVATE", &cls_ExternalWord::ACTIVATE);
  c.method("PRINTOUT", &cls_ExternalWord::PRINTOUT);
  c.method("CLOSEDOCUMENT", &cls_ExternalWord::CLOSEDOCUMENT, {opt("pSaveChanges", false)});
  c.method("RELEASE", &cls_ExternalWord::RELEASE);
}

ZRV_CLASS(cls_External, kLibrary, ClassKind::NotCreatable, "") { c.get("WORD", &cls_External::WORD); }
ZRV_SERVICE("EXTERNAL", cls_External);

namespace {

constexpr const char* kWordClass = "Word.Application";
constexpr size_t kLongReplacement = 50;

// Runs one step and turns an Error into False; other exceptions pass through. A step that raises
// before its assignment leaves the target variable as it was, which OPENDOCUMENT and CHECKDOC rely
// on for WORD and DOCUMENT.
template <class F>
bool attempt(F&& step) {
  try {
    step();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Tells a running word processor's main window that a program is about to drive it.
void signalWordWindow() {
  attempt([] {
    const user::HWND h = user::FindWindowA("OpusApp", nullptr);
    // SendMessage returns only after the window has handled the message, so the binding that
    // follows finds the signal already processed.
    if (h != 0) user::SendMessageA(h, user::WM_USER + 18, 0, 0);
  });
}

// Member names are resolved at run time: a misspelt one still compiles.
ObjectRef getObject(const ObjectRef& o, std::string_view member) { return dispatch::get(o, member).toObject(); }

void letValue(const ObjectRef& o, std::string_view member, Variant v) { dispatch::let(o, member, v); }

// The replacement field's syntax for a short replacement text.
std::string toReplacementCodes(const std::string& text) {
  // The caret introduces codes in this syntax, so a literal one has to be doubled. "a^b", tab,
  // "c", carriage return, line feed becomes "a^^b^tc^l": the line feed is dropped, so a CR LF pair
  // gives a single break.
  std::string out;
  for (char c : text) {
    if (c == '^') {
      out += "^^";
    } else if (c == '\t') {
      out += "^t";
    } else if (c == '\r') {
      out += "^l";
    } else if (c != '\n') {
      out += c;
    }
  }
  return out;
}

// Gives a missing application a definite error. Inside attempt it only ends that step; in VISIBLE,
// ACTIVATE and PRINTOUT it reaches the caller.
void ensureWord(const ObjectRef& word) {
  if (!word) raise(err::ObjectNotSet);
}

}  // namespace

void cls_ExternalWord::OPENDOCUMENT(const std::string& pDoc, bool pReadOnly) {
  // started_ is not set on this path, which is how RELEASE knows to leave an attached application
  // running.
  const bool attached = attempt([&] { WORD = rot::getObject("", kWordClass); });
  if (!attached) {
    signalWordWindow();
    attempt([&] { DOCUMENT = rot::getObject(pDoc); });
    attempt([&] {
      // The file was bound directly, so the application is obtained from the document and
      // remembered as started here.
      WORD = getObject(DOCUMENT, "APPLICATION");
      started_ = WORD;
    });
  }
  signalWordWindow();
  attempt([&] {
    ensureWord(WORD);
    // Positional arguments of Open: the file name, one left out, then the read-only flag. The
    // placeholder keeps pReadOnly in third place.
    std::vector<Variant> args{Variant(pDoc), Variant::missing(), Variant(pReadOnly)};
    DOCUMENT = dispatch::call(getObject(WORD, "Documents"), "Open", CallKind::Method, args).toObject();
  });
  attempt([&] {
    ensureWord(WORD);
    // This applies to an attached application too; setVISIBLE or ACTIVATE shows it again.
    letValue(WORD, "VISIBLE", Variant(false));
  });
}

bool cls_ExternalWord::CHECKDOC() {
  // A failure in this step, such as an unreadable registry entry, does not stop the creation
  // below.
  attempt([&] {
    std::string command = mdl_Global::hReg()->READ()->STRINGVAL(
        ID_RegKey_Root, "Applications\\winword.exe\\shell\\edit\\command\\", "", 1000);
    const Ref<cls_StringCut> cut = mdl_Global::hString()->CUT();
    // Together the two cuts take the program path from between the first pair of quotes, leaving
    // out the arguments after it.
    std::string afterQuote = cut->TOFIRST(command, "\"", true);
    const std::string program = cut->FROMFIRST(afterQuote, "\"", false);
    // The program is started directly, never through a shell, and only when it is the word
    // processor's program.
    if (lower(program).find("winword.exe") != std::string::npos) {
      ProcessOptions options;
      Process::start({program}, options);
    }
  });
  EventLoop::current().yield();
  bool ok = attempt([&] {
    ObjectRef created = ClassRegistry::instance().create(kWordClass);
    if (!created) raise(err::CannotCreate);
    // Reached only with a real object, so a failed creation keeps the previous WORD while the
    // result is False.
    WORD = created;
    started_ = created;
  });
  EventLoop::current().yield();
  return ok && WORD != nullptr;
}

void cls_ExternalWord::REPLACEALL(const std::string& pFind, const std::string& pReplace) {
  ObjectRef f;
  attempt([&] { f = getObject(getObject(WORD, "SELECTION"), "FIND"); });
  // Without a search object nothing can be set or run, for example when no application is bound.
  if (!f) return;
  // The length is taken before coding: 49 carets still count as short although they become 98
  // characters, while 50 plain letters take the long way.
  const bool isLong = pReplace.size() >= kLongReplacement;
  const std::string codes = isLong ? std::string() : toReplacementCodes(pReplace);
  // Search settings persist between uses, so formatting and every option are set afresh. Each has
  // its own attempt, and one refused setting does not prevent the others.
  attempt([&] { dispatch::invoke(f, "ClearFormatting"); });
  attempt([&] { dispatch::invoke(getObject(f, "Replacement"), "ClearFormatting"); });
  attempt([&] { letValue(f, "TEXT", Variant(pFind)); });
  if (!isLong) attempt([&] { letValue(getObject(f, "Replacement"), "TEXT", Variant(codes)); });
  attempt([&] { letValue(f, "Forward", Variant(true)); });
  attempt([&] { letValue(f, "Wrap", Variant(int32_t{1})); });
  attempt([&] { letValue(f, "FORMAT", Variant(false)); });
  attempt([&] { letValue(f, "MatchCase", Variant(false)); });
  attempt([&] { letValue(f, "MatchWholeWord", Variant(false)); });
  attempt([&] { letValue(f, "MatchWildcards", Variant(false)); });
  attempt([&] { letValue(f, "MatchSoundsLike", Variant(false)); });
  attempt([&] { letValue(f, "MatchAllWordForms", Variant(false)); });
  // 2 replaces all matches in one call; 0 only finds, leaving the match selected for the literal
  // replacement below.
  std::vector<NamedArg> named{{"REPLACE", Variant(int32_t{isLong ? 0 : 2})}};
  if (!isLong) {
    attempt([&] { dispatch::call(f, "EXECUTE", CallKind::Method, {}, named); });
    return;
  }
  bool found = false;
  if (!attempt([&] { found = dispatch::call(f, "EXECUTE", CallKind::Method, {}, named).toBool(); }) || !found) return;
  // The word processor selected what it found: replace the selection literally.
  attempt([&] { dispatch::invoke(getObject(WORD, "SELECTION"), "DELETE"); });
  attempt([&] { dispatch::invoke(getObject(WORD, "SELECTION"), "InsertAfter", pReplace); });
  attempt([&] { dispatch::invoke(getObject(WORD, "SELECTION"), "Collapse"); });
}

void cls_ExternalWord::setVISIBLE(bool pValue) {
  ensureWord(WORD);
  letValue(WORD, "VISIBLE", Variant(pValue));
}

bool cls_ExternalWord::VISIBLE() {
  ensureWord(WORD);
  return dispatch::get(WORD, "VISIBLE").toBool();
}

void cls_ExternalWord::ACTIVATE() {
  // setVISIBLE also checks WORD, so a missing application raises before ACTIVATE is sent.
  setVISIBLE(true);
  dispatch::invoke(WORD, "ACTIVATE");
}

void cls_ExternalWord::PRINTOUT() {
  ensureWord(WORD);
  // Sent to the application, not to DOCUMENT, so it concerns whichever document is active there.
  dispatch::invoke(WORD, "PRINTOUT");
}

void cls_ExternalWord::CLOSEDOCUMENT(bool pSaveChanges) {
  attempt([&] {
    if (!DOCUMENT) raise(err::ObjectNotSet);
    // -1 is the automation value of True and 0 that of False. DOCUMENT keeps its reference
    // afterwards; only RELEASE clears it.
    dispatch::invoke(DOCUMENT, "Close", int16_t{pSaveChanges ? int16_t{-1} : int16_t{0}});
  });
}

void cls_ExternalWord::RELEASE() {
  // The document is closed while its application is still there. Clearing all three references at
  // the end lets the object be used again through OPENDOCUMENT or CHECKDOC.
  CLOSEDOCUMENT(false);
  DOCUMENT = nullptr;
  if (WORD && same(WORD, started_)) attempt([&] { dispatch::invoke(WORD, "QUIT", int16_t{0}); });
  WORD = nullptr;
  started_ = nullptr;
}

Ref<cls_ExternalWord> cls_External::WORD() {
  // Created at the first use and kept, so all callers share one object and its current document.
  if (!word_) word_ = make<cls_ExternalWord>();
  return word_;
}

}  // namespace zrv::stavik
