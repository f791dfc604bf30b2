// RETRIEVE: which texts are names, icon paths, web addresses, file paths or picture data, what
// the caller's text holds afterwards, and how a failure is answered. The icon library is a fake
// behind the lookup seam; web addresses go to python3's http.server on loopback, with one route
// that announces a picture and then stalls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/resources/cls_GraphicsBitmap.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/draw/PictureObject.h"
#include "tests/support/Helpers.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace zrv::stavik {
namespace {

constexpr const char* kAbortIcon = "Ico\\32\\Computer\\Signs\\Abort.ico";
constexpr const char* kLibraryIcon = "ico\\20\\file\\new.ico";

Ref<draw::StdPicture> retrieveBitmap(int w, int h, uint32_t rgb) {
  draw::Image img;
  img.width = w;
  img.height = h;
  img.bitsPerPixel = 24;
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u | rgb);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img)));
}

Ref<draw::StdPicture> retrieveIcon(int size) {
  draw::Image img;
  img.width = img.height = size;
  img.pixels.assign(static_cast<size_t>(size * size), 0xFF123456u);
  std::vector<draw::Image> sizes;
  sizes.push_back(std::move(img));
  return make<draw::StdPicture>(draw::Picture::fromIcon(std::move(sizes)));
}

// Points $TMPDIR at a private folder for one test, so that counting temporary files sees only
// this process's files and not those of tests running beside it.
class PrivateTempDir {
 public:
  PrivateTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-test-tmpdir-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    if (const char* old = std::getenv("TMPDIR")) {
      old_ = old;
      hadOld_ = true;
    }
    if (!dir_.empty()) ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  ~PrivateTempDir() {
    if (hadOld_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

 private:
  std::string dir_, old_;
  bool hadOld_ = false;
};

size_t retrieveTempFiles() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(temp::folder().host))
    n += e.path().filename().string().find("zrv-temp") != std::string::npos;
  return n;
}

// python3's http.server handler over a folder, with "/stall" announcing 100000 bytes of a
// bitmap, sending two and holding the connection.
constexpr const char* kStallingServer =
    "import functools, http.server, sys, time\n"
    "class Handler(http.server.SimpleHTTPRequestHandler):\n"
    "    def log_message(self, *args): pass\n"
    "    def do_GET(self):\n"
    "        if self.path == '/stall':\n"
    "            self.send_response(200)\n"
    "            self.send_header('Content-Length', '100000')\n"
    "            self.end_headers()\n"
    "            self.wfile.write(b'BM')\n"
    "            self.wfile.flush()\n"
    "            time.sleep(120)\n"
    "            return\n"
    "        super().do_GET()\n"
    "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))\n"
    "server.daemon_threads = True\n"
    "print(server.server_address[1], flush=True)\n"
    "server.serve_forever()\n";

class GraphicsRetrieve : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.path() / "pics" / "sub");
    std::filesystem::create_directories(folder_.path() / "pics" / "img");
    draw::SavePicture(retrieveBitmap(6, 4, 0x00FF00), path::toWindows(folder_.file("pics/sub/a.bmp")));
    draw::SavePicture(retrieveBitmap(9, 7, 0x0000FF), path::toWindows(folder_.file("pics/img/a.bmp")));
    std::ofstream(folder_.file("pics/img/text.bmp")) << "no picture";
    base_ = path::toWindows(folder_.file("pics"));
    cls_GraphicsBitmap::setResourceLookup([this](const std::string& name, int32_t flags, bool raise, bool def) {
      lookups_.push_back(name + "|" + std::to_string(flags) + "|" + (raise ? "T" : "F") + (def ? "T" : "F"));
      if (name == kAbortIcon) return Variant(ObjectRef(abortIcon_));
      if (name == kLibraryIcon) return Variant(ObjectRef(libraryIcon_));
      return Variant();
    });
  }
  void TearDown() override { cls_GraphicsBitmap::setResourceLookup(nullptr); }

  // What came back: "abort", "library", "none", or the picture's pixel size "WxH".
  std::string kindOf(const ObjectRef& o) const {
    if (!o) return "none";
    if (o == abortIcon_) return "abort";
    if (o == libraryIcon_) return "library";
    auto p = std::dynamic_pointer_cast<draw::StdPicture>(o);
    if (!p) return "other";
    return std::to_string(p->picture().pixelWidth()) + "x" + std::to_string(p->picture().pixelHeight());
  }

  test::TempFolder folder_;
  std::string base_;
  std::vector<std::string> lookups_;
  Ref<draw::StdPicture> abortIcon_ = retrieveIcon(32);
  Ref<draw::StdPicture> libraryIcon_ = retrieveIcon(20);
  Ref<cls_GraphicsBitmap> bitmap_ = make<cls_GraphicsBitmap>();
};

