#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/core/sys_Global.h"
#include "classlib/resources/ResourceCache.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "tests/classlib/resources/ResourceFixture.h"

namespace zrv::stavik::restest {
namespace {

const std::string kOk20 = "Ico\\20\\Computer\\Signs\\OK.ico";
const std::string kCritical = "Ico\\32\\Computer\\Signs\\Critical.ico";

std::string thread() { return mdl_Tools::hResourceThreadNumber(); }

// A copy of the picture a result holds (copies share the pixels), null for anything else.
std::shared_ptr<const draw::Picture> pictureOf(const Variant& v) {
  if (!v.isObject()) return nullptr;
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(v.toObject());
  return p ? std::make_shared<const draw::Picture>(p->picture()) : nullptr;
}

int32_t errorOf(const std::function<void()>& call, std::string* source = nullptr, std::string* text = nullptr) {
  try {
    call();
  } catch (const Error& e) {
    if (source) *source = e.source();
    if (text) *text = e.description();
    return e.number();
  }
  return 0;
}

void setAutoCache(bool on) { mdl_Global::hCore()->PERFORMANCE()->AUTOCACHE = on; }

class Resource : public ResourceTest {
 protected:
  // The usual core package: icons of three sizes, a text, a compatibility-only icon, the default
  // icon and a bitmap.
  void SetUp() override {
    ResourceTest::SetUp();
    package(corePackage("Core.zrv-arc"),
            {{kOk20, iconBytes(20, 0x00C000)},
             {"Ico\\16\\Files\\Folder.ico", iconBytes(16, 0xE0C000)},
             {"Ico\\20\\Marks\\Star.ico", markBytes(20, 8, 0x0000FF)},
             {kCritical, iconBytes(32, 0xFF0000)},
             {"_COMPAT\\Ico\\16\\X.ico", iconBytes(16, 0x123456)},
             {"Txt\\Readme.txt", "Hello from the core package"},
             {"Bmp\\Plain.bmp", bitmapBytes()},
             {"Ico\\20\\Drawn.ico", bitmapBytes(true)}});
  }
  // A 4 x 3 bitmap, with a magenta top-left pixel when asked.
  static std::string bitmapBytes(bool magentaCorner = false) {
    draw::Image image;
    image.width = 4;
    image.height = 3;
    image.pixels.assign(12, 0xFF336699u);
    if (magentaCorner) image.pixels[0] = 0xFFFF00FFu;
    const auto bytes = draw::encodeBmp(image, 24);
    return std::string(bytes.begin(), bytes.end());
  }
};

// A form description names the library's pictures where a file would stand; the resource lookup
// answers them for the forms layer, and a name it lacks is one problem of the form.
TEST_F(Resource, FormDescriptionsNameLibraryPictures) {
  onThread([&] {
    setAutoCache(false);
    auto f = make<forms::Form>(std::string_view(
        "ZRVFORM 1\n"
        "Begin Form frmLibraryPictures\n"
        "  Icon = picture(\"Ico\\32\\Computer\\Signs\\Critical.ico\")\n"
        "  Begin Image imgOk\n"
        "    Picture = picture(\"Ico\\20\\Computer\\Signs\\OK.ico\")\n"
        "  End\n"
        "  Begin Image imgNone\n"
        "    Picture = picture(\"Ico\\20\\Computer\\Signs\\Nowhere.ico\")\n"
        "  End\n"
        "End\n"));
    f->loadForm();
    auto* icon = dynamic_cast<draw::StdPicture*>(f->Icon().get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->picture().pixelWidth(), 32);
    auto* ok = dynamic_cast<draw::StdPicture*>(f->control<forms::Image>("imgOk").Picture().get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->picture().pixelWidth(), 20);
    EXPECT_EQ(f->control<forms::Image>("imgNone").Picture(), nullptr) << "a miss is no default icon";
    ASSERT_EQ(f->loadProblems().size(), 1u);
    EXPECT_NE(f->loadProblems()[0].find("imgNone.Picture"), std::string::npos) << f->loadProblems()[0];
    forms::resetFormsForTests();
  });
}

TEST_F(Resource, CacheFileNamesFollowTheThreadAndTheItem) {
  onThread([&] {
    const std::string n = thread();
    EXPECT_EQ(n, std::to_string(app::threadId()));
    const struct {
      std::string item, file;
    } cases[] = {
        {kOk20, "zrv-resource-cache-" + n + "-Ico-20-Computer-Signs-OK.ico"},
        {"Ico/20/Computer/Signs/OK.ico", "zrv-resource-cache-" + n + "-Ico-20-Computer-Signs-OK.ico"},
        {"Txt\\Readme.txt", "zrv-resource-cache-" + n + "-Txt-Readme.txt"},
        {"a.ico#Marks\\b.ico", "zrv-resource-cache-" + n + "-a.ico#Marks-b.ico"},
        {"\xC4rger.txt", "zrv-resource-cache-" + n + "-\xC3\x84rger.txt"},  // 1252 name, UTF-8 on the host
    };
    for (const auto& c : cases) EXPECT_EQ(cls_Resource::cacheFileOf(c.item), tempFile(c.file)) << c.item;
  });
}

TEST_F(Resource, AnItemIsReadFromItsPackageOnceAndThenFromItsCacheFile) {
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    const std::string file = tempFile("zrv-resource-cache-" + thread() + "-Ico-20-Computer-Signs-OK.ico");
    const auto first = pictureOf(r->ITEM(kOk20));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type(), draw::PictureType::Icon);
    EXPECT_EQ(first->pixelWidth(), 20);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(readHost(file), iconBytes(20, 0x00C000));  // the bytes as the package stores them
    // With the package gone the second request still works: it reads only the cache file.
    fs::remove(corePackage("Core.zrv-arc"));
    const Variant again = r->ITEM(kOk20);
    ASSERT_NE(pictureOf(again), nullptr);
    EXPECT_EQ(pictureOf(again)->pixelWidth(), 20);
    // A text item comes back as the whole file; a changed cache file is what is read.
    std::ofstream(tempFile("zrv-resource-cache-" + thread() + "-Txt-Readme.txt"), std::ios::binary) << "from the cache";
    EXPECT_EQ(r->ITEM("Txt\\Readme.txt").toString(), "from the cache");
  });
}

