// The help engine's files: compiled files with and without password, refusals of foreign,
// truncated and hostile files (the document stays as CLEAR left it), source files by extension,
// and a source file fetched from a local HTTP server (python3's http.server).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/data/cls_File.h"
#include "platform/PathMap.h"
#include "tests/classlib/text/HypertextFixture.h"
#include "tests/support/LocalHttpServer.h"

extern char** environ;

namespace zrv::stavik {
namespace {

using helptest::HypertextTest;
using HypertextFiles = HypertextTest;
using zrv::test::LocalHttpServer;

// Flattens both tables into tagged rows, definitions first and entry 0 of each left out, so two
// documents compare with one EXPECT_EQ.
std::vector<std::vector<std::string>> tablesOf(const cls_Hypertext& h) {
  std::vector<std::vector<std::string>> out;
  for (size_t i = 1; i < h.defines().size(); ++i) out.push_back({"D", h.defines()[i].NAME, h.defines()[i].VALUE});
  for (size_t i = 1; i < h.pages().size(); ++i) {
    const typ_HypertextPage& p = h.pages()[i];
    out.push_back({"P", p.ID, p.TITLE, p.HEADER, p.BODY, p.INDEXPATH});
  }
  return out;
}

// A file of typed items written as the record file writes them.
void writeItems(const std::string& host, const std::vector<Variant>& items, const std::string& password = "") {
  auto f = make<cls_File>();
  f->OPENURL(path::toWindows(host), ID_FileOpen_Output, password, true, false);
  for (Variant v : items) f->STORE(ParamArray(&v, 1));
  f->CLOSEURL();
}

std::string readBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nested braces, a line break, quotes inside a word and an empty value are all here so that the
// round trip has to carry each of them.
constexpr const char* kDocument =
    "DEFINE brand {Talvor {B+}Help{B-}}; DEFINE empty {};"
    "PAGE start {Start page} Topics\\Start {{SIZE 10}} {{B+}Welcome{B-}\r\nto the {brand}}; PAGE second Two {x\"y\"z}";

TEST_F(HypertextFiles, CompiledFilesRoundTripWithAndWithoutPassword) {
  for (const char* password : {"", "geheim"}) {
    SCOPED_TRACE(password);
    auto h = engine(kDocument);
    const std::string file = temp_.file(std::string("help") + password + ".zrv-tqx");
    h->SAVE(path::toWindows(file), password);
    // Only the file with a password is searched for the page's plain text, which must not appear
    // in it.
    if (*password != 0) EXPECT_EQ(readBytes(file).find("Welcome"), std::string::npos);  // enciphered
    auto back = make<cls_Hypertext>();
    back->LOAD(path::toWindows(file), password);
    EXPECT_EQ(tablesOf(*back), tablesOf(*h));
    EXPECT_EQ(back->historyPos(), 0);
    EXPECT_EQ(back->PAGE(), "");
  }
  // An empty document: header, version and two counts of 0.
  auto empty = make<cls_Hypertext>();
  // The upper-case ending also checks that LOAD below recognises the extension without regard to
  // case.
  const std::string file = temp_.file("empty.ZRV-TQX");
  empty->SAVE(path::toWindows(file), "");
  auto check = make<cls_File>();
  check->OPENURL(path::toWindows(file), ID_FileOpen_Input, "", true, false);
  std::vector<std::string> items;
  for (int i = 0; i < 4; ++i) items.push_back(check->READFNC().toString());
  EXPECT_EQ(items, (std::vector<std::string>{"Talvor Compiled Hypertext", "1.0", "0", "0"}));
  EXPECT_EQ(check->POSITION(), check->SIZE() + 1);  // nothing follows
  check->CLOSEURL();
  auto back = engine("PAGE x X y");
  back->LOAD(path::toWindows(file), "");
  EXPECT_TRUE(tablesOf(*back).empty());  // the resource pages are replaced as well
}

TEST_F(HypertextFiles, ForeignTruncatedAndHostileFilesFailAndLeaveTheDocumentAsClearLeftIt) {
  auto cleared = make<cls_Hypertext>();
  cleared->CLEAR();
  const auto afterClear = tablesOf(*cleared);
  // An empty reference would let a document without resource pages pass the comparisons below.
  ASSERT_FALSE(afterClear.empty());  // the resource pages

  auto h = engine(kDocument);
  const std::string good = temp_.file("good.zrv-tqx");
  h->SAVE(path::toWindows(good), "pw");
  const std::string bytes = readBytes(good);
  size_t tables = 0;  // where the tables begin, behind header and version
  {
    auto f = make<cls_File>();
    f->OPENURL(path::toWindows(good), ID_FileOpen_Input, "pw", true, false);
    f->READFNC();
    f->READFNC();
    // POSITION counts from 1, hence the minus one for a byte offset. The cuts made from here step
    // by a ninth of the remaining bytes plus one: 100 bytes give a step of 12 and nine cuts, at 0
    // to 96 behind this point, all short of the full file.
    tables = static_cast<size_t>(f->POSITION() - 1);
    f->CLOSEURL();
  }

  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string password;
    std::string message;  // "%" stands for the name as passed
  };
  const std::string wrongFormat = "Wrong file format in '%'";
  const std::string wrongVersion = "Wrong version number in '%'. Try updating Talvor Rivi Dadudavado.";
  // The message depends on how far LOAD gets. A missing file and a wrong password both end as a
  // wrong format, a good header with version 1.1 as a wrong version. Help.txt and NoExtension hold
  // valid source text, so only their names can be the cause.
  std::vector<Case> cases = {
      {"missing.zrv-tqx", [](const std::string&) {}, "", wrongFormat},
      {"header.zrv-tqx", [](const std::string& f) { writeItems(f, {Variant("Something else"), Variant("1.0")}); }, "",
       wrongFormat},
      {"version.zrv-tqx",
       [](const std::string& f) { writeItems(f, {Variant("Talvor Compiled Hypertext"), Variant("1.1")}); }, "",
       wrongVersion},
      {"password.zrv-tqx", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << bytes; }, "wrong",
       wrongFormat},
      {"hostile.zrv-tqx",
       [](const std::string& f) {
         // The count claims 2147483647 entries while two short texts follow. LOAD has to end with
         // the format error, not with a failed allocation or an error from reading past the end.
         writeItems(f, {Variant("Talvor Compiled Hypertext"), Variant("1.0"), Variant(int32_t{2147483647}),
                        Variant("a"), Variant("b")});
       },
       "", wrongFormat},
      {"negative.zrv-tqx",
       [](const std::string& f) {
         // A negative count has to be refused as well instead of being read as an empty table.
         writeItems(f, {Variant("Talvor Compiled Hypertext"), Variant("1.0"), Variant(int32_t{-3}), Variant(int32_t{0})});
       },
       "", wrongFormat},
      {"nocount.zrv-tqx",
       [](const std::string& f) {
         writeItems(f, {Variant("Talvor Compiled Hypertext"), Variant("1.0"), Variant("many")});
       },
       "", wrongFormat},
      {"Help.txt", [](const std::string& f) { std::ofstream(f) << "PAGE a b c"; }, "", "Unreadable file"},
      {"NoExtension", [](const std::string& f) { std::ofstream(f) << "PAGE a b c"; }, "", "Unreadable file"},
  };
  // The good file cut at many places inside its tables.
  for (size_t cut = tables; cut < bytes.size(); cut += (bytes.size() - tables) / 9 + 1)
    cases.push_back({"cut" + std::to_string(cut) + ".zrv-tqx",
                     [&, cut](const std::string& f) { std::ofstream(f, std::ios::binary) << bytes.substr(0, cut); },
                     "pw", wrongFormat});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = temp_.file(c.name);
    c.make(host);
    const std::string name = path::toWindows(host);
    auto target = engine("PAGE mine M body");
    target->NOUPDATE = true;
    // A page is shown before LOAD so that the checks on position and ID can see it being dropped.
    target->letPAGE("mine");
    // Number 0 stays in place when LOAD does not throw, and the comparison with 4000 then fails.
    Error raised(0, "", "");
    try {
      target->LOAD(name, c.password);
    } catch (const Error& e) {
      raised = e;
    }
    std::string expected = c.message;
    if (const size_t at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, name);
    EXPECT_EQ(raised.number(), 4000);
    EXPECT_EQ(raised.source(), "HYPERTEXT");
    EXPECT_EQ(raised.description(), expected);
    // The page "mine" must be gone: a failed LOAD does not bring back the earlier document but
    // leaves the resource pages.
    EXPECT_EQ(tablesOf(*target), afterClear);
    EXPECT_EQ(target->historyPos(), 0);
    EXPECT_EQ(target->ID(), "");
  }
}

