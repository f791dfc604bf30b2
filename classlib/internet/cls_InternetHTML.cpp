// The HTML tool of the internet service; see cls_InternetHTML.h.
#include "classlib/internet/cls_InternetHTML.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Guid.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/RichTextBox.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetHTML, kLibrary, ClassKind::Creatable, "") {
  c.method("DECOMPRESS", &cls_InternetHTML::DECOMPRESS,
           {"pHTCFile", "pDestPath", opt("pFileToDecompress", "index.html"), opt("pRaiseErrors", true),
            opt("pProcess")});
  c.method("COMPRESS", &cls_InternetHTML::COMPRESS,
           {"pHTMLFile", opt("pDestHTCFile", ""), opt("pInternalFile", "index.html"), opt("pRaiseErrors", true),
            opt("pProcess")});
  c.method("HTML2TEXT", &cls_InternetHTML::HTML2TEXT, {"pHTML"});
  c.method("TEXT2HTML", &cls_InternetHTML::TEXT2HTML, {"pText"});
  c.method("RTF2HTML", &cls_InternetHTML::RTF2HTML, {"pRTF"});
}

namespace {

struct HtmlEntity {
  std::string_view from;
  std::string_view to;
};
// No two start alike, so the order never decides which one a text matches.
constexpr HtmlEntity kHtmlEntities[] = {
    {"<BR>", "\r\n"},   {"<br>", "\r\n"},   {"&Auml;", "\xC4"},  {"&auml;", "\xE4"}, {"&Ouml;", "\xD6"},
    {"&ouml;", "\xF6"}, {"&Uuml;", "\xDC"}, {"&uuml;", "\xFC"},  {"&lt;", "<"},      {"&gt;", ">"},
    {"&amp;", "&"},     {"&euro;", "\x80"}, {"&szlig;", "\xDF"}, {"&quot;", "\""},
};

// What each byte becomes in HTML; nullptr keeps it. LF maps to "" (dropped).
struct HtmlEncodeTable {
  std::array<const char*, 256> to{};
  std::array<uint8_t, 256> length{};
  // The longest entry, "&szlig;", has seven characters, so eight bytes hold it with its zero
  // padding.
  std::array<std::array<char, 8>, 256> padded{};  // the same text, for fixed-size copies
  constexpr HtmlEncodeTable() {
    set('\r', "<br>");
    set('\n', "");
    set('<', "&lt;");
    set('>', "&gt;");
    set('&', "&amp;");
    set(0xC4, "&Auml;");
    set(0xE4, "&auml;");
    set(0xD6, "&Ouml;");
    set(0xF6, "&ouml;");
    set(0xDC, "&Uuml;");
    set(0xFC, "&uuml;");
    set(0xDF, "&szlig;");
    set(0x80, "&euro;");
    set('"', "&quot;");
  }
  // The table is built as a constant, so an entry of more than eight characters would index past
  // padded and stop the compilation.
  constexpr void set(int c, const char* s) {
    to[static_cast<size_t>(c)] = s;
    length[static_cast<size_t>(c)] = static_cast<uint8_t>(std::string_view(s).size());
    for (size_t k = 0; s[k] != 0; ++k) padded[static_cast<size_t>(c)][k] = s[k];
  }
};
constexpr HtmlEncodeTable kHtmlEncode;

// The characters in front of which, and behind which, a page's blank is not needed.
bool htmlPackSeparator(char c) {
  return c == ';' || c == ')' || c == '}' || c == '{' || c == '(' || c == '=' || c == ' ';
}

// A colour as six hexadecimal digits, red first.
std::string htmlColorText(int32_t color) {
  const int32_t rgb = cls_GraphicsColor::realColor(color);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The low byte is red, so it is read first: 0x00102030 gives 30, 20, 10 and the text "302010".
  for (int shift : {0, 8, 16}) {
    const int part = (rgb >> shift) & 0xFF;
    out.push_back(kDigits[part >> 4]);
    out.push_back(kDigits[part & 15]);
  }
  return out;
}

std::string htmlTrim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return std::string();
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

bool htmlTruthy(const Variant& v) { return !v.isNull() && v.toBool(); }

// The hidden form holding the converter box of RTF2HTML, made for each conversion: a form kept
// for the thread would outlive the thread's message loop at the thread's end.
class frm_InternetRTF : public forms::Form {
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_InternetRTF
  Caption = "RTF"
  Width = 2400
  Height = 1200
  Begin RichTextLib.RichTextBox txt_RTF
    Text = ""
  End
End
)";
  frm_InternetRTF() : Form(std::string_view(kDesign)) {}
  forms::RichTextBox& box() { return control<forms::RichTextBox>("txt_RTF"); }
};


