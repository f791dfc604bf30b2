// Design-time entries of list boxes, combo boxes and image combos in form descriptions: read when
// the form loads, written back by the controls, and an image combo's control array.
#include <string>
#include <vector>

#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {

// lstBad and cboWrong hold wrong values on purpose, while the other controls are expected to load
// without a problem. Changing a value here can therefore change the problem texts and the count of
// 4 that the first test expects.
constexpr const char* kListsDesign = R"(ZRVFORM 2
Begin Form frmEntryLists
  Caption = "Lists"
  Begin ListBox lstPlain
    List = list("Pear", "Apple", "Fig")
    ItemData = list(10, 20, 30)
  End
  Begin ListBox lstSorted
    Sorted = True
    List = list("Pear", "Apple", "Fig")
    ItemData = list(10, 20, 30)
    ListIndex = 1
  End
  Begin ComboBox cboChoice
    Style = 2
    List = list("Red", "Green")
    Text = "Green"
  End
  Begin ListBox lstBad
    List = list("a", 2, "c")
    ItemData = list(1.5, 7, 8, 9)
  End
  Begin ComboBox cboWrong
    List = "not a list"
  End
  Begin MSComctlLib.ImageCombo icbPlace(0)
    Begin ComboItem icbPlace_Item1
      Key = "home"
      Text = "Home"
      Image = 1
      Indentation = 0
    End
    Begin ComboItem icbPlace_Item2
      Key = "docs"
      Text = "Documents"
      Image = "folder"
      SelImage = 3
      Indentation = 1
      Tag = "mine"
      Selected = True
    End
  End
End
)";

}  // namespace

class frmEntryLists : public Form {
  ZRV_OBJECT(frmEntryLists)
 public:
  frmEntryLists() : Form(kListsDesign) {}
};

ZRV_CLASS(frmEntryLists, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;

class DescribedListsTest : public FormTest {};

// Joins text and number into one string, such as "Pear=10", so that one comparison checks the
// order, the count and the pairing of numbers with entries.
std::vector<std::string> entriesOf(ListControl& l) {
  std::vector<std::string> out;
  for (int16_t i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i) + "=" + std::to_string(l.ItemData(i)));
  return out;
}

TEST_F(DescribedListsTest, ListEntriesAndTheirNumbersLoadWithTheForm) {
  auto f = make<frmEntryLists>();
  f->loadForm();
  EXPECT_EQ(entriesOf(f->control<ListBox>("lstPlain")), (std::vector<std::string>{"Pear=10", "Apple=20", "Fig=30"}));
  ListBox& sorted = f->control<ListBox>("lstSorted");
  // Numbers are paired by described position before the sort: Apple is described second and so
  // carries 20 to the top. Pairing after the sort would give Apple=10.
  EXPECT_EQ(entriesOf(sorted), (std::vector<std::string>{"Apple=20", "Fig=30", "Pear=10"}))
      << "a sorted list sorts its entries, each number staying with its entry";
  EXPECT_EQ(sorted.ListIndex(), 1) << "ListIndex is read after the entries";
  EXPECT_EQ(f->control<ComboBox>("cboChoice").Text(), "Green") << "a drop-down list's Text names an entry";
  // Numbers keep their described positions even when an entry is refused. 1.5 is no Long, so "a"
  // gets 0; 7 belongs to the refused entry 1 and goes with it; 8 reaches "c"; 9 has no entry.
  EXPECT_EQ(entriesOf(f->control<ListBox>("lstBad")), (std::vector<std::string>{"a=0", "c=8"}));
  // Each fault is one entry of the form's problems; the form loads.
  const std::vector<std::string>& problems = f->loadProblems();
  // Looks for a part of a problem's text, so the order of the problems and the rest of their
  // wording stay free.
  auto mentions = [&](const std::string& what) {
    for (const std::string& p : problems)
      if (p.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("lstBad.List: entry 1 is no text"));
  EXPECT_TRUE(mentions("lstBad.ItemData: entry 0 is no Long"));
  EXPECT_TRUE(mentions("lstBad.ItemData: more numbers than entries"));
  EXPECT_TRUE(mentions("cboWrong.List"));
  // Three problems from lstBad and one from cboWrong; the exact count also shows that the sound
  // controls reported none.
  EXPECT_EQ(problems.size(), 4u);
}

TEST_F(DescribedListsTest, EntriesWrittenByTheControlsReadBackTheSame) {
  auto f = make<frmEntryLists>();
  f->loadForm();
  FormDescription d;
  d.root = FormNode{"Form", "frmAgain", -1, {}, {}};
  FormNode plain{"ListBox", "lstPlain", -1, {}, {}};
  f->control<ListBox>("lstPlain").describeEntries(plain);
  FormNode combo{"ComboBox", "cboChoice", -1, {}, {}};
  f->control<ComboBox>("cboChoice").describeEntries(combo);
  FormNode images{"MSComctlLib.ImageCombo", "icbPlace", -1, {}, {}};
  f->control<ImageCombo>("icbPlace", 0).describeItems(images);
  // The nodes are copied here, so each must be described before this line. combo itself stays
  // usable for the check on ItemData below.
  d.root.children = {plain, combo, images};
  const std::string text = writeFormDescription(d);
  // These ten characters include the carriage return that ends the written line. kListsDesign has
  // bare newlines, so the reader has to accept both.
  EXPECT_EQ(text.substr(0, 10), "ZRVFORM 2\r");
  EXPECT_NE(text.find("List = list(\"Pear\", \"Apple\", \"Fig\")"), std::string::npos) << text;
  EXPECT_EQ(combo.find("ItemData"), nullptr) << "numbers that are all 0 are left out";

  // A plain Form is enough, because its controls come from the text alone.
  auto again = make<Form>(text);
  again->loadForm();
  EXPECT_TRUE(again->loadProblems().empty());
  EXPECT_EQ(entriesOf(again->control<ListBox>("lstPlain")), entriesOf(f->control<ListBox>("lstPlain")));
  EXPECT_EQ(entriesOf(again->control<ComboBox>("cboChoice")), (std::vector<std::string>{"Red=0", "Green=0"}));
  // Fetched without an index: its node was given -1, although the original was element 0 of an
  // array.
  ImageCombo& copy = again->control<ImageCombo>("icbPlace");
  ASSERT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.item(Variant("docs"))->Text(), "Documents");
  // An item's picture may be named by key or by number; "folder" has to come back as text and
  // SelImage as the number 3.
  EXPECT_EQ(copy.item(Variant("docs"))->Image().toString(), "folder");
  EXPECT_EQ(copy.item(Variant("docs"))->SelImage().toLong(), 3);
  EXPECT_EQ(copy.item(Variant("docs"))->Indentation(), 1);
  EXPECT_EQ(copy.item(Variant("docs"))->Tag().toString(), "mine");
  EXPECT_TRUE(copy.item(Variant("docs"))->Selected());
  // A number looks an item up by position counted from 1, a string by its key.
  EXPECT_EQ(copy.item(Variant(int32_t{1}))->Key(), "home");
}

TEST_F(DescribedListsTest, AnImageComboArrayGrowsByLoad) {
  auto f = make<frmEntryLists>();
  // The design describes only element 0, and the test does not call loadForm() first.
  Control& element = f->loadElement("icbPlace", 1);
  EXPECT_NE(dynamic_cast<ImageCombo*>(&element), nullptr);
  EXPECT_EQ(element.Index(), 1);
  EXPECT_EQ(element.typeName(), "ImageCombo");
}

}  // namespace
}  // namespace zrv::forms