TEST_F(Resource, TextsBitmapsAndIconsByType) {
  const std::string packageBytes = readHost(corePackage("Core.zrv-arc"));
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    EXPECT_EQ(r->ITEM("txt\\README.TXT").toString(), "Hello from the core package");
    const auto bmp = pictureOf(r->ITEM("Bmp\\Plain.bmp"));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->type(), draw::PictureType::Bitmap);
    EXPECT_EQ(bmp->pixelWidth(), 4);
    // An icon with flags 0 passes the conversion list; with flag 2 it comes as stored. Both keep
    // the transparent corner.
    for (int32_t flags : {0, 2}) {
      const auto icon = pictureOf(r->ITEM(kCritical, flags));
      ASSERT_NE(icon, nullptr) << flags;
      EXPECT_EQ(icon->type(), draw::PictureType::Icon);
      EXPECT_EQ(icon->pixelWidth(), 32);
      EXPECT_EQ(icon->image().pixel(31, 31) >> 24, 0u) << flags;
      EXPECT_EQ(icon->image().pixel(0, 0) & 0xFFFFFFu, 0xFF0000u) << flags;
    }
  });
  // A bitmap kept under an icon name: flags 0 give the conversion list's icon, its magenta
  // transparent; flag 2 the bitmap as stored.
  onThread([&] {
    auto r = make<cls_Resource>();
    const auto icon = pictureOf(r->ITEM("Ico\\20\\Drawn.ico"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->type(), draw::PictureType::Icon);
    EXPECT_EQ(icon->pixelWidth(), 4);
    EXPECT_EQ(icon->image().pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(icon->image().pixel(1, 0), 0xFF336699u);
    const auto stored = pictureOf(r->ITEM("Ico\\20\\Drawn.ico", ID_ResourceFlag_ForceBitmap));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type(), draw::PictureType::Bitmap);
    EXPECT_EQ(stored->image().pixel(0, 0) & 0xFFFFFFu, 0xFF00FFu);
  });
  // Looking up never writes to a package, also when its thread ends and closes it.
  EXPECT_EQ(readHost(corePackage("Core.zrv-arc")), packageBytes);
}

