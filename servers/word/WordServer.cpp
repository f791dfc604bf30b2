// The word-processor automation server; see WordServer.h.
#include "servers/word/WordServer.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Component.h"
#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/RunningObjects.h"
#include "platform/Text.h"
#include "platform/window/User.h"
#include "servers/word/WordText.h"

namespace zrv::word {

namespace {
// Serves a Word-like object model over plain text files held in memory. Application::open reads a
// file into a DocState, which Document and Range objects share, while Document, Documents,
// Selection and Find refer back to the application weakly and so do not keep it alive. The
// application holds one selection, which applies to the last document in its list. Edits change
// the shared text and clear its saved flag; they reach the disk through Save, or through Close and
// Quit when told to save. An application has to be started before use, which the replaced class
// factory sees to, and after Quit its checked members raise an error.
constexpr const char* kLibraryName = "Word";
constexpr const char* kProgId = "Word.Application";
constexpr const char* kDocumentProgId = "Word.Document";
constexpr int32_t kServerGone = 462;  // "The remote server machine does not exist or is unavailable"
constexpr int32_t kNoDocument = 4248;

// The print target is shared by the applications of the process, so the mutex guards both setting
// and reading it.
struct PrintState {
  std::mutex mutex;
  PrintSink sink;
};
PrintState& printState() {
  static PrintState s;
  return s;
}

[[noreturn]] void raiseClosed() { raise(err::Framework, "DOCUMENT", "The document has been closed."); }

// Optional arguments arrive as missing or empty when the caller leaves them out; both take the
// fallback, so an explicit False still differs from no argument.
bool flagOf(const Variant& v, bool fallback) {
  if (v.isMissing() || v.isEmpty()) return fallback;
  return v.toBool();
}
}  // namespace

// An empty sink turns PrintOut into a call that does nothing once it has found a document.
void setPrintSink(PrintSink sink) {
  std::lock_guard lock(printState().mutex);
  printState().sink = std::move(sink);
}

class Application;

// An open document: its text and where it came from. Document objects are views of it.
struct DocState {
  std::string path;  // Windows path as opened
  std::string text;
  // Taken from the text when the file is opened; searches and replacements are translated with it.
  std::string lineBreak;
  bool readOnly = false;
  // Cleared by edits and set again by Save; Close skips writing while it is true.
  bool saved = true;
  // Outlives the removal from the application's list, so that Document objects still held
  // elsewhere notice the close and raise.
  bool closed = false;
  // Entry in the running-object table, set back to 0 when the document closes.
  int32_t cookie = 0;
};

// ---- objects ---------------------------------------------------------------------------------

class Range : public Object {
  ZRV_OBJECT(Range)
 public:
  Range() = default;
  // Spans the whole document and reads the shared text on each call, so it follows later edits.
  // Without a document it is empty, from 0 to 0.
  explicit Range(std::shared_ptr<DocState> doc) : doc_(std::move(doc)) {}
  std::string Text() const { return doc_ ? doc_->text : std::string(); }
  int32_t Start() const { return 0; }
  int32_t End() const { return doc_ ? static_cast<int32_t>(doc_->text.size()) : 0; }

 private:
  std::shared_ptr<DocState> doc_;
};

class Document : public Object, public rot::FileBindable {
  ZRV_OBJECT(Document)
 public:
  // A document created by itself has no state until bindFile supplies it; until then state()
  // raises just as it does for a closed one.
  Document() = default;
  Document(std::shared_ptr<DocState> doc, std::weak_ptr<Application> app) : doc_(std::move(doc)), app_(std::move(app)) {}

  void Close(const Variant& SaveChanges, const Variant& OriginalFormat, const Variant& RouteDocument);
  void Save();
  bool Saved() const { return state().saved; }
  bool ReadOnly() const { return state().readOnly; }
  std::string FullName() const { return state().path; }
  std::string Name() const {
    // Both separators count: "C:\Docs\a.txt" gives "a.txt", and a path without any is returned
    // whole.
    const std::string& p = state().path;
    const size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? p : p.substr(slash + 1);
  }
  Ref<Range> Content() const { return make<Range>(doc_); }
  ObjectRef Application_() const;

  void bindFile(const std::string& windowsPath) override;
  const std::shared_ptr<DocState>& doc() const { return doc_; }