TEST_F(GraphicsRetrieve, NamesIconPathsAndFilePaths) {
  struct Case {
    std::string name;
    std::string base;
    std::string result;
    std::string nameAfter;  // "=" the name unchanged
  };
  const std::string pics = base_;
  const Case cases[] = {
      {kLibraryIcon, "", "library", "="},
      {"ICO\\20\\FILE\\NEW.ICO", "", "abort", "="},  // asked as given; the fake knows one spelling
      {"Ico20\\file\\new.ico", "", "abort", "\\Ico20\\file\\new.ico"},  // no "\" after "ICO": a file path
      {"\\Ico\\32\\x.ico", "", "abort", "\\\\Ico\\32\\x.ico"},
      {"logo.bmp", pics, "abort", "="},  // a bare name never loads
      {"sub/a.bmp", pics, "6x4", pics + "\\sub\\a.bmp"},
      {"sub/a.bmp", pics + "\\", "6x4", pics + "\\sub\\a.bmp"},
      {"sub\\a.bmp", pics, "6x4", pics + "\\sub\\a.bmp"},
      {"sub/a.bmp", "", "abort", "\\sub\\a.bmp"},
      {"sub/missing.bmp", pics, "abort", pics + "\\sub\\missing.bmp"},
      {"img/text.bmp", pics, "abort", pics + "\\img\\text.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " under " + c.base);
    std::string name = c.name;
    EXPECT_EQ(kindOf(bitmap_->RETRIEVE(name, c.base)), c.result);
    EXPECT_EQ(name, c.nameAfter == "=" ? c.name : c.nameAfter);
  }
  // The icon library is asked quietly for icon paths, and loudly with the default for the error icon.
  EXPECT_EQ(lookups_.front(), std::string(kLibraryIcon) + "|4|FF");
  EXPECT_EQ(lookups_[1], "ICO\\20\\FILE\\NEW.ICO|4|FF");
  EXPECT_EQ(lookups_[2], std::string(kAbortIcon) + "|0|TT");
}

TEST_F(GraphicsRetrieve, FailuresRaiseReturnTheErrorIconOrNothing) {
  std::string name = "logo.bmp";
  try {
    bitmap_->RETRIEVE(name, "", true, true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "GRAPHICS.BITMAP.RETRIEVE");
    EXPECT_EQ(e.description(), "Can't retrieve bitmap!");
  }
  EXPECT_EQ(kindOf(bitmap_->RETRIEVE(name, "", false, false)), "none");
  EXPECT_EQ(kindOf(bitmap_->RETRIEVE(name)), "abort");
  // Without an icon library the error icon cannot come either: Nothing, no error.
  cls_GraphicsBitmap::setResourceLookup([](const std::string&, int32_t, bool, bool) -> Variant {
    raise(4000, "GLOBAL.RESOURCE", "not available");
  });
  EXPECT_EQ(kindOf(bitmap_->RETRIEVE(name)), "none");
}

TEST_F(GraphicsRetrieve, LongTextsArePictureData) {
  cls_StringCode code;
  // Hexadecimal digits of a packed icon: the icon comes back, and the caller's text is the packed one.
  std::string packed = bitmap_->PACK(retrieveIcon(48)).toString();
  std::string data = code.HEXCODE(packed);
  ASSERT_GT(data.size(), 1000u);
  const ObjectRef icon = bitmap_->RETRIEVE(data);
  EXPECT_EQ(kindOf(icon), "48x48");
  EXPECT_EQ(std::dynamic_pointer_cast<draw::StdPicture>(icon)->Type(), 3);
  EXPECT_EQ(data, packed);

  // 1001 characters are data (decoded, the odd digit dropped); 1000 are a name.
  std::string longData(1001, 'A');
  EXPECT_EQ(kindOf(bitmap_->RETRIEVE(longData)), "abort");
  EXPECT_EQ(longData, std::string(500, '\xAA'));
  std::string longName(1000, 'A');
  EXPECT_EQ(kindOf(bitmap_->RETRIEVE(longName)), "abort");
  EXPECT_EQ(longName.size(), 1000u);
}

TEST_F(GraphicsRetrieve, WebAddressesDownloadThroughATemporaryFile) {
  const PrivateTempDir privateTemp;
  zrv::test::LocalHttpServer server(folder_.path().string(), kStallingServer);
  if (!server.running()) GTEST_SKIP() << "python3 could not start its http.server";
  const std::string web = server.root() + "/pics";
  const size_t tempBefore = retrieveTempFiles();
  struct Case {
    std::string name;
    std::string base;
    std::string result;
    std::string nameAfter;
  };
  const Case cases[] = {
      {"img\\a.bmp", web, "9x7", web + "/img/a.bmp"},
      {"img/a.bmp", web + "/", "9x7", web + "/img/a.bmp"},
      {"img\\a.bmp", "hTtP://" + web.substr(7), "9x7", "hTtP://" + web.substr(7) + "/img/a.bmp"},
      // A name with the scheme is used unchanged, whatever the base.
      {"Http://" + web.substr(7) + "/sub/a.bmp", base_, "6x4", "="},
      {"x http://" + web.substr(7) + "/sub/a.bmp", base_, "abort", "="},
      {"img\\missing.bmp", web, "abort", web + "/img/missing.bmp"},  // 404
      {"img\\text.bmp", web, "abort", web + "/img/text.bmp"},         // downloaded, no picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " under " + c.base);
    std::string name = c.name;
    EXPECT_EQ(kindOf(bitmap_->RETRIEVE(name, c.base)), c.result);
    EXPECT_EQ(name, c.nameAfter == "=" ? c.name : c.nameAfter);
  }
  // A server that stops sending: the download gives up after its time limit.
  std::string stall = server.root() + "/stall";
  EXPECT_EQ(test::errorOf([&] { bitmap_->RETRIEVE(stall, "", true, true); }), 4000);
  EXPECT_EQ(retrieveTempFiles(), tempBefore) << "every temporary file is gone";
}

}  // namespace
}  // namespace zrv::stavik