TEST_F(Resource, TheCompatibilityFormIsTriedOnceAndCachedUnderThePlainName) {
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    const struct {
      std::string name;
      bool found;
    } cases[] = {
        {"Ico\\16\\X.ico", true},          // only stored as _COMPAT\Ico\16\X.ico
        {"_COMPAT\\Ico\\16\\X.ico", true},  // asked in its stored form
        {"_compat\\Ico\\16\\Y.ico", false},  // holds "_COMPAT" already: never prefixed again
        {"Ico\\16\\Y.ico", false},
    };
    for (const auto& c : cases) {
      const Variant v = r->ITEM(c.name, ID_ResourceFlag_ForceBitmap, false, false);
      EXPECT_EQ(pictureOf(v) != nullptr, c.found) << c.name;
      EXPECT_EQ(fs::exists(cls_Resource::cacheFileOf(c.name)), c.found) << c.name;
    }
    std::string text;
    EXPECT_EQ(errorOf([&] { r->ITEM("Ico\\16\\Y.ico", 0, true, false); }, nullptr, &text), 4000);
    EXPECT_EQ(text, "Resource not found: _COMPAT\\Ico\\16\\Y.ico");  // the name as last tried
  });
}

TEST_F(Resource, MissesFollowTheTypeAndTheSwitches) {
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    enum Answer { DefaultIcon, Raises, Empty, EmptyText };
    const struct {
      std::string name;
      int32_t flags;
      bool raise, fallback;
      Answer answer;
    } cases[] = {
        {"Ico\\20\\None.ico", 0, true, true, DefaultIcon},
        {"Pic\\None.jpg", 4, false, true, DefaultIcon},  // the default icon also under NoError
        {"Pic\\None.gif", 0, true, false, Raises},
        {"Pic\\None.BMP", 2, true, false, Raises},
        {"Pic\\None.bmp", 4, true, false, Empty},  // NoError never raises
        {"Ico\\20\\None.ico", 0, false, false, Empty},
        {"Txt\\None.txt", 0, true, true, EmptyText},  // other types: "" and no error
        {"Txt\\None", 0, true, false, EmptyText},
        {"Ico\\20\\..\\32\\Computer\\Signs\\Critical.ico", 0, true, false, Raises},  // ".." is never looked up
        {"..\\Txt\\Readme.txt", 0, true, true, EmptyText},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Variant v;
      std::string source, text;
      const int32_t error = errorOf([&] { v = r->ITEM(c.name, c.flags, c.raise, c.fallback); }, &source, &text);
      switch (c.answer) {
        case DefaultIcon: {
          ASSERT_EQ(error, 0);
          const auto p = pictureOf(v);
          ASSERT_NE(p, nullptr);
          EXPECT_EQ(p->pixelWidth(), 32);
          EXPECT_EQ(p->image().pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
          break;
        }
        case Raises:
          EXPECT_EQ(error, 4000);
          EXPECT_EQ(source, "HRESOURCE.ITEM");
          EXPECT_EQ(text.rfind("Resource not found: ", 0), 0u) << text;
          break;
        case Empty:
          EXPECT_EQ(error, 0);
          EXPECT_TRUE(v.isEmpty());
          break;
        case EmptyText:
          EXPECT_EQ(error, 0);
          EXPECT_EQ(v.type(), VarType::String);
          EXPECT_EQ(v.toString(), "");
          break;
      }
    }
  });
}

TEST_F(Resource, PackagePrefixesLoadThePackageButNeverCreateOne) {
  package(scratch_.file("Pkg.zrv-arc"), {{"Txt\\Readme.txt", "from Pkg"}, {"Txt\\Only.txt", "only in Pkg"}});
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    const std::string pkg = path::toWindows(scratch_.file("Pkg.zrv-arc"));
    const std::string missing = path::toWindows(scratch_.file("Missing.zrv-arc"));
    const int32_t before = ResourceCache::forThread().packageAmount();
    // A missing package is passed over, not created and not listed.
    EXPECT_EQ(r->ITEM(missing + "@Txt\\Only.txt").toString(), "");
    EXPECT_FALSE(fs::exists(scratch_.file("Missing.zrv-arc")));
    EXPECT_EQ(ResourceCache::forThread().packageAmount(), before);
    // An existing one is loaded; the cache file carries nothing of the package's name.
    EXPECT_EQ(r->ITEM(pkg + "@Txt\\Only.txt").toString(), "only in Pkg");
    EXPECT_TRUE(fs::exists(tempFile("zrv-resource-cache-" + thread() + "-Txt-Only.txt")));
    EXPECT_EQ(ResourceCache::forThread().packageAmount(), before + 1);
    // A package loaded later does not win over the first one for a name both hold.
    EXPECT_EQ(r->ITEM(pkg + "@Txt\\Readme.txt").toString(), "Hello from the core package");
    // Once the missing file appears, the same prefix loads it.
    package(scratch_.file("Missing.zrv-arc"), {{"Txt\\Late.txt", "late"}});
    EXPECT_EQ(r->ITEM(missing + "@Txt\\Late.txt").toString(), "late");
  });
}