 private:
  // The gate for reading a document's properties: it raises rather than hand out the state of a
  // closed or unbound document.
  const DocState& state() const {
    if (!doc_ || doc_->closed) raiseClosed();
    return *doc_;
  }
  std::shared_ptr<DocState> doc_;
  // Weak, because the application's document list and the running-object table would otherwise
  // help keep the application alive through its own documents.
  std::weak_ptr<Application> app_;
};

class Replacement : public Object {
  ZRV_OBJECT(Replacement)
 public:
  std::string Text;
  // The text is plain, so there is no formatting to clear.
  void ClearFormatting() {}
};

class Find : public Object {
  ZRV_OBJECT(Find)
 public:
  // The public fields are the settings Execute falls back on for arguments that are left out;
  // passing an argument does not change the field.
  explicit Find(std::weak_ptr<Application> app = {}) : app_(std::move(app)) {}
  std::string Text;
  bool Forward = true;
  int32_t Wrap = 0;
  bool Format = false;
  bool MatchCase = false;
  bool MatchWholeWord = false;
  bool MatchWildcards = false;
  bool MatchSoundsLike = false;
  bool MatchAllWordForms = false;
  Ref<Replacement> Replacement_() const { return replacement_; }
  void ClearFormatting() {}
  bool Execute(const Variant& FindText, const Variant& MatchCase_, const Variant& MatchWholeWord_,
               const Variant& MatchWildcards_, const Variant& MatchSoundsLike_, const Variant& MatchAllWordForms_,
               const Variant& Forward_, const Variant& Wrap_, const Variant& Format_, const Variant& ReplaceWith,
               const Variant& Replace);

 private:
  std::weak_ptr<Application> app_;
  // Created with the Find, so Execute can read its text without testing for null.
  Ref<Replacement> replacement_ = make<Replacement>();
};

class Selection : public Object {
  ZRV_OBJECT(Selection)
 public:
  // Holds no position of its own: the span lives in the application, so separate Selection objects
  // show and move the same selection.
  explicit Selection(std::weak_ptr<Application> app = {}) : app_(std::move(app)) {}
  Ref<Find> Find_() const;
  std::string Text() const;
  void setText(const std::string& value);
  int32_t Start() const;
  int32_t End() const;
  int32_t Delete(const Variant& Unit, const Variant& Count);
  void InsertAfter(const std::string& Text);
  void Collapse(const Variant& Direction);

 private:
  std::shared_ptr<Application> app() const;
  std::weak_ptr<Application> app_;
};

class Documents : public Object {
  ZRV_OBJECT(Documents)
 public:
  explicit Documents(std::weak_ptr<Application> app = {}) : app_(std::move(app)) {}
  Ref<Document> Open(const std::string& FileName, const Variant& ConfirmConversions, const Variant& ReadOnly);
  int32_t Count() const;
  Ref<Document> Item(int32_t Index) const;

 private:
  std::shared_ptr<Application> app() const;
  std::weak_ptr<Application> app_;
};

class Application : public Object {
  ZRV_OBJECT(Application)
 public:
  ~Application() override;
  Ref<Documents> Documents_() {
    check();
    return make<Documents>(weak());
  }
  Ref<Selection> Selection_() {
    check();
    return make<Selection>(weak());
  }
  Ref<Document> ActiveDocument();
  bool Visible() const { return visible_; }
  void setVisible(bool value);
  void Activate();
  void PrintOut();
  void Quit(const Variant& SaveChanges, const Variant& OriginalFormat, const Variant& RouteDocument);
  std::string Name() const { return "Word"; }
  int32_t signals() const { return signals_; }

  // Starts the server: its hidden window and its entry in the running-object table.
  void start();
  // Objects may still hold the application after Quit, so members that need a running server call
  // this first.
  void check() const {
    if (quit_) raise(kServerGone);
  }
  std::weak_ptr<Application> weak() { return std::static_pointer_cast<Application>(self()); }
  std::shared_ptr<DocState> open(const std::string& path, bool readOnly);
  void closed(const std::shared_ptr<DocState>& doc);
  // Documents are appended as they are opened, so the last entry is the newest; closing it makes
  // the one before it active.
  std::shared_ptr<DocState> active() const {
    check();
    if (docs_.empty()) raise(kNoDocument, "This command is not available because no document is open.");
    return docs_.back();
  }
  // Byte offsets into the active document's text, with start not above end. Selection methods
  // index the text with them directly, so code that shortens the text has to bring them back
  // within its size.
  Span selection;
  const std::vector<std::shared_ptr<DocState>>& docs() const { return docs_; }
  Ref<Find> find();