// A path that maps to no host path counts as missing, and so does a folder: stat must report a
// regular file, or a link leading to one.
bool htmlHostFileExists(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool htmlHostFolderExists(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string htmlReadWholeFile(const std::string& windowsPath) {
  // Read through the stream, not its buffer's iterators: a folder opens on the host and fails on
  // reading, and only the stream turns that failure into a state instead of an exception.
  std::ifstream in(path::toHost(windowsPath), std::ios::binary);
  if (!in) raise(err::PathFileAccess, windowsPath);
  std::string text;
  // A file of 70000 bytes arrives as 65536 and 4464. The short read puts the stream into a failed
  // state, yet gcount() still reports its bytes, so the loop appends them and ends on the next
  // turn with a count of 0.
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad()) raise(err::PathFileAccess, windowsPath);
  return text;
}

// An entry's file name that stays inside the destination folder when appended to it.
bool htmlSafeLeaf(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // With one of these the name could lead into another folder or onto another drive once it is
  // appended.
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
}

}  // namespace

// ---- text conversions ---------------------------------------------------------------------------

std::string cls_InternetHTML::decode(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t i = 0;
  while (i < html.size()) {
    size_t mark = i;
    while (mark < html.size() && html[mark] != '&' && html[mark] != '<') ++mark;
    out.append(html.data() + i, mark - i);
    if (mark == html.size()) break;
    i = mark;
    const std::string_view rest = html.substr(i);
    bool replaced = false;
    for (const HtmlEntity& e : kHtmlEntities) {
      if (rest.starts_with(e.from)) {
        out.append(e.to);
        // The replacement is not scanned again: "&amp;lt;" becomes "&lt;" and stays that way.
        i += e.from.size();
        replaced = true;
        break;
      }
    }
    // No entity fits, as with "<p>" or "<Br>": the mark itself goes out and the scan moves on by
    // one, so the loop cannot stall.
    if (!replaced) out.push_back(html[i++]);
  }
  return out;
}

namespace {

#ifdef __SSE2__
// The bytes of 16 that may change: every byte from 0x80 and the six ASCII characters of the table
// (a high byte the table keeps is copied on the slow path).
inline unsigned htmlCandidates(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i ascii = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('\r'), is('\n')), _mm_or_si128(is('<'), is('>'))),
                                     _mm_or_si128(is('&'), is('"')));
  // A matching comparison gives a byte of ones, and a byte from 0x80 has its top bit set already;
  // movemask collects the top bits, so bit k stands for byte k.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, v)));
}
#endif

}  // namespace