TEST_F(Resource, IncludeLoadsExistingPackagesOnlyAndSurvivesHostileOnes) {
  std::ofstream(scratch_.file("Hostile.zrv-arc"), std::ios::binary) << "not an archive at all\r\n\x01\x02";
  onThread([&] {
    auto r = make<cls_Resource>();
    const std::string later = path::toWindows(scratch_.file("Later.zrv-arc"));
    const std::string hostile = path::toWindows(scratch_.file("Hostile.zrv-arc"));
    EXPECT_FALSE(r->INCLUDE(later));
    EXPECT_FALSE(fs::exists(scratch_.file("Later.zrv-arc")));
    package(scratch_.file("Later.zrv-arc"), {{"Txt\\Late.txt", "late"}});
    EXPECT_TRUE(r->INCLUDE(later));
    EXPECT_TRUE(r->INCLUDE(" " + upper(later) + " "));  // loaded already: the same path
    EXPECT_EQ(r->ITEM("Txt\\Late.txt").toString(), "late");
    const auto size = fs::file_size(scratch_.file("Hostile.zrv-arc"));
    EXPECT_FALSE(r->INCLUDE(hostile));
    EXPECT_EQ(fs::file_size(scratch_.file("Hostile.zrv-arc")), size);  // nothing written into it
    // A prefix naming a hostile package reports the archive's error once; the path stays listed.
    std::ofstream(scratch_.file("Hostile2.zrv-arc"), std::ios::binary) << std::string(300, '\xFF');
    const std::string hostile2 = path::toWindows(scratch_.file("Hostile2.zrv-arc"));
    EXPECT_NE(errorOf([&] { r->ITEM(hostile2 + "@Txt\\x.txt"); }), 0);
    EXPECT_EQ(r->ITEM(hostile2 + "@Txt\\x.txt").toString(), "");
  });
}

TEST_F(Resource, AHostilePackageInTheCoreFolderFailsTheCreationWithAnError) {
  std::ofstream(corePackage("Broken.zrv-arc"), std::ios::binary) << "\x7F" "ELF garbage";
  onThread([&] {
    const int32_t error = errorOf([] { (void)make<cls_Resource>(); });
    EXPECT_NE(error, 0);
    // The path stays listed, so a second object loads nothing and works.
    auto r = make<cls_Resource>();
    EXPECT_GE(ResourceCache::forThread().packageAmount(), 1);
  });
}