 private:
  std::vector<std::shared_ptr<DocState>> docs_;
  // Kept for the life of the application, so search settings made through one Selection.Find are
  // still there at the next.
  Ref<Find> find_;
  // 0 when there is no window, either because none could be created or because Quit destroyed it;
  // the server works without one.
  int32_t window_ = 0;
  // Has to outlive window_, which calls it for its messages.
  int32_t proc_ = 0;
  int32_t cookie_ = 0;
  int32_t signals_ = 0;
  bool visible_ = false;
  bool quit_ = false;
};

// ---- class tables ------------------------------------------------------------------------------

ZRV_CLASS(Application, kLibraryName, ClassKind::Creatable, "{5A1E0D7C-3B2F-4C11-9E0A-7D3C2B1A0F01}") {
  // The C++ method carries a trailing underscore because a member named Documents would clash with
  // the class of that name; callers by name see it without.
  c.get("Documents", &Application::Documents_);
  c.get("Selection", &Application::Selection_);
  c.get("ActiveDocument", &Application::ActiveDocument);
  c.prop("Visible", &Application::Visible, &Application::setVisible);
  c.method("Activate", &Application::Activate);
  c.method("PrintOut", &Application::PrintOut);
  c.method("Quit", &Application::Quit, {opt("SaveChanges"), opt("OriginalFormat"), opt("RouteDocument")});
  c.get("Name", &Application::Name);
  c.defaultMember("Name");
}

ZRV_CLASS(Document, kLibraryName, ClassKind::Creatable, "{5A1E0D7C-3B2F-4C11-9E0A-7D3C2B1A0F02}") {
  c.method("Close", &Document::Close, {opt("SaveChanges"), opt("OriginalFormat"), opt("RouteDocument")});
  c.method("Save", &Document::Save);
  c.get("Saved", &Document::Saved);
  c.get("ReadOnly", &Document::ReadOnly);
  c.get("FullName", &Document::FullName);
  c.get("Name", &Document::Name);
  c.get("Content", &Document::Content);
  c.get("Application", &Document::Application_);
  c.defaultMember("Name");
}

ZRV_CLASS(Documents, kLibraryName, ClassKind::NotCreatable, "") {
  // The parameter names follow the order of the C++ parameters, so the two have to change
  // together.
  c.method("Open", &Documents::Open, {"FileName", opt("ConfirmConversions"), opt("ReadOnly")});
  c.get("Count", &Documents::Count);
  c.get("Item", &Documents::Item, {"Index"});
  c.defaultMember("Item");
}

ZRV_CLASS(Selection, kLibraryName, ClassKind::NotCreatable, "") {
  c.get("Find", &Selection::Find_);
  c.prop("Text", &Selection::Text, &Selection::setText);
  c.get("Start", &Selection::Start);
  c.get("End", &Selection::End);
  c.method("Delete", &Selection::Delete, {opt("Unit"), opt("Count")});
  c.method("InsertAfter", &Selection::InsertAfter, {"Text"});
  c.method("Collapse", &Selection::Collapse, {opt("Direction")});
  c.defaultMember("Text");
}

ZRV_CLASS(Find, kLibraryName, ClassKind::NotCreatable, "") {
  c.field("Text", &Find::Text);
  c.field("Forward", &Find::Forward);
  c.field("Wrap", &Find::Wrap);
  c.field("Format", &Find::Format);
  c.field("MatchCase", &Find::MatchCase);
  c.field("MatchWholeWord", &Find::MatchWholeWord);
  c.field("MatchWildcards", &Find::MatchWildcards);
  c.field("MatchSoundsLike", &Find::MatchSoundsLike);
  c.field("MatchAllWordForms", &Find::MatchAllWordForms);
  c.get("Replacement", &Find::Replacement_);
  c.method("ClearFormatting", &Find::ClearFormatting);
  c.method("Execute", &Find::Execute,
           {opt("FindText"), opt("MatchCase"), opt("MatchWholeWord"), opt("MatchWildcards"), opt("MatchSoundsLike"),
            opt("MatchAllWordForms"), opt("Forward"), opt("Wrap"), opt("Format"), opt("ReplaceWith"),
            opt("Replace")});
}

ZRV_CLASS(Replacement, kLibraryName, ClassKind::NotCreatable, "") {
  c.field("Text", &Replacement::Text);
  c.method("ClearFormatting", &Replacement::ClearFormatting);
}

ZRV_CLASS(Range, kLibraryName, ClassKind::NotCreatable, "") {
  c.get("Text", &Range::Text);
  c.get("Start", &Range::Start);
  c.get("End", &Range::End);
  c.defaultMember("Text");
}

namespace {
// An application created by name starts at once: it is running from its creation until Quit.
// The class table's factory is replaced while the library loads, before anything creates one.
[[maybe_unused]] const bool kStartOnCreate = [] {
  const_cast<ClassInfo&>(Application::staticClassInfo()).setFactory([] {
    // start() registers a shared reference to the object, so it runs after make has built it and
    // not inside the constructor.
    auto app = make<Application>();
    app->start();
    return std::static_pointer_cast<Object>(app);
  });
  return true;
}();

std::string readFile(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  std::ifstream in(host, std::ios::binary);
  // A path with no host equivalent and a file that cannot be opened are reported alike, as not
  // found.
  if (host.empty() || !in) raise(err::FileNotFound, windowsPath);
  // Through the stream, not its buffer's iterators, so that a folder's failed read is a state.
  std::string text;
  // The last short read fails but still delivers bytes, hence the test of gcount: a file of 100000
  // bytes arrives as 65536 and then 34464, and the next read brings 0 and ends the loop.
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
  // Reaching the end of the file is a normal stop; a real read error would otherwise pass for a
  // shorter file.
  if (in.bad()) raise(err::PathFileAccess, windowsPath);
  return text;
}

void writeFile(const std::string& windowsPath, const std::string& text) {
  const std::string host = path::toHost(windowsPath);
  // Truncating drops the old content, so a text that became shorter leaves no old tail behind.
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  if (host.empty() || !out) raise(err::PathFileAccess, windowsPath);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) raise(err::PathFileAccess, windowsPath);
}

Ref<Application> createApplication() {
  // Going through the registry runs the replaced factory, so the application comes back already
  // started.
  return std::static_pointer_cast<Application>(ClassRegistry::instance().create(kProgId));
}
}  // namespace