// Works in two passes over the text: the first adds up the exact length of the result, the second
// writes into a buffer of that length plus 16. Both must look up the same table, or the final
// resize would cut or pad the text.
std::string cls_InternetHTML::encode(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // Sixteen bytes at a time where the vector unit tells the plain ones apart; what the rest
  // becomes comes from the table either way.
  size_t size = n;
  size_t i = 0;
#ifdef __SSE2__
  for (; i + 16 <= n; i += 16)
    for (unsigned m = htmlCandidates(p + i); m != 0; m &= m - 1) {
      const unsigned char c = p[i + static_cast<size_t>(__builtin_ctz(m))];
      // A replaced byte was already counted once in n, hence the -1: "a<b" gives 3 + 4 - 1 = 6 for
      // "a&lt;b". For LF the length is 0 and the byte drops out. The loop's m &= m - 1 clears the
      // lowest set bit.
      if (kHtmlEncode.to[c]) size = size + kHtmlEncode.length[c] - 1;
    }
#endif
  for (; i < n; ++i)
    if (kHtmlEncode.to[p[i]]) size = size + kHtmlEncode.length[p[i]] - 1;

  // Room for whole 16-byte and 8-byte stores past the end, given back at the end.
  std::string out(size + 16, '\0');
  char* w = out.data();
  i = 0;
#ifdef __SSE2__
  while (i + 16 <= n) {
    const unsigned m = htmlCandidates(p + i);
    // The chunk goes out whole; the output moves on by its plain front only.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (m == 0) {
      w += 16;
      i += 16;
      continue;
    }
    // The index of the lowest set bit is the number of plain bytes in front of the candidate;
    // those have just been stored, and what the store wrote behind them is overwritten or cut off
    // later.
    const auto k = static_cast<size_t>(__builtin_ctz(m));
    w += k;
    const unsigned char c = p[i + k];
    if (kHtmlEncode.to[c]) {
      // Eight bytes are copied whatever the length, and w advances by the true length, so the
      // padding is overwritten or cut off at the end.
      std::memcpy(w, kHtmlEncode.padded[c].data(), 8);
      w += kHtmlEncode.length[c];
    } else {
      *w++ = static_cast<char>(c);
    }
    i += k + 1;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (const char* s = kHtmlEncode.to[c]) {
      for (uint8_t k = 0; k < kHtmlEncode.length[c]; ++k) *w++ = s[k];
    } else {
      *w++ = static_cast<char>(c);
    }
  }
  out.resize(size);
  return out;
}

std::string cls_InternetHTML::HTML2TEXT(const std::string& pHTML) { return decode(pHTML); }

std::string cls_InternetHTML::TEXT2HTML(const std::string& pText) { return encode(pText); }

// Loads the RTF into the hidden box and reads its plain text back, then selects one character
// after another and asks the box for the format there. Tags are written where the format differs
// from that of the character before.
std::string cls_InternetHTML::RTF2HTML(const std::string& pRTF) {
  const auto form = make<frm_InternetRTF>();
  forms::RichTextBox& box = form->box();
  box.setTextRTF(pRTF);
  const std::string text = box.Text();
  box.setSelStart(0);
  box.setSelLength(1);
  int32_t color = static_cast<int32_t>(box.SelColor().toLong());
  std::string out = "<FONT COLOR=#" + htmlColorText(color) + ">";
  bool bold = false, bullet = false, italic = false, underline = false;
  // Writes a tag on a change alone and then remembers the new state: "ab" with a bold b yields one
  // "<B>" in front of the b.
  const auto toggle = [&out](bool now, bool& was, const char* close, const char* open) {
    if (now != was) out += was ? close : open;
    was = now;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    box.setSelStart(static_cast<int32_t>(i));
    box.setSelLength(1);
    toggle(htmlTruthy(box.SelBold()), bold, "</B>", "<B>");
    toggle(htmlTruthy(box.SelBullet()), bullet, "</LI></UL>", "<UL><LI>");
    const Variant c = box.SelColor();
    const int32_t now = c.isNull() ? color : static_cast<int32_t>(c.toLong());
    if (now != color) out += "</FONT><FONT COLOR=#" + htmlColorText(now) + ">";
    color = now;
    toggle(htmlTruthy(box.SelItalic()), italic, "</I>", "<I>");
    toggle(htmlTruthy(box.SelUnderline()), underline, "</U>", "<U>");
    const char ch = text[i];
    // Inside a bullet a line break starts the next list item. The LF of a CR LF pair goes through
    // encode, which drops it.
    if (ch == '\r')
      out += bullet ? "</LI><LI>" : "<BR>";
    else
      out += encode(std::string_view(&text[i], 1));
  }
  out += "</FONT>";
  // A break that ends the last bullet leaves an empty item behind: "<UL><LI>a</LI><LI></LI></UL>"
  // becomes "<UL><LI>a</LI></UL>". The 9 is the length of the removed text.
  std::string cleaned;
  cleaned.reserve(out.size());
  for (size_t at = 0;;) {
    const size_t hit = out.find("<LI></LI>", at);
    cleaned.append(out, at, hit == std::string::npos ? std::string::npos : hit - at);
    if (hit == std::string::npos) break;
    at = hit + 9;
  }
  return cleaned;
}