TEST_F(Resource, AutoCacheMovesIconsIntoTheListOfTheirSize) {
  const struct {
    bool autoCache;
    int32_t flags;
    bool inMemory;  // the key is in the list of size 20 afterwards
    bool fileLeft;  // the cache file is there afterwards
  } cases[] = {
      {true, 0, true, false},
      {false, 0, false, true},
      {true, ID_ResourceFlag_ForceBitmap, false, true},  // flags other than 0 never touch the lists
      {true, ID_ResourceFlag_NoError, false, true},
  };
  for (const auto& c : cases) {
    onThread([&] {
      SCOPED_TRACE(std::to_string(c.autoCache) + " " + std::to_string(c.flags));
      setAutoCache(c.autoCache);
      auto r = make<cls_Resource>();
      ASSERT_NE(pictureOf(r->ITEM(kOk20, c.flags)), nullptr);
      ResourceIconList* list = ResourceCache::forThread().icons(20);
      EXPECT_EQ(list->find("ICO\\20\\COMPUTER\\SIGNS\\OK.ICO") != nullptr, c.inMemory);
      EXPECT_EQ(fs::exists(cls_Resource::cacheFileOf(kOk20)), c.fileLeft);
      if (c.inMemory) {
        // Answered from memory from now on: the package is not needed any more.
        EXPECT_NE(pictureOf(r->ITEM("ico\\20\\COMPUTER\\signs\\ok.ico")), nullptr);
        EXPECT_FALSE(fs::exists(cls_Resource::cacheFileOf("ico\\20\\COMPUTER\\signs\\ok.ico")));
        EXPECT_EQ(list->count(), 1);
      }
    });
  }
  // CACHE by hand: the size folder picks the list; the key is the name asked for, also when only
  // the compatibility form exists; other types stay in their cache file.
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    r->CACHE("Ico\\16\\X.ico");
    r->CACHE("Ico\\16\\Files\\Folder.ico");
    r->CACHE("Txt\\Readme.txt");
    r->CACHE("Ico\\16\\Nothing.ico");
    ResourceCache& cache = ResourceCache::forThread();
    EXPECT_NE(cache.icons(16)->find("ICO\\16\\X.ICO"), nullptr);
    EXPECT_NE(cache.icons(16)->find("ICO\\16\\FILES\\FOLDER.ICO"), nullptr);
    EXPECT_EQ(cache.icons(16)->count(), 2);
    EXPECT_EQ(cache.icons(20)->count() + cache.icons(32)->count(), 0);
    // The list holds the icons at their size.
    EXPECT_EQ(cache.icons(16)->find("ICO\\16\\X.ICO")->picture().pixelWidth(), 16);
    EXPECT_FALSE(fs::exists(cls_Resource::cacheFileOf("Ico\\16\\X.ico")));
    EXPECT_TRUE(fs::exists(cls_Resource::cacheFileOf("Txt\\Readme.txt")));
  });
}

TEST_F(Resource, OverlaysAreDrawnOverTheBaseOnMagenta) {
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    const std::string name = kOk20 + " # Ico\\20\\Marks\\Star.ico";
    const auto icon = pictureOf(r->ITEM(name));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->type(), draw::PictureType::Icon);
    EXPECT_EQ(icon->pixelWidth(), 20);
    EXPECT_EQ(icon->pixelHeight(), 20);
    EXPECT_EQ(icon->image().pixel(0, 0) & 0xFFFFFFu, 0x0000FFu);    // the mark
    EXPECT_EQ(icon->image().pixel(10, 10) & 0xFFFFFFu, 0x00C000u);  // the base
    EXPECT_EQ(icon->image().pixel(19, 19) >> 24, 0u);                // the base's transparent corner
    writeImagePng(icon->image(), "resource-overlay-icon.png");
    // The cache file is a bitmap although its name ends in ".ico"; as stored its uncovered pixel
    // is magenta.
    const std::string file = cls_Resource::cacheFileOf(name);
    EXPECT_EQ(readHost(file).substr(0, 2), "BM");
    const auto bitmap = pictureOf(r->ITEM(name, ID_ResourceFlag_ForceBitmap));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->type(), draw::PictureType::Bitmap);
    EXPECT_EQ(bitmap->image().pixel(19, 19) & 0xFFFFFFu, 0xFF00FFu);
    EXPECT_EQ(bitmap->image().pixel(3, 3) & 0xFFFFFFu, 0x0000FFu);
    writeImagePng(bitmap->image(), "resource-overlay-bitmap.png");
    // Each part was looked up with its own cache file.
    EXPECT_TRUE(fs::exists(cls_Resource::cacheFileOf("Ico\\20\\Marks\\Star.ico")));
    // A part that yields no picture is an error of the overlay.
    EXPECT_EQ(errorOf([&] { r->ITEM(kOk20 + "#Txt\\Readme.txt"); }), 4000);
  });
}

TEST_F(Resource, CompleteMakesLibraryPaths) {
  onThread([&] {
    auto r = make<cls_Resource>();
    EXPECT_TRUE(r->COMPLETE("").isEmpty());
    const struct {
      std::string name;
      int32_t size;
      std::string completed;
    } cases[] = {
        {"OK", 20, "Ico\\20\\Computer\\Signs\\OK.ico"},
        {"OK", 32, "Ico\\32\\Computer\\Signs\\OK.ico"},
        {"OK.ico", 16, "Ico\\16\\Computer\\Signs\\OK.ico"},
        {"Files\\Folder.ico", 16, "Ico\\16\\Files\\Folder.ico"},
        {"Files\\Folder", 16, "Ico\\16\\Files\\Folder.ico"},
        {"Ico\\32\\X.ico", 16, "Ico\\16\\Ico\\32\\X.ico"},
        {"ico\\20\\Files\\A.ico", 20, "ico\\20\\Files\\A.ico"},
        {"X.ico", 24, "X.ico"},
        {"OK", 0, "OK"},
    };
    for (const auto& c : cases) EXPECT_EQ(r->COMPLETE(c.name, c.size).toString(), c.completed) << c.name << " " << c.size;
  });
}