// ---- Application -------------------------------------------------------------------------------

void Application::start() {
  // The window class is registered once for the process, however many applications are started. If
  // that fails, the application goes without a window but is still entered in the running-object
  // table.
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpszClassName = "OpusApp";
    wc.lpfnWndProc = user::defWindowProc();
    return user::RegisterClassA(&wc) != 0;
  }();
  if (registered) {
    window_ = user::CreateWindowExA(0, "OpusApp", "Word", user::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, 0);
    // The signal programs send before they open a document is counted and answered with 0.
    proc_ = user::makeWindowProc([this](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) -> user::LRESULT {
      if (m == user::WM_USER + 18) {
        ++signals_;
        return 0;
      }
      return user::DefWindowProcA(h, m, w, l);
    });
    // The procedure is installed after creation, so messages sent while the window is being
    // created go to the default procedure.
    if (window_ != 0) user::SetWindowLongA(window_, user::GWL_WNDPROC, proc_);
  }
  cookie_ = rot::registerActive(kProgId, self());
}

Application::~Application() {
  // The window goes first because its procedure captures this object and must not be released
  // while the window can still call it. After Quit window_ is 0 and just the procedure is left to
  // release.
  if (window_ != 0 && user::IsWindow(window_)) user::DestroyWindow(window_);
  if (proc_ != 0) user::releaseProc(proc_);
}

Ref<Find> Application::find() {
  check();
  // Made on first use, since weak() needs a finished, shared application. The Find points back
  // weakly, so the two do not keep each other alive.
  if (!find_) find_ = make<Find>(weak());
  return find_;
}