// ---- page packing -------------------------------------------------------------------------------

std::string cls_InternetHTML::packPage(std::string_view page, const ReferencePacker& packReference) {
  // Lines: a CR outside double quotes ends a piece (an empty piece is not ended), each piece then
  // carries " " CR LF.
  std::string joined;
  joined.reserve(page.size() + page.size() / 16 + 4);
  {
    bool quoted = false;
    size_t pieceStart = joined.size();
    for (char c : page) {
      if (c == '"') quoted = !quoted;
      if (c == '\r' && !quoted) {
        // "a" CR CR "b" yields "a" and "b", both with their line end; the second CR finds an empty
        // piece and adds nothing.
        if (joined.size() > pieceStart) {
          joined += " \r\n";
          pieceStart = joined.size();
        }
        continue;
      }
      joined.push_back(c);
    }
    if (joined.size() > pieceStart) joined += " \r\n";
  }

  // Drives the second step, one character at a time over joined. Comments are dropped, the content
  // of a quoted text is collected for packReference, and blanks are thinned in Normal alone.
  enum class State { Normal, Comment, Literal };
  State state = State::Normal;
  char quote = 0;
  std::string out;
  out.reserve(joined.size());
  std::string literal;
  int prev = -1;  // the character the last step emitted, -1 when it emitted nothing
  const size_t n = joined.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = joined[i];
    const int next = i + 1 < n ? static_cast<unsigned char>(joined[i + 1]) : -1;
    switch (state) {
      case State::Normal: {
        // Of several blanks the last survives, unless it follows a separator: "a  b" becomes "a b"
        // and ";  y" becomes ";y".
        if (c == ' ' && (next == ' ' || (prev >= 0 && htmlPackSeparator(static_cast<char>(prev))))) {
          prev = -1;
          break;
        }
        // The blank behind a separator is skipped in advance; a single blank in front of one
        // stays, so "a = b" becomes "a =b".
        if (htmlPackSeparator(c) && next == ' ') ++i;
        if (c == '"' || c == '\'') {
          state = State::Literal;
          quote = c;
          literal.clear();
        } else if (c == '/' && next == '*') {
          state = State::Comment;
          prev = -1;
          break;
        }
        out.push_back(c);
        prev = static_cast<unsigned char>(c);
        break;
      }
      case State::Comment:
        if (c == '*' && next == '/') {
          ++i;
          state = State::Normal;
        }
        prev = -1;
        break;
      case State::Literal:
        // The text ends at the quote character that opened it, so "it's" within double quotes
        // stays whole. The opening quote went out when the state changed; the content goes to
        // packReference without quotes.
        if (c == quote) {
          out += packReference(literal);
          out.push_back(c);
          prev = static_cast<unsigned char>(c);
          state = State::Normal;
        } else {
          literal.push_back(c);
          prev = -1;
        }
        break;
    }
  }
  if (state == State::Literal) out += literal;  // an unclosed quote keeps the rest as it stands
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