TEST_F(Resource, CleanDeletesIconAndTemporaryCacheFilesOfOneThreadOnly) {
  const std::vector<std::string> files = {
      "zrv-resource-cache-12-Ico-16-A.ico", "zrv-resource-cache-12-part.tmp", "zrv-resource-cache-12-Txt-B.txt",
      "zrv-resource-cache-123-Ico-16-A.ico", "zrv-resource-cache-123-part.tmp", "zrv-resource-cache-1-Ico-16-A.ico",
      "other-12-A.ico"};
  const struct {
    std::string thread;
    std::vector<std::string> left;
  } cases[] = {
      {"12",
       {"other-12-A.ico", "zrv-resource-cache-1-Ico-16-A.ico", "zrv-resource-cache-12-Txt-B.txt",
        "zrv-resource-cache-123-Ico-16-A.ico", "zrv-resource-cache-123-part.tmp"}},
      {" 123 ",
       {"other-12-A.ico", "zrv-resource-cache-1-Ico-16-A.ico", "zrv-resource-cache-12-Ico-16-A.ico",
        "zrv-resource-cache-12-Txt-B.txt", "zrv-resource-cache-12-part.tmp"}},
      {"*", files},  // no pattern of the caller's
      {"1?", files},
  };
  for (const auto& c : cases) {
    for (const auto& f : files) std::ofstream(tempFile(f)) << "x";
    onThread([&] {
      cls_Resource r;
      r.CLEAN(c.thread);
    });
    std::vector<std::string> expected = c.left;
    std::sort(expected.begin(), expected.end());
    // The object's own release cleared its thread's files, none of these.
    EXPECT_EQ(cacheFiles(), expected) << c.thread;
    for (const auto& f : files) fs::remove(tempFile(f));
  }
}

TEST_F(Resource, TheCoresReleaseCleansTheThreadsIconAndTemporaryCacheFiles) {
  std::string number;
  onThread([&] {
    number = thread();
    (void)mdl_Global::hCore();  // the thread's core, released when the thread ends
    for (const char* f : {"-Ico-16-A.ico", "-part.tmp", "-Txt-B.txt"})
      std::ofstream(tempFile("zrv-resource-cache-" + number + f)) << "x";
  });
  EXPECT_EQ(cacheFiles(), std::vector<std::string>{"zrv-resource-cache-" + number + "-Txt-B.txt"});
}

TEST_F(Resource, TheFirstObjectOfAThreadClearsStaleFilesAndAReleaseClearsTheThreadsFiles) {
  onThread([&] {
    setAutoCache(false);
    const std::string stale = tempFile("zrv-resource-cache-" + thread() + "-Txt-Readme.txt");
    std::ofstream(stale) << "left by an ended thread of the same number";
    auto r = make<cls_Resource>();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(r->ITEM("Txt\\Readme.txt").toString(), "Hello from the core package");
    EXPECT_TRUE(fs::exists(stale));
    {
      auto second = make<cls_Resource>();  // not the first: clears nothing while it is made
      EXPECT_TRUE(fs::exists(stale));
    }
    EXPECT_FALSE(fs::exists(stale));  // released
    // CLEAN with no number is this thread's; ".txt" files stay.
    EXPECT_EQ(r->ITEM("Txt\\Readme.txt").toString(), "Hello from the core package");
    (void)r->ITEM(kOk20);
    r->CLEAN();
    EXPECT_TRUE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(cls_Resource::cacheFileOf(kOk20)));
  });
}

TEST_F(Resource, CacheFilesNeverFollowLinks) {
  const std::string victim = scratch_.file("victim.txt");
  std::ofstream(victim) << "keep me";
  onThread([&] {
    setAutoCache(false);
    auto r = make<cls_Resource>();
    const std::string file = cls_Resource::cacheFileOf("Txt\\Readme.txt");
    ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
    EXPECT_EQ(r->ITEM("Txt\\Readme.txt").toString(), "Hello from the core package");
    EXPECT_EQ(readHost(victim), "keep me");
    struct stat st{};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Cache files are the user's alone.
    EXPECT_EQ(st.st_mode & 0077, 0u);
  });
}