std::shared_ptr<DocState> Application::open(const std::string& path, bool readOnly) {
  check();
  // A file that is already open, compared without regard to case, is shared rather than read
  // again, so its unsaved edits stay and its read-only setting does not change.
  for (const auto& d : docs_) {
    if (equalsNoCase(d->path, path)) return d;
  }
  auto d = std::make_shared<DocState>();
  d->path = path;
  // Reading comes before the list is touched: if it raises, the open documents and the selection
  // are as they were.
  d->text = readFile(path);
  d->lineBreak = lineBreakOf(d->text);
  d->readOnly = readOnly;
  docs_.push_back(d);
  // The old offsets belonged to the document that was active before and could lie beyond the end
  // of the new text.
  selection = Span{};
  d->cookie = rot::registerFile(path, make<Document>(d, weak()));
  return d;
}

void Application::closed(const std::shared_ptr<DocState>& doc) {
  std::erase(docs_, doc);
  // Another document may become active now, so the selection starts afresh for the same reason as
  // in open().
  selection = Span{};
}

Ref<Document> Application::ActiveDocument() { return make<Document>(active(), weak()); }

void Application::setVisible(bool value) {
  check();
  visible_ = value;
  if (window_ != 0) user::ShowWindow(window_, value ? user::SW_SHOW : user::SW_HIDE);
}

void Application::Activate() {
  check();
  if (window_ != 0) {
    user::SetForegroundWindow(window_);
    user::SetActiveWindow(window_);
  }
}

void Application::PrintOut() {
  const auto d = active();
  PrintSink sink;
  {
    // The sink is copied under the lock and called after it is released, so a sink may itself call
    // setPrintSink without a deadlock.
    std::lock_guard lock(printState().mutex);
    sink = printState().sink;
  }
  if (sink) sink(Document(d, weak()).Name(), d->text);
}

void Application::Quit(const Variant& SaveChanges, const Variant&, const Variant&) {
  check();
  while (!docs_.empty()) {
    // Close takes the document off docs_, which is what ends the loop. If saving raises, for
    // instance for an edited read-only document, Quit stops here with quit_ still false and the
    // remaining documents open.
    Document(docs_.back(), weak()).Close(SaveChanges, Variant::missing(), Variant::missing());
  }
  quit_ = true;
  if (window_ != 0 && user::IsWindow(window_)) user::DestroyWindow(window_);
  window_ = 0;
  const int32_t cookie = cookie_;
  // Cleared before the entry is revoked, because revoking can drop references and run other code.
  cookie_ = 0;
  auto keep = self();  // the table's reference may be the last one
  rot::revoke(cookie);
}

// ---- Document ------------------------------------------------------------------------------------

void Document::Close(const Variant& SaveChanges, const Variant&, const Variant&) {
  if (!doc_ || doc_->closed) raiseClosed();
  // -1 saves, 0 does not; asking (-2, the default) has nobody to ask here and does not save.
  const bool save = !SaveChanges.isMissing() && !SaveChanges.isEmpty() && SaveChanges.toLong() == -1;
  // Saving has to come before the closed flag is set, since Save raises on a closed document. If
  // it fails, the document stays open with its edits.
  if (save && !doc_->saved) Save();
  doc_->closed = true;
  // The cookie is zeroed as it is handed over, so the entry is revoked once.
  rot::revoke(std::exchange(doc_->cookie, 0));
  // With the application already gone there is no list to update, and marking the state closed is
  // enough.
  if (auto app = app_.lock()) app->closed(doc_);
}

void Document::Save() {
  // Goes through state() so that a closed document raises before anything is written.
  const DocState& s = state();
  if (s.readOnly) raise(err::PermissionDenied, "The document is read-only: " + s.path);
  writeFile(doc_->path, doc_->text);
  // Set after the write, so a failed one leaves the document marked as changed.
  doc_->saved = true;
}

ObjectRef Document::Application_() const {
  // Called for its check alone: a closed document raises here instead of returning its
  // application.
  state();
  return app_.lock();
}

// Binding a file by name starts an application of its own for it and opens the file for writing.
// The local reference keeps that application alive while it opens the file; app_ alone would not.
void Document::bindFile(const std::string& windowsPath) {
  auto app = createApplication();
  doc_ = app->open(windowsPath, false);
  app_ = app;
}

