// The resource picker on a package of its own: the lazy tree (keys, texts, "_" folders left out,
// expansion), going to a folder below a base that has no nodes of its own, the listing with its
// type images, own ".ico" images and "@UKN@", the filters (in any case, "Andere" with and without
// an answer), the own folders in the registry (added once, removed, kept after OK and Abort, a
// value longer than the read buffer, a corrupted one), the commands' case rules, OK without a
// choice, a double click, the dialog front's two openers, and pictures of two views.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/foundation/ctl_Executor.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFileResource.h"
#include "platform/PathMap.h"
#include "platform/draw/Bmp.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeView.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

// The value has its top bit set and does not fit a signed 32-bit number. Writing it unsigned and
// casting keeps the same bits in the type the registry calls take.
constexpr int32_t kUser = static_cast<int32_t>(0x80000001u);
// Key path and value name are joined by a backslash into the single string that both the reading
// and the storing call expect.
const std::string kOwnValue = std::string(frm_DialogFileResource::kOwnFoldersKey) + "\\" +
                              frm_DialogFileResource::kOwnFoldersValue;

// A one-image icon file of a plain colour.
std::string iconFile(uint32_t argb) {
  draw::Image image;
  image.width = 16;
  image.height = 16;
  image.pixels.assign(16 * 16, argb);
  const std::vector<uint8_t> dib = draw::encodeIconDib(image);
  // The length is given explicitly because the header begins with a zero byte; without it the
  // string would end up empty.
  std::string out = std::string("\0\0\1\0\1\0", 6);
  const uint32_t size = static_cast<uint32_t>(dib.size());
  // The size is stored lowest byte first, so 0x0468 becomes 0x68, 0x04, 0, 0. The 22 after it is
  // where the image data starts: 6 bytes of header plus the 16 of this entry.
  const unsigned char entry[16] = {16, 16, 0, 0, 1, 0, 32, 0,
                                   static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24),
                                   22, 0, 0, 0};
  out.append(reinterpret_cast<const char*>(entry), 16);
  out.append(dib.begin(), dib.end());
  return out;
}

// The package every test of this program reads: folders under the library's own, type images, a
// hidden top-level folder, files of mixed-case extensions.
class PickerPackage {
 public:
  PickerPackage() {
    const std::string red = iconFile(0xFFC00000u), blue = iconFile(0xFF0000C0u);
    // The three files in Ico\32\Computer\Files supply the type images, named after the extension
    // they stand for. There is none for jpg or xyz, which makes those two the unknown types in the
    // listing test. File contents other than the icons are mere stubs, as the tests look at names
    // and extensions.
    const std::vector<std::pair<std::string, std::string>> items = {
        {"Ico\\16\\Zt\\A.ico", red},
        {"Ico\\16\\Zt\\Sub\\B.ico", blue},
        {"Ico\\16\\Zt\\Sub\\Deep\\C.ico", red},
        {"Ico\\20\\Zt\\Pics\\one.BMP", "BM"},
        {"Ico\\20\\Zt\\Pics\\two.Ico", blue},
        {"Ico\\20\\Zt\\Pics\\three.txt", "text"},
        {"Ico\\20\\Zt\\Pics\\four.JpG", "jpg"},
        {"Ico\\20\\Zt\\Pics\\five.xyz", "?"},
        {"Ico\\20\\Zt\\Pics\\six.wav", "RIFF"},
        {"Ico\\20\\Zt\\Pics\\Seven.GIF", "GIF8"},
        {"Ico\\32\\Computer\\Files\\bmp.ico", red},
        {"Ico\\32\\Computer\\Files\\wav.ico", blue},
        {"Ico\\32\\Computer\\Files\\TXT.ico", red},
        {"_hidden\\x.ico", red},
    };
    auto a = make<stavik::cls_Archive>();
    a->OPENURL(path::toWindows(folder_.file("Picker.zrv-arc")));
    int n = 0;
    for (const auto& [name, bytes] : items) {
      const std::string source = folder_.file("item" + std::to_string(n++));
      // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
      // before the next line adds the file to the archive.
      std::ofstream(source, std::ios::binary) << bytes;
      // The source file has a neutral name such as item0; the second argument sets the path under
      // which the package holds it, with its mixed case kept.
      a->ADDDIRECT(path::toWindows(source), name);
    }
    a->CLOSEURL();
  }
  std::string file() const { return path::toWindows(folder_.file("Picker.zrv-arc")); }