TEST_F(Resource, PackagesLoadOnceFromTheCoreAndTheCurrentFolderAndThreadsDoNotShareThem) {
  package(current_.file("Local.zrv-arc"), {{"Txt\\Local.txt", "local"}, {"txt\\readme.TXT", "local readme"}});
  package(scratch_.file("Two.zrv-arc"), {{"Txt\\Readme.txt", "second"}, {"Txt\\Two.txt", "two"}});
  onThread([&] {
    auto r = make<cls_Resource>();
    ResourceCache& cache = ResourceCache::forThread();
    EXPECT_EQ(cache.packageAmount(), 2);
    EXPECT_EQ(r->ITEM("Txt\\Local.txt").toString(), "local");
    EXPECT_EQ(r->ITEM("Txt\\Readme.txt").toString(), "Hello from the core package");  // loaded first wins
    // The same path in another spelling is the same package.
    const std::string two = path::toWindows(scratch_.file("Two.zrv-arc"));
    EXPECT_TRUE(cache.packageLoad(two));
    EXPECT_TRUE(cache.packageLoad(" " + upper(two) + "  "));
    EXPECT_EQ(cache.packageAmount(), 3);
    // The merged listing holds each entry once, the first spelling first.
    const auto listing = r->CONTENT("Txt\\*");
    EXPECT_EQ(listing->items(), (std::vector<std::string>{"Txt\\Readme.txt", "Txt\\Local.txt", "Txt\\Two.txt"}));
    const auto names = r->CONTENT("Txt\\*", false, false, false);
    EXPECT_EQ(names->items(), (std::vector<std::string>{"Readme.txt", "Local.txt", "Two.txt"}));
    // Extracting a name no package holds writes nothing and raises nothing.
    cache.itemExtract("Txt\\Nothing.txt", path::toWindows(scratch_.file("nothing.txt")));
    EXPECT_FALSE(fs::exists(scratch_.file("nothing.txt")));
    // Another thread starts with nothing of this one's.
    std::thread([] { EXPECT_EQ(ResourceCache::forThread().packageAmount(), 0); }).join();
    // A second object of the thread loads nothing more.
    auto again = make<cls_Resource>();
    EXPECT_EQ(cache.packageAmount(), 3);
  });
}