// ---- Documents -----------------------------------------------------------------------------------

std::shared_ptr<Application> Documents::app() const {
  auto a = app_.lock();
  if (!a) raise(kServerGone);
  a->check();
  return a;
}

Ref<Document> Documents::Open(const std::string& FileName, const Variant&, const Variant& ReadOnly) {
  auto a = app();
  // Leaving out ReadOnly opens the document for editing.
  return make<Document>(a->open(FileName, flagOf(ReadOnly, false)), a);
}

int32_t Documents::Count() const { return static_cast<int32_t>(app()->docs().size()); }

Ref<Document> Documents::Item(int32_t Index) const {
  auto a = app();
  // Index counts from 1 in the order of opening: with two documents open, 1 and 2 are valid, and 0
  // or 3 raises.
  if (Index < 1 || Index > static_cast<int32_t>(a->docs().size())) raise(err::Subscript);
  return make<Document>(a->docs()[static_cast<size_t>(Index - 1)], a);
}

// ---- Selection -----------------------------------------------------------------------------------

std::shared_ptr<Application> Selection::app() const {
  auto a = app_.lock();
  // A destroyed application and one that has quit give the caller the same error.
  if (!a) raise(kServerGone);
  a->check();
  return a;
}

Ref<Find> Selection::Find_() const { return app()->find(); }

std::string Selection::Text() const {
  auto a = app();
  const auto d = a->active();
  return d->text.substr(a->selection.start, a->selection.end - a->selection.start);
}

void Selection::setText(const std::string& value) {
  auto a = app();
  const auto d = a->active();
  d->text.replace(a->selection.start, a->selection.end - a->selection.start, value);
  // The new text stays selected: with "one two" and 4 to 7 selected, setting "three" gives "one
  // three" with 4 to 9 selected.
  a->selection.end = a->selection.start + value.size();
  d->saved = false;
}

int32_t Selection::Start() const {
  auto a = app();
  // The result is not needed; the call raises when no document is open.
  a->active();
  return static_cast<int32_t>(a->selection.start);
}

int32_t Selection::End() const {
  auto a = app();
  a->active();
  return static_cast<int32_t>(a->selection.end);
}

int32_t Selection::Delete(const Variant&, const Variant&) {
  auto a = app();
  const auto d = a->active();
  Span& s = a->selection;
  if (s.start == s.end) {
    // At the end of the text there is nothing to delete; 0 is returned and the document is not
    // marked as changed.
    if (s.end >= d->text.size()) return 0;
    ++s.end;  // an insertion point deletes the character after it
  }
  d->text.erase(s.start, s.end - s.start);
  // Leaves an insertion point where the deleted text began: in "abc" with the point at 1, "b" goes
  // and the selection is 1 to 1.
  s.end = s.start;
  d->saved = false;
  return 1;
}

void Selection::InsertAfter(const std::string& Text) {
  auto a = app();
  const auto d = a->active();
  d->text.insert(a->selection.end, Text);
  // The selection grows over the inserted text: 0 to 3 with two bytes added becomes 0 to 5. From
  // an insertion point it covers just the new text.
  a->selection.end += Text.size();
  d->saved = false;
}

void Selection::Collapse(const Variant& Direction) {
  auto a = app();
  a->active();
  // 1 (the default) collapses to the start, 0 to the end.
  if (!Direction.isMissing() && Direction.toLong() == 0) {
    // A selection of 4 to 9 becomes 9 to 9 here, and 4 to 4 in the other branch.
    a->selection.start = a->selection.end;
  } else {
    a->selection.end = a->selection.start;
  }
}

// ---- Find --------------------------------------------------------------------------------------