 private:
  zrv::test::TempFolder folder_;
};

// Built on the first call and then shared by the tests that follow, so a test must not alter it.
// The object is not deleted, which means that the destructor of its temporary folder does not run
// either.
PickerPackage& package() {
  static PickerPackage* p = new PickerPackage;  // lives as long as the thread's package cache
  return *p;
}

class ResourcePicker : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A package that cannot be included ends SetUp with a fatal failure, and the test body is then
    // skipped instead of failing at many later checks.
    ASSERT_TRUE(mdl_CoreDevWrapper::hResource()->INCLUDE(package().file()));
    zrv::test::DialogUser::install();
    zrv::test::DialogUser::reset();
    zrv::test::DialogUser::answerMessages(stavik::ID_MessageSel_OK);
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
    DialogTest::TearDown();
  }
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : zrv::test::DialogUser::shown())
      if (s.name == "frm_DialogMessage" && s.block) out.push_back(s.block->TEXT()->TEXT);
    return out;
  }
  // Sets the dialog's input fields, which have to be in place before the form is loaded: the base
  // is where the tree begins, the path is the folder opened first, and the file is the row to
  // preselect.
  static Ref<frm_DialogFileResource> picker(const std::string& base, const std::string& path,
                                            const std::string& pattern = "", const std::string& file = "") {
    auto f = make<frm_DialogFileResource>();
    f->vBase = base;
    f->vPath = path;
    f->vPattern = pattern;
    f->vFile = file;
    return f;
  }
  static std::vector<std::string> keys(forms::ListView& list) {
    std::vector<std::string> out;
    const auto items = list.ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Key());
    return out;
  }
  // An unknown key makes the collection throw. Turning that into null lets a test ask whether a
  // folder's node has been created yet.
  static Ref<forms::Node> node(frm_DialogFileResource& f, const std::string& key) {
    try {
      return f.tre_Folders().NodesObject()->Item(Variant(key));
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  // The collection holds nodes of all depths, so the ones without a parent are picked out. Looking
  // up a key directly could not tell a top-level node from a deeper one.
  static std::vector<std::string> topKeys(frm_DialogFileResource& f) {
    std::vector<std::string> out;
    const auto nodes = f.tre_Folders().NodesObject();
    for (int32_t i = 1; i <= nodes->Count(); ++i) {
      const Ref<forms::Node> n = nodes->Item(Variant(i));
      if (n->Parent() == nullptr) out.push_back(n->Key());
    }
    return out;
  }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // Reads with a limit of 1 << 20, that is 1048576 characters, so that the long value in a later
  // test is not cut by the helper itself.
  static std::string ownValue() { return mdl_CoreDevWrapper::hReg()->READ()->STRINGVAL(kUser, kOwnValue, "", 1 << 20); }
  static void setOwnValue(const std::string& v) { mdl_CoreDevWrapper::hReg()->STORE()->STRINGVAL(kUser, kOwnValue, v); }
  // Builds a stored value in the collection's own package format, the same one foldersOf unpacks.
  // Tests can thereby prepare and check the registry value without knowing its layout.
  static std::string packageOf(const std::vector<std::string>& folders) {
    auto c = make<stavik::cls_Collection>();
    for (const std::string& f : folders) c->add(f);
    return c->DATA()->PACKAGE();
  }
  // The folders a stored value unpacks to.
  static std::vector<std::string> foldersOf(std::string package) {
    auto c = make<stavik::cls_Collection>();
    c->DATA()->letPACKAGE(package);
    std::vector<std::string> out;
    for (int32_t i = 1; i <= c->count(); ++i) out.push_back(c->ITEM(i));
    return out;
  }
};

TEST_F(ResourcePicker, Capitalize) {
  // The first letter becomes upper case and the rest lower case, the extension included: "oK.ICO"
  // gives "Ok.ico". Empty text stays empty.
  const std::pair<const char*, const char*> cases[] = {{"SIGNS", "Signs"}, {"signs", "Signs"}, {"oK.ICO", "Ok.ico"},
                                                       {"a", "A"},         {"", ""},           {"Zt", "Zt"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(hCapitalize(in), out) << in;
}

TEST_F(ResourcePicker, TreeAndListingOfAFolder) {
  // Starts without own folders, whatever an earlier test has left in the registry.
  setOwnValue("");
  auto f = picker("", "Ico\\20\\Zt\\Pics\\");
  f->loadForm();
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 0);
  const std::vector<std::string> top = topKeys(*f);
  EXPECT_TRUE(has(top, "ICO\\"));
  EXPECT_FALSE(has(top, "_HIDDEN\\")) << "a folder beginning with _ is not shown";
  // The walk expanded every level down to the folder and selected it.
  const Ref<forms::Node> pics = node(*f, "ICO\\20\\ZT\\PICS\\");
  // A node's key is the full path in upper case, its tag the path as the package spells it and its
  // text the last part alone. Finding the node at all proves that the levels above it were filled
  // on the way down.
  ASSERT_TRUE(pics);
  EXPECT_TRUE(pics->Selected());
  EXPECT_EQ(pics->Text(), "Pics");
  EXPECT_EQ(pics->Tag().toString(), "Ico\\20\\Zt\\Pics\\");
  ASSERT_TRUE(node(*f, "ICO\\20\\ZT\\"));
  EXPECT_TRUE(node(*f, "ICO\\20\\ZT\\")->Expanded());

  forms::ListView& list = f->lst_Files();
  EXPECT_EQ(f->vPath, "ICO\\20\\ZT\\PICS\\");
  const std::vector<std::string> all = keys(list);
  // The seven files of the Pics folder; an empty pattern filters nothing out.
  EXPECT_EQ(all.size(), 7u);
  EXPECT_TRUE(has(all, "ICO\\20\\ZT\\PICS\\ONE.BMP"));
  // Texts capitalised, tags as the library gives them, images by type.
  const auto items = list.ListItemsObject();
  struct Row {
    const char* key;
    const char* text;
    const char* image;  // "k" rows: their own image
  };
  // A type image is used when the package has one for the extension, here bmp, wav and txt,
  // whatever the case of either name. The xyz and jpg files fall back to "@UKN@", and an icon file
  // shows its own picture.
  const Row rows[] = {{"ICO\\20\\ZT\\PICS\\ONE.BMP", "One.bmp", ".BMP"},
                      {"ICO\\20\\ZT\\PICS\\SIX.WAV", "Six.wav", ".WAV"},
                      {"ICO\\20\\ZT\\PICS\\THREE.TXT", "Three.txt", ".TXT"},
                      {"ICO\\20\\ZT\\PICS\\FIVE.XYZ", "Five.xyz", "@UKN@"},
                      {"ICO\\20\\ZT\\PICS\\FOUR.JPG", "Four.jpg", "@UKN@"},
                      {"ICO\\20\\ZT\\PICS\\TWO.ICO", "Two.ico", "k"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    const Ref<forms::ListItem> item = items->Item(Variant(std::string(r.key)));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Text(), r.text);
    EXPECT_EQ(upper(item->Tag().toString()), r.key);
    const std::string image = item->Icon().toString();
    // The rest of an own image's key is not fixed by this test, so the leading "k" is what gets
    // compared.
    if (std::string(r.image) == "k") EXPECT_EQ(image.substr(0, 1), "k");
    else EXPECT_EQ(image, r.image);
    EXPECT_EQ(item->SmallIcon().toString(), image);
  }
  EXPECT_EQ(list.ColumnHeadersObject()->Item(Variant(int32_t{1}))->Text(), "Datei");
}

TEST_F(ResourcePicker, TheIconOpenerRootsTheTreeAtItsSizeAndFindsTheFavourite) {
  setOwnValue("");
  std::vector<std::string> top;
  bool subSelected = false, fileSelected = false;
  std::string title, pattern, base;
  forms::TestDriver d;
  // The action is registered before the opener is called, because the opener returns the chosen
  // file and so does not come back until this action has closed the dialog.
  d.whenModal("frm_DialogFileResource", [&](forms::Form& form) {
    auto& f = dynamic_cast<frm_DialogFileResource&>(form);
    top = topKeys(f);
    base = f.vBase;
    pattern = f.vPattern;
    title = f.Caption();
    subSelected = node(f, "ICO\\16\\ZT\\SUB\\") && node(f, "ICO\\16\\ZT\\SUB\\")->Selected();
    // The cast gives null when nothing is selected, and the next line tests for that before it
    // reads the key.
    const auto row = std::dynamic_pointer_cast<forms::ListItem>(f.lst_Files().SelectedItem());
    fileSelected = row && row->Key() == "ICO\\16\\ZT\\SUB\\B.ICO";
    // The level below a shown node is there before it opens.
    EXPECT_TRUE(node(f, "ICO\\16\\ZT\\SUB\\DEEP\\"));
    f.sideClick("OK");
  });
  // The size 16 becomes the base "Ico\16\" and the pattern "*.ico". The favourite's folder is
  // opened from the rest of its path and the file itself is preselected.
  const std::string chosen = mdl_CoreDevWrapper::hDialog()->ICON("Ico\\16\\Zt\\Sub\\B.ico", "", 16);
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  // The result has the package's spelling and not the upper-case form used for the list's keys.
  EXPECT_EQ(chosen, "Ico\\16\\Zt\\Sub\\B.ico");
  EXPECT_EQ(base, "Ico\\16\\");
  EXPECT_EQ(pattern, "*.ico");
  EXPECT_EQ(title, stavik::cls_Dialog::localDefault("Symbol ausw\xE4hlen", "Select icon"));
  // Even with a base the keys remain full paths, so the top node is "ICO\16\ZT\" and not "ZT\".
  EXPECT_TRUE(has(top, "ICO\\16\\ZT\\"));
  EXPECT_FALSE(has(top, "ICO\\")) << "the tree begins below the base";
  EXPECT_TRUE(subSelected);
  EXPECT_TRUE(fileSelected);

  // Any resource: no base, every file, aborted.
  forms::TestDriver e;
  e.whenModal("frm_DialogFileResource", [&](forms::Form& form) {
    auto& f = dynamic_cast<frm_DialogFileResource&>(form);
    base = f.vBase;
    pattern = f.vPattern;
    f.sideClick("ABORT");
  });
  // Abort yields an empty string although a file was passed in, so a caller can tell it from a
  // confirmed choice.
  EXPECT_EQ(mdl_CoreDevWrapper::hDialog()->FILERESOURCE("Ico\\20\\Zt\\Pics\\six.wav"), "");
  e.run(50);
  EXPECT_TRUE(e.finished()) << e.failures();
  EXPECT_EQ(base, "");
  EXPECT_EQ(pattern, "*.*");
}

TEST_F(ResourcePicker, FiltersAndTheirCommands) {
  setOwnValue("");
  auto f = picker("", "Ico\\20\\Zt\\Pics\\");
  showModal<frm_DialogFileResource>(*f, [&](frm_DialogFileResource& form) {
    struct Case {
      const char* command;
      size_t shown;
    };
    // "Bilder" in any case: bmp, ico, gif, jpg whatever the letters.
    const Case cases[] = {{"FILTER.PIC", 4}, {"filter.wav", 1}, {"Filter.Txt", 1}, {"FILTER.ALL", 7}, {"FILTER.INI", 0}};
    for (const Case& c : cases) {
      form.command(c.command);
      EXPECT_EQ(keys(form.lst_Files()).size(), c.shown) << c.command;
    }
    // "Andere": an empty answer keeps the filter, another sets it.
    zrv::test::DialogUser::enter("");
    form.command("FILTER.OWN");
    EXPECT_EQ(form.vPattern, "*.ini");
    zrv::test::DialogUser::enter("*.wav;;*.GIF");
    form.command("FILTER.OWN");
    EXPECT_EQ(form.vPattern, "*.wav;;*.GIF");
    // Two patterns are joined by ";;" and a file needs to match one of them: six.wav and Seven.GIF
    // remain.
    EXPECT_EQ(keys(form.lst_Files()).size(), 2u);
    form.command(";");  // nothing
    form.command("VIEW.DETAILS");
    EXPECT_EQ(form.lst_Files().View(), forms::lvwReport);
    form.command("view.list");
    EXPECT_EQ(form.lst_Files().View(), forms::lvwList);
    // Places: both roots go to "Ico\", the signs to their folder.
    form.command("GOTO.ROOT");
    EXPECT_EQ(form.vPath, "ICO\\");
    form.command("GOTO.SIGNS");
    EXPECT_EQ(form.vPath, "ICO\\20\\COMPUTER\\SIGNS\\");
    form.command("goto.ICONS");
    EXPECT_EQ(form.vPath, "ICO\\");
    // What follows the prefix is taken as a folder path in any spelling, and vPath then holds it
    // in upper case. The prefix itself must be in capitals, unlike fixed commands such as
    // "goto.ICONS".
    form.command("GOTO.Ico\\20\\Zt\\Pics\\");
    EXPECT_EQ(form.vPath, "ICO\\20\\ZT\\PICS\\");
    form.command("goto.Ico\\16\\");
    EXPECT_EQ(form.vPath, "ICO\\20\\ZT\\PICS\\") << "a lower-case prefix is ignored";
    form.sideClick("ABORT");
  });
  // The choice is read from the connection object after the dialog has closed.
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, stavik::ID_DialogChoice_Abort);
}

TEST_F(ResourcePicker, OwnFoldersAreSharedThroughTheRegistry) {
  setOwnValue("");
  auto f = picker("", "Ico\\20\\Zt\\Pics\\");
  showModal<frm_DialogFileResource>(*f, [&](frm_DialogFileResource& form) {
    form.command("EDIT.ADD");
    // Adding the current folder a second time changes nothing. The count of 2 below comes from
    // this folder and the one visited next.
    form.command("edit.add");  // already there
    form.command("GOTO.Ico\\16\\Zt\\");
    form.command("EDIT.ADD");
    EXPECT_EQ(form.ownFolders()->count(), 2);
    // The favourites menu: the own folders under "Eigene" and under "Löschen".
    const Ref<stavik::cls_Menu> menu = form.but_Favorites().DropMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> ids;
    for (int32_t i = 1; i <= menu->CHILDREN(); ++i) ids.push_back(menu->ITEM(Variant(i))->ID());
    ASSERT_TRUE(has(ids, "GOTO.OWN"));
    const Ref<stavik::cls_Menu> own = menu->ITEM(Variant(std::string("GOTO.OWN")), false);
    ASSERT_EQ(own->CHILDREN(), 2);
    // The entry's ID is "GOTO." followed by the folder, so picking it runs the same command as the
    // direct jumps. The texts show the folder in its stored upper-case form.
    EXPECT_EQ(own->ITEM(Variant(int32_t{1}))->ID(), "GOTO.ICO\\20\\ZT\\PICS\\");
    EXPECT_EQ(own->ITEM(Variant(int32_t{2}))->TEXT, "ICO\\16\\ZT\\");
    // Removing one goes through the exact prefix.
    form.command("edit.delete.ICO\\16\\ZT\\");
    EXPECT_EQ(form.ownFolders()->count(), 2) << "a lower-case prefix is ignored";
    // The folder is named after the prefix, so any own folder can be removed, not just the one
    // currently open.
    form.command("EDIT.DELETE.ICO\\16\\ZT\\");
    EXPECT_EQ(form.ownFolders()->count(), 1);
    form.sideClick("ABORT");
  });
  // The list is written when it changes and not on OK, which is why an aborted dialog leaves one
  // folder in the registry.
  EXPECT_EQ(foldersOf(ownValue()), std::vector<std::string>{"ICO\\20\\ZT\\PICS\\"}) << "kept after Abort too";

  // The next dialog starts with them.
  auto g = picker("", "");
  g->loadForm();
  EXPECT_EQ(g->ownFolders()->count(), 1);
  EXPECT_EQ(g->vPath, "ICO\\20\\COMPUTER\\SIGNS\\") << "an empty path opens the signs";
  g->unloadForm();
}

TEST_F(ResourcePicker, LongAndCorruptedStoredValues) {
  // Longer than the thousand characters the value was once read with: read and written whole.
  std::vector<std::string> many;
  // The 150 paths alone come to 4990 characters, at 32 to 34 each. What the package format adds
  // takes the value past the 5000 asserted below.
  for (int i = 0; i < 150; ++i) many.push_back("ICO\\20\\FOLDER" + std::to_string(i) + "\\WITH\\A\\LONG\\NAME\\");
  const std::string big = packageOf(many);
  // Checks the premise first: with a shorter value the rest would pass without testing long reads
  // at all.
  ASSERT_GT(big.size(), 5000u);
  setOwnValue(big);
  auto f = picker("", "Ico\\20\\Zt\\Pics\\");
  f->loadForm();
  EXPECT_EQ(f->ownFolders()->count(), 150);
  f->command("EDIT.ADD");
  f->unloadForm();
  const std::vector<std::string> stored = foldersOf(ownValue());
  ASSERT_EQ(stored.size(), 151u) << "written whole";
  // The open folder was appended as number 151, so index 149 is still the last of the original
  // paths. A read cut short would have lost it.
  EXPECT_EQ(stored[149], many[149]);

  // A value that does not unpack: no own folders, and the value stays until the user changes them.
  setOwnValue("garbage that is no package");
  auto g = picker("", "Ico\\20\\Zt\\Pics\\");
  g->loadForm();
  EXPECT_EQ(g->ownFolders()->count(), 0);
  g->unloadForm();
  // Loading and unloading alone must not write, otherwise a value the picker cannot read would be
  // replaced by an empty list.
  EXPECT_EQ(ownValue(), "garbage that is no package");
  auto h = picker("", "Ico\\20\\Zt\\Pics\\");
  h->loadForm();
  h->command("EDIT.ADD");
  h->unloadForm();
  // The first real change replaces the unreadable value with a fresh package that holds just the
  // added folder.
  EXPECT_EQ(foldersOf(ownValue()), std::vector<std::string>{"ICO\\20\\ZT\\PICS\\"});
}

TEST_F(ResourcePicker, OkNeedsAChoiceAndADoubleClickChooses) {
  setOwnValue("");
  // The file named here is not in the folder. The picker must then open with no row selected
  // instead of choosing another one.
  auto f = picker("", "Ico\\20\\Zt\\Pics\\", "", "Ico\\20\\Zt\\Pics\\missing.bmp");
  showModal<frm_DialogFileResource>(*f, [&](frm_DialogFileResource& form) {
    EXPECT_EQ(form.lst_Files().SelectedItem(), nullptr) << "a file the folder does not show selects nothing";
    // Without a selection OK shows one message and keeps the dialog open. The ASSERT on the count
    // guards the access to the first message.
    form.sideClick("OK");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "Sie m\xFCssen erst eine Ressource ausw\xE4hlen, bevor Sie auf OK klicken k\xF6nnen!");
    EXPECT_TRUE(form.loaded());
    form.sideClick("HELP");
    EXPECT_TRUE(form.loaded());
    // Through the executor, as a menu pick comes.
    form.control<kavrin::ctl_Executor>("exe_Commands").DoExecute("FILTER.WAV");
    ASSERT_EQ(keys(form.lst_Files()).size(), 1u);
    form.lst_Files().ListItemsObject()->Item(Variant(int32_t{1}))->setSelected(true);
    // A double click on the selected row counts as OK and closes the dialog, so no further command
    // is needed to end the modal call.
    form.lst_Files().DblClick.raise();
  });
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, stavik::ID_DialogChoice_OK);
  EXPECT_EQ(f->CONNECT()->FILE()->NAME, "Ico\\20\\Zt\\Pics\\six.wav");
}

TEST_F(ResourcePicker, PicturesOfTwoViews) {
  setOwnValue("");
  auto f = picker("", "Ico\\20\\Zt\\Pics\\", "", "Ico\\20\\Zt\\Pics\\two.Ico");
  // The title is handed over through the connection object before the form is shown, the same
  // object the dialog's choice and file are read from elsewhere.
  f->CONNECT()->DIALOG()->TITLE = "Symbol ausw\xE4hlen";
  showModal<frm_DialogFileResource>(*f, [&](frm_DialogFileResource& form) {
    form.command("VIEW.LARGE");
    // Lets pending window events run after the change of view, so that the picture shows the new
    // layout.
    pump();
    picture(form, "resource-picker-large.png");
    form.command("VIEW.DETAILS");
    pump();
    picture(form, "resource-picker-details.png");
    form.sideClick("ABORT");
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