TEST_F(HypertextFiles, SourceFilesLoadByTheirExtensionAfterTheResourcePages) {
  auto cleared = make<cls_Hypertext>();
  cleared->CLEAR();
  const size_t resourcePages = cleared->pages().size() - 1;
  for (const char* name : {"a.tht", "b.Zrv-Hlp", "c.HLP"}) {
    SCOPED_TRACE(name);
    const std::string host = temp_.file(name);
    // Written in binary so that the line break and the single byte B5 reach the loader unchanged.
    // The temporary stream closes at the end of the statement, before LOAD opens the file.
    std::ofstream(host, std::ios::binary) << "PAGE mine {My page} {Hello\r\nworld}; DEFINE d \xB5";
    auto h = make<cls_Hypertext>();
    h->LOAD(path::toWindows(host), "ignored");
    // The resource pages, the one page of the file and entry 0.
    ASSERT_EQ(h->pages().size(), resourcePages + 2);
    EXPECT_EQ(h->pages().back().ID, "mine");
    EXPECT_EQ(h->pages().back().BODY, "{Hello\r\nworld}");
    EXPECT_EQ(h->defines().back().VALUE, "\xB5");
  }
  // A missing source file: the closed record file's error reaches the caller.
  auto h = make<cls_Hypertext>();
  EXPECT_EQ(errorNumber([&] { h->LOAD(path::toWindows(temp_.file("none.tht")), ""); }), 4000);
  // The resource pages are already in place when opening the file fails.
  EXPECT_EQ(h->pages().size(), resourcePages + 1);
}


TEST_F(HypertextFiles, ASourceFileLoadsFromALocalHttpServer) {
  test::TempFolder served;
  std::ofstream(served.file("remote.tht"), std::ios::binary) << "PAGE remote {From afar} {Fetched}";
  // The server has to live until LOAD returns. Its port is read back rather than fixed, and the
  // check below takes a port of 0 as a failed start.
  LocalHttpServer server(served.path().string());
  ASSERT_GT(server.port(), 0) << "python3 could not start the server";
  auto h = make<cls_Hypertext>();
  // The scheme in capitals must be recognised too.
  h->LOAD("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/remote.tht", "");
  EXPECT_EQ(h->pages().back().ID, "remote");
  EXPECT_EQ(h->pages().back().BODY, "{Fetched}");
}

}  // namespace
}  // namespace zrv::stavik