bool Find::Execute(const Variant& FindText, const Variant& MatchCase_, const Variant& MatchWholeWord_,
                   const Variant& MatchWildcards_, const Variant&, const Variant&, const Variant& Forward_,
                   const Variant& Wrap_, const Variant&, const Variant& ReplaceWith, const Variant& Replace) {
  auto a = app_.lock();
  if (!a) raise(kServerGone);
  const auto d = a->active();
  // Refused outright, whether asked for by argument or by field, because a literal search for the
  // pattern would quietly give wrong results.
  if (flagOf(MatchWildcards_, MatchWildcards)) raise(err::InvalidCall, "Wildcard searches are not supported.");
  FindOptions o;
  o.matchCase = flagOf(MatchCase_, MatchCase);
  o.wholeWord = flagOf(MatchWholeWord_, MatchWholeWord);
  o.forward = flagOf(Forward_, Forward);
  const int32_t wrap = (Wrap_.isMissing() || Wrap_.isEmpty()) ? Wrap : Wrap_.toLong();
  // Wrap values other than 0 are treated alike.
  o.wrap = wrap != 0;
  const std::string what =
      decodeFindText((FindText.isMissing() || FindText.isEmpty()) ? Text : FindText.toString(), d->lineBreak);
  const std::string replacement =
      (ReplaceWith.isMissing() || ReplaceWith.isEmpty()) ? replacement_->Text : ReplaceWith.toString();
  // 0 just selects the next match, 1 also replaces it, and 2 replaces throughout the document.
  const int32_t mode = (Replace.isMissing() || Replace.isEmpty()) ? 0 : Replace.toLong();
  Span& sel = a->selection;

  if (mode == 2) {
    const size_t n = replaceAll(d->text, what, replacement, d->lineBreak, sel.start, o);
    if (n > 0) {
      d->saved = false;
      // The text may have become shorter: a start of 50 in a text that is now 40 bytes long moves
      // to 40. The selection then collapses there, as its old end no longer marks the same text.
      sel.start = std::min(sel.start, d->text.size());
      sel.end = sel.start;
    }
    return n > 0;
  }
  // Starting at the far edge of the selection lets repeated calls move on: in "a b a" with 0 to 1
  // selected, a forward search for "a" starts at 1 and selects 4 to 5.
  const auto found = find(d->text, what, o.forward ? sel.end : sel.start, o);
  // A failed search leaves the selection where it was.
  if (!found) return false;
  sel = *found;
  if (mode == 1) {
    // Built before the text is changed, because the matched part is passed as a view into that
    // text.
    const std::string with =
        decodeReplacement(replacement, d->lineBreak, std::string_view(d->text).substr(found->start, found->end - found->start));
    d->text.replace(found->start, found->end - found->start, with);
    // The replacement is selected whole, so the next forward search starts behind it. Replacing
    // "a" with "aa" in "a a" selects 0 to 2 and does not find the new "a" again.
    sel.end = sel.start + with.size();
    d->saved = false;
  }
  return true;
}

// ---- registration ------------------------------------------------------------------------------

int32_t registerServer(const std::string& hostFile) {
  const int32_t r = component::registerLibrary(kLibraryName, hostFile);
  if (r != component::kOk) return r;
  reg::HKey key = 0;
  if (reg::createKey(reg::ClassesRoot, ".txt", key) != reg::Success) return component::kRegistryError;
  reg::Value v;
  // The association is taken only if ".txt" has no default value yet, so another program's
  // registration is left in place.
  if (reg::queryValue(key, "", v) != reg::Success) reg::setString(key, "", kDocumentProgId);
  reg::closeKey(key);
  return component::kOk;
}

int32_t unregisterServer() {
  reg::HKey key = 0;
  if (reg::openKey(reg::ClassesRoot, ".txt", key) == reg::Success) {
    reg::Value v;
    // The counterpart of the rule in registerServer: the value is removed only while it still
    // names this server's document class.
    if (reg::queryValue(key, "", v) == reg::Success && reg::textOf(v.data) == kDocumentProgId) reg::deleteValue(key, "");
    reg::closeKey(key);
  }
  return component::unregisterLibrary(kLibraryName);
}

}  // namespace zrv::word

// The self-registration entry points, with the ".txt" association added to the classes'.
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
  // The address of a function in this library serves to find the file it was loaded from, which is
  // the file to register.
  return ::zrv::word::registerServer(
      ::zrv::component::detail::fileOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}
extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {
  return ::zrv::word::unregisterServer();
}
extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(const char* clsid, const void** classInfo) {
  // The name has to stay equal to kLibraryName, under which the class tables are filed.
  return ::zrv::component::detail::classObject("Word", clsid, classInfo);
}
// The library never agrees to be unloaded: the class factory and the window procedures are code
// inside it and would be left pointing at nothing.
extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() { return ::zrv::component::kFalse; }