bool cls_InternetHTML::COMPRESS(const std::string& pHTMLFile, const std::string& pDestHTCFile,
                                const std::string& pInternalFile, bool /*pRaiseErrors*/,
                                const ObjectRef& /*pProcess*/) {
  const std::string internal = htmlTrim(pInternalFile);
  if (!htmlHostFileExists(pHTMLFile) || internal.empty()) return false;
  auto archive = make<cls_Archive>();
  archive->OPENURL(pDestHTCFile, "");
  const std::string page = htmlReadWholeFile(pHTMLFile);
  // DECOMPRESS looks for the same prefix, so the two must change together.
  const std::string folder = "_FilesFor_" + pInternalFile + "\\";
  // Called by packPage for a quoted text; adds the file it names to the archive and answers the
  // new name, or answers the text unchanged. "img/logo.GIF" is taken as "img\logo.GIF", stored
  // under "_FilesFor_index.html\" with a fresh GUID and ".gif", and the page then holds just that
  // new name.
  const auto packReference = [&](const std::string& literal) -> std::string {
    std::string pathForm = literal;
    for (char& ch : pathForm)
      if (ch == '/') ch = '\\';
    const std::string leaf = cls_StringURL::file(pathForm);
    const size_t dot = leaf.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : leaf.substr(dot + 1);
    const std::string upperExt = upper(ext);
    if (upperExt.empty() || upperExt == "HTM" || upperExt == "HTML" || upperExt == "DTD") return literal;
    const std::string resolved = cls_StringURL::trace(pHTMLFile, cls_StringURL::path(pathForm)) + leaf;
    // Quoted text need not be a reference at all; one that leads to no existing file stays as
    // written.
    if (!htmlHostFileExists(resolved)) return literal;
    std::string id = Guid::create().toString();
    id = id.substr(1, id.size() - 2);
    const std::string newName = id + "." + lower(ext);
    archive->ADDDIRECT(resolved, folder + newName);
    // No folder is given, because DECOMPRESS puts these files right beside the page.
    return newName;
  };
  const std::string packed = packPage(page, packReference);
  temp::TempFile tmp = temp::create("html", ".zrv-tmp");
  const std::string tmpHost = tmp.host();
  const std::string tmpWindows = tmp.windows();
  bool written = true;
  for (size_t done = 0; done < packed.size() && written;) {
    // write may take fewer bytes than offered, so done moves on by what was accepted and the rest
    // is offered again; 0 or an error ends the loop as a failure.
    const ssize_t k = ::write(tmp.fd(), packed.data() + done, packed.size() - done);
    if (k <= 0) written = false;
    else done += static_cast<size_t>(k);
  }
  tmp.close();
  if (!written) {
    ::unlink(tmpHost.c_str());
    raise(err::PathFileAccess, tmpWindows);
  }
  try {
    // The page is added by path after its references, and the temporary file is removed whether
    // this call returns or raises.
    archive->ADDDIRECT(tmpWindows, pInternalFile);
  } catch (...) {
    ::unlink(tmpHost.c_str());
    throw;
  }
  ::unlink(tmpHost.c_str());
  archive->CLOSEURL();
  return true;
}

bool cls_InternetHTML::DECOMPRESS(const std::string& pHTCFile, const std::string& pDestPath,
                                  const std::string& pFileToDecompress, bool /*pRaiseErrors*/,
                                  const ObjectRef& /*pProcess*/) {
  if (!htmlHostFileExists(pHTCFile) || !htmlHostFolderExists(pDestPath)) return false;
  if (!htmlSafeLeaf(pFileToDecompress)) return false;
  auto archive = make<cls_Archive>();
  archive->OPENURL(pHTCFile, "");
  if (!archive->EXISTS(pFileToDecompress)) {
    archive->CLOSEURL();
    return false;
  }
  const Ref<cls_Collection> files =
      archive->CONTENT("_FilesFor_" + pFileToDecompress + "\\*", false, false, true);
  std::vector<std::string> names;
  for (int32_t k = 1; k <= files->count(); ++k) {
    const std::string name = files->ITEM(k);
    const size_t cut = name.rfind('\\');
    const std::string leaf = cut == std::string::npos ? name : name.substr(cut + 1);
    // Checked for the whole list before anything is extracted, so one unfit name means that no
    // file is written.
    if (!htmlSafeLeaf(leaf)) {
      archive->CLOSEURL();
      return false;
    }
    names.push_back(name);
  }
  // One job: the files are synced together instead of one by one.
  std::vector<std::pair<std::string, std::string>> job;
  job.reserve(names.size() + 1);
  // The destination is put in front as it is, so pDestPath has to end in a backslash. An entry
  // name without one is kept whole, since npos + 1 wraps to 0.
  for (const std::string& name : names) job.emplace_back(name, pDestPath + name.substr(name.rfind('\\') + 1));
  job.emplace_back(pFileToDecompress, pDestPath + pFileToDecompress);
  archive->hExtractJob(job);
  archive->CLOSEURL();
  return true;
}

}  // namespace zrv::stavik