TEST_F(Resource, EachObjectRegistersItsThreadWithTheCleaner) {
  const auto readCount = [] {
    reg::HKey k = 0;
    if (reg::openKey(reg::CurrentUser, "Software\\Talvor\\Core\\Tools\\ZRV_Brisel", k) != reg::Success) return 0u;
    reg::Value v;
    const uint32_t n = reg::queryValue(k, "CleanCount", v) == reg::Success ? reg::dwordOf(v.data) : 0u;
    reg::closeKey(k);
    return n;
  };
  const auto runValue = [] {
    reg::HKey k = 0;
    if (reg::openKey(reg::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", k) != reg::Success)
      return std::string("<none>");
    reg::Value v;
    const std::string text = reg::queryValue(k, "Talvor Core Cleaner", v) == reg::Success ? reg::textOf(v.data) : "<none>";
    reg::closeKey(k);
    return text;
  };
  uint32_t firstThread = 0;
  onThread([&] {
    firstThread = app::threadId();
    (void)make<cls_Resource>();
    (void)make<cls_Resource>();
  });
  EXPECT_EQ(readCount(), 2u);
  EXPECT_EQ(runValue(), "<none>");  // no cleaner installed
  std::ofstream(core_.file("ZRV_Brisel.exe")) << "#!/bin/sh\n";
  onThread([&] { (void)make<cls_Resource>(); });
  EXPECT_EQ(readCount(), 3u);
  EXPECT_EQ(runValue(), "\"" + path::toWindows(core_.file("ZRV_Brisel.exe")) + "\"");
  reg::HKey k = 0;
  ASSERT_EQ(reg::openKey(reg::CurrentUser, "Software\\Talvor\\Core\\Tools\\ZRV_Brisel", k), reg::Success);
  reg::Value v;
  ASSERT_EQ(reg::queryValue(k, "Clean.1", v), reg::Success);
  EXPECT_EQ(reg::dwordOf(v.data), firstThread);
  EXPECT_EQ(reg::queryValue(k, "Clean.3", v), reg::Success);
  reg::closeKey(k);
}

TEST_F(Resource, TheGlobalObjectHandsOutTheSharedServices) {
  onThread([&] {
    sys_Global global;
    const ObjectRef resource = global.RESOURCE();
    EXPECT_TRUE(same(resource, global.RESOURCE()));
    EXPECT_TRUE(same(resource, mdl_Global::hResource()));
    EXPECT_EQ(dispatch::invoke(resource, "ITEM", "Txt\\Readme.txt").toString(), "Hello from the core package");
    const ObjectRef graphics = global.GRAPHICS();
    EXPECT_TRUE(same(graphics, mdl_Global::hGraphics()));
    const Variant color = dispatch::get(graphics, "COLOR");
    EXPECT_TRUE(same(color.toObject(), dispatch::get(graphics, "COLOR").toObject()));
    EXPECT_EQ(dispatch::invoke(color.toObject(), "RGB", 1, 2, 3).toLong(), 1 + 2 * 256 + 3 * 65536);
    auto g = mdl_Global::hGraphics();
    auto mine = make<cls_GraphicsColor>();
    g->setCOLOR(mine);
    EXPECT_TRUE(same(g->COLOR(), mine));
    // Members whose classes the library does not hold yet say so; assigned objects are kept.
    const std::pair<const char*, const char*> members[] = {
        {"FILES", "ZRV_Stavik.cls_GraphicsFiles"}, {"BITMAP", "ZRV_Stavik.cls_GraphicsBitmap"}, {"DRAW", "ZRV_Stavik.cls_GraphicsDraw"}};
    for (const auto& entry : members) {
      const char* member = entry.first;
      const bool known = ClassRegistry::instance().find(entry.second) != nullptr;
      std::string source;
      const int32_t error = errorOf([&] { dispatch::get(graphics, member); }, &source);
      if (known) {
        EXPECT_EQ(error, 0) << member;
      } else {
        EXPECT_EQ(error, 4000) << member;
        EXPECT_EQ(source, std::string("GRAPHICS.") + member);
      }
    }
    g->setDRAW(mine);
    EXPECT_TRUE(same(g->DRAW(), mine));
  });
}

TEST_F(ResourceTest, TheBuiltLibraryHoldsTheDefaultIconsWhereTheCoreLooksByDefault) {
  // No installation settings: the core resource folder is the class library's folder +
  // "Resource\", where the build packs the library.
  reg::HKey k = 0;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, "Software\\Talvor\\Core", k), reg::Success);
  reg::deleteValue(k, "Path");
  reg::deleteValue(k, "Version");
  reg::closeKey(k);
  onThread([&] {
    auto r = make<cls_Resource>();
    EXPECT_GE(ResourceCache::forThread().packageAmount(), 1);
    for (const char* name : {"Critical", "Abort"}) {
      SCOPED_TRACE(name);
      const auto icon = pictureOf(r->ITEM(std::string("Ico\\32\\Computer\\Signs\\") + name + ".ico"));
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->type(), draw::PictureType::Icon);
      EXPECT_EQ(icon->pixelWidth(), 32);
      EXPECT_EQ(icon->pixelHeight(), 32);
      EXPECT_EQ(icon->image().pixel(0, 0) >> 24, 0u);                  // a transparent corner
      EXPECT_EQ(icon->image().pixel(16, 16) & 0xFFFFFFu, 0xFFFFFFu);   // white in the middle
      EXPECT_GT((icon->image().pixel(16, 4) >> 16) & 0xFF, 0x80u);     // red at the edge
      writeImagePng(icon->image(), std::string("resource-library-") + name + ".png");
    }
    // A missing picture falls back on the library's Critical.ico.
    const auto fallback = pictureOf(r->ITEM("Ico\\32\\Nothing\\Here.ico"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->pixelWidth(), 32);
    EXPECT_TRUE(r->CONTENT("Ico\\32\\Computer\\Signs\\*")->EXISTS("Ico\\32\\Computer\\Signs\\Abort.ico"));
  });
}

}  // namespace
}  // namespace zrv::stavik::restest
