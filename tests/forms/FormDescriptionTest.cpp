/*
 * Tests the text format that describes a form as a tree of nodes with typed properties, in both
 * directions. One sample text serves the reading, round-trip and version tests, while the others
 * build small texts or trees with a chosen fault. Reading reports a fault as FormDescriptionError
 * with a line number, and writing refuses a bad tree with std::invalid_argument. The limit tests
 * go just past the published constants, so they follow if those change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/forms/FormDescription.h"

namespace zrv::forms {
namespace {

// Covers each value kind of version 1, nested containers, a control array with a gap in its
// indexes, a class name with a library prefix, and a property named like the keyword Begin.
const char kSampleForm[] =
    "ZRVFORM 1\r\n"
    "' a comment line\r\n"
    "Begin Form frmMain\r\n"
    "  Caption = \"Say \"\"hi\"\"\"\r\n"
    "  Left = 1200\r\n"
    "  ScaleWidth = -12.5e1\r\n"
    "  KeyPreview = True\r\n"
    "  BackColor = &H8000000F&\r\n"
    "  Font = font(\"MS Sans Serif\", 8.25, 700, False, True, False, 0)\r\n"
    "  Icon = picture(\"res:101\")\r\n"
    "  Begin Frame fraBox\r\n"
    "    Begin TextBox txtLine(0)\r\n"
    "      Text = text(610D0A62)\r\n"
    "      TabIndex = 1\r\n"
    "    End\r\n"
    "    Begin TextBox txtLine(2)\r\n"
    "    End\r\n"
    "  End\r\n"
    "  Begin ZRV_Gorvan.ctl_Grid grdData\r\n"
    "    PropertyBag = bytes(0100aB)\r\n"
    "    Begin = 3\r\n"
    "  End\r\n"
    "  Begin Menu mnuFile\r\n"
    "    Caption = \"&File\"\r\n"
    "    Begin Menu mnuRecent(1)\r\n"
    "      Caption = \"-\"\r\n"
    "    End\r\n"
    "  End\r\n"
    "End\r\n";

TEST(FormDescription, ReadsEveryKindOfValueAndTheTree) {
  const FormDescription d = readFormDescription(kSampleForm);
  const FormNode& f = d.root;
  EXPECT_EQ(f.className, "Form");
  EXPECT_EQ(f.name, "frmMain");
  // Property names are found without regard to case, and a doubled quote inside a string stands
  // for one quote.
  EXPECT_EQ(std::get<std::string>(*f.find("caption")), "Say \"hi\"");
  EXPECT_EQ(std::get<double>(*f.find("Left")), 1200.0);
  // Numbers may carry a sign and an exponent: -12.5e1 is -125.
  EXPECT_EQ(std::get<double>(*f.find("ScaleWidth")), -125.0);
  EXPECT_TRUE(std::get<bool>(*f.find("KeyPreview")));
  EXPECT_EQ(std::get<ColourValue>(*f.find("BackColor")).value, 0x8000000Fu);
  const FontDesc& font = std::get<FontDesc>(*f.find("Font"));
  EXPECT_EQ(font, (FontDesc{"MS Sans Serif", 8.25, 700, false, true, false, 0}));
  EXPECT_EQ(std::get<PictureRef>(*f.find("Icon")).source, "res:101");
  // An absent property gives a null pointer, so the dereferences above rely on the property being
  // in the sample.
  EXPECT_EQ(f.find("Missing"), nullptr);

  ASSERT_EQ(f.children.size(), 3u);
  const FormNode& frame = f.children[0];
  ASSERT_EQ(frame.children.size(), 2u);
  EXPECT_EQ(frame.children[0].index, 0);
  // The index comes from the text, not from the position: the second element is txtLine(2), with
  // no element 1.
  EXPECT_EQ(frame.children[1].index, 2);
  // text(...) holds the bytes in hex, which is how a string can contain line breaks: 61, 0D 0A, 62
  // is "a", CR LF, "b".
  EXPECT_EQ(std::get<std::string>(*frame.children[0].find("Text")), "a\r\nb");
  const FormNode& grid = f.children[1];
  EXPECT_EQ(grid.className, "ZRV_Gorvan.ctl_Grid");
  // Hex digits are accepted in either case, so 0100aB gives the bytes 1, 0 and AB.
  EXPECT_EQ(std::get<Bytes>(*grid.find("PropertyBag")).data, (std::vector<uint8_t>{1, 0, 0xAB}));
  EXPECT_EQ(std::get<double>(*grid.find("Begin")), 3.0) << "a property may be called Begin";
  const FormNode& menu = f.children[2];
  EXPECT_EQ(menu.children.at(0).name, "mnuRecent");
  EXPECT_EQ(menu.children.at(0).index, 1);
  // -1 marks a control that is no array element, which keeps it apart from element 0.
  EXPECT_EQ(f.children[0].index, -1);
}

// Compares trees first, since the sample's comment and number spellings need not survive writing.
// The second check shows that written text is a fixed point: reading and writing it again changes
// nothing.
TEST(FormDescription, WriterRoundTripsAndIsStable) {
  const FormDescription d = readFormDescription(kSampleForm);
  const std::string written = writeFormDescription(d);
  EXPECT_EQ(readFormDescription(written), d);
  EXPECT_EQ(writeFormDescription(readFormDescription(written)), written);
  // Unix line ends, tabs and keywords in other cases read the same.
  EXPECT_TRUE(std::get<bool>(*readFormDescription("ZRVFORM 1\n\tbegin UserControl ctl\nA = TRUE\n\n end\n").root.find("A")));
}

// A list holds strings and numbers, and a comma inside quotes does not split an item. The text is
// already in the writer's own form, so it can be compared whole.
TEST(FormDescription, ListValuesReadAndWriteAsVersionTwo) {
  const std::string text =
      "ZRVFORM 2\r\n"
      "Begin Form frmLists\r\n"
      "  Begin ListBox lstNames\r\n"
      "    List = list(\"One, two\", \"Say \"\"hi\"\"\", text(610D0A62), \"\")\r\n"
      "    ItemData = list(1, -2, 2147483647, 0.5)\r\n"
      "    Empty = list()\r\n"
      "  End\r\n"
      "End\r\n";
  const FormDescription d = readFormDescription(text);
  EXPECT_EQ(d.version, 2);
  const FormNode& box = d.root.children.at(0);
  using Item = std::variant<std::string, double>;
  EXPECT_EQ(std::get<ListValue>(*box.find("List")).items,
            (std::vector<Item>{"One, two", "Say \"hi\"", "a\r\nb", ""}));
  EXPECT_EQ(std::get<ListValue>(*box.find("ItemData")).items, (std::vector<Item>{1.0, -2.0, 2147483647.0, 0.5}));
  EXPECT_TRUE(std::get<ListValue>(*box.find("Empty")).items.empty());
  EXPECT_EQ(writeFormDescription(d), text) << "written back byte for byte";

  // The version follows the contents: a list makes a description of version 1 version 2; without
  // lists version 1 stays version 1, and a version 2 text stays version 2.
  FormDescription plain = readFormDescription(kSampleForm);
  // The version line has nine characters, so the tenth, the CR, shows that nothing follows the
  // digit.
  EXPECT_EQ(writeFormDescription(plain).substr(0, 10), "ZRVFORM 1\r");
  plain.root.children[0].properties.push_back({"List", ListValue{{std::string("x")}}});
  EXPECT_EQ(writeFormDescription(plain).substr(0, 10), "ZRVFORM 2\r");
  // Only the roots are compared: plain still says version 1, while the text read back says version
  // 2.
  EXPECT_EQ(readFormDescription(writeFormDescription(plain)).root, plain.root);
  EXPECT_EQ(writeFormDescription(readFormDescription("ZRVFORM 2\nBegin Form f\nEnd\n")), "ZRVFORM 2\r\nBegin Form f\r\nEnd\r\n");
}

// Each step puts a single fault into an otherwise valid tree, replacing the previous one, so that
// each throw has one cause.
TEST(FormDescription, WriterRefusesTreesNoReaderWouldTakeBack) {
  FormDescription d;
  d.root = {"Form", "frm", -1, {}, {}};
  d.root.properties.push_back({"Bad Name", 1.0});
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
  // Infinity has no spelling that the reader accepts as a number; NaN inside a list further down
  // is refused as well.
  d.root.properties = {{"X", std::numeric_limits<double>::infinity()}};
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
  // The fault is the font size of 0; the other fields are ordinary.
  d.root.properties = {{"F", FontDesc{"A", 0, 400, false, false, false, 0}}};
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
  d.root.properties = {{"L", ListValue{{std::nan("")}}}};
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
  d.root.properties.clear();
  d.version = 3;
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
  // Back to a valid version, so that the nesting depth is the only thing left to refuse.
  d.version = 1;
  d.root.properties.clear();
  FormNode* n = &d.root;
  // The form plus kFormDescMaxDepth nested frames is one level too many. Each children vector
  // receives just one element, so the pointer to it stays valid while the chain grows.
  for (int i = 0; i < kFormDescMaxDepth; ++i) n = &n->children.emplace_back(FormNode{"Frame", "f" + std::to_string(i), -1, {}, {}});
  EXPECT_THROW(writeFormDescription(d), std::invalid_argument);
}

// One faulty text with the line that must be reported, counted from 1, or 0 for an empty text, and
// a fragment the message must contain.
struct BadCase {
  const char* text;
  int line;
  const char* says;
};

TEST(FormDescription, BadInputNamesTheLineAndTheFault) {
  // The line is where the fault shows: a property set twice is reported at the second setting, and
  // a missing End at the last line. Names are compared without case, so t and T clash, and they
  // are unique across the whole form: t(1) inside a frame clashes with t(1) outside it. Elements
  // of one array must share a class and all carry an index.
  const BadCase cases[] = {
      {"", 0, "empty"},
      {"FORM 1\nBegin Form f\nEnd\n", 1, "header"},
      {"ZRVFORM 3\nBegin Form f\nEnd\n", 1, "unsupported version"},
      {"ZRVFORM 0\nBegin Form f\nEnd\n", 1, "unsupported version"},
      {"ZRVFORM 1\nBegin Form f\nA = list(\"a\")\nEnd\n", 3, "need version 2"},
      {"ZRVFORM 2\nBegin Form f\nA = list(\"a\" \"b\")\nEnd\n", 3, "expected a comma"},
      {"ZRVFORM 2\nBegin Form f\nA = list(1,)\nEnd\n", 3, "missing after a comma"},
      {"ZRVFORM 2\nBegin Form f\nA = list(1,,2)\nEnd\n", 3, "bad number"},
      {"ZRVFORM 2\nBegin Form f\nA = list(True)\nEnd\n", 3, "bad number"},
      {"ZRVFORM 2\nBegin Form f\nA = list(\"open)\nEnd\n", 3, "closing quote"},
      {"ZRVFORM 2\nBegin Form f\nA = list(text(4))\nEnd\n", 3, "odd number"},
      {"ZRVFORM x\n", 1, "bad version"},
      {"ZRVFORM 1\n' only a comment\n", 2, "no Begin"},
      {"ZRVFORM 1\nBegin TextBox t\nEnd\n", 2, "outermost"},
      {"ZRVFORM 1\nBegin Form f\nBegin Form g\nEnd\nEnd\n", 3, "inside another"},
      {"ZRVFORM 1\nBegin Form f\n", 2, "missing End"},
      {"ZRVFORM 1\nBegin Form f\nEnd\nEnd\n", 4, "after the form"},
      {"ZRVFORM 1\nEnd\n", 2, "End without Begin"},
      {"ZRVFORM 1\nA = 1\n", 2, "outside"},
      {"ZRVFORM 1\nBegin Form f\nA 1\nEnd\n", 3, "expected Name = value"},
      {"ZRVFORM 1\nBegin Form f\nA =\nEnd\n", 3, "no value"},
      {"ZRVFORM 1\nBegin Form f\n1A = 1\nEnd\n", 3, "bad property name"},
      {"ZRVFORM 1\nBegin Form f\nA = 1\na = 2\nEnd\n", 4, "set twice"},
      {"ZRVFORM 1\nBegin Form f\nA = \"open\nEnd\n", 3, "closing quote"},
      {"ZRVFORM 1\nBegin Form f\nA = \"x\" y\nEnd\n", 3, "after the closing quote"},
      {"ZRVFORM 1\nBegin Form f\nA = \"tab\there\"\nEnd\n", 3, "control character"},
      {"ZRVFORM 1\nBegin Form f\nA = 1.2.3\nEnd\n", 3, "bad number"},
      {"ZRVFORM 1\nBegin Form f\nA = -inf\nEnd\n", 3, "bad number"},
      {"ZRVFORM 1\nBegin Form f\nA = &H123456789&\nEnd\n", 3, "bad colour"},
      {"ZRVFORM 1\nBegin Form f\nA = &HFF\nEnd\n", 3, "bad colour"},
      {"ZRVFORM 1\nBegin Form f\nA = bytes(ABC)\nEnd\n", 3, "odd number"},
      {"ZRVFORM 1\nBegin Form f\nA = bytes(ZZ)\nEnd\n", 3, "bad hex"},
      {"ZRVFORM 1\nBegin Form f\nA = Maybe\nEnd\n", 3, "unknown value"},
      {"ZRVFORM 1\nBegin Form f\nA = colour(1)\nEnd\n", 3, "unknown value kind"},
      {"ZRVFORM 1\nBegin Form f\nA = picture(x)\nEnd\n", 3, "quoted source"},
      {"ZRVFORM 1\nBegin Form f\nA = font(\"A\", 8)\nEnd\n", 3, "font needs"},
      {"ZRVFORM 1\nBegin Form f\nA = font(\"A\", 8, 400, Yes, False, False, 0)\nEnd\n", 3, "bad font flag"},
      {"ZRVFORM 1\nBegin Form f\nA = font(\"A\", 8, 4000, False, False, False, 0)\nEnd\n", 3, "out of range"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox\nEnd\nEnd\n", 3, "class and a name"},
      {"ZRVFORM 1\nBegin Form f\nBegin Text-Box t\nEnd\nEnd\n", 3, "bad class"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t(x)\nEnd\nEnd\n", 3, "index"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t(40000)\nEnd\nEnd\n", 3, "index"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t(-1)\nEnd\nEnd\n", 3, "index"},
      {"ZRVFORM 1\nBegin Form f(1)\nEnd\n", 2, "control-array element"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t\nEnd\nBegin Label T\nEnd\nEnd\n", 5, "used twice"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t(1)\nEnd\nBegin TextBox t\nEnd\nEnd\n", 5, "used twice"},
      {"ZRVFORM 1\nBegin Form f\nBegin TextBox t(1)\nEnd\nBegin Label t(2)\nEnd\nEnd\n", 5, "used twice"},
      {"ZRVFORM 1\nBegin Form f\nBegin Frame a\nBegin TextBox t(1)\nEnd\nEnd\nBegin TextBox t(1)\nEnd\nEnd\n", 7,
       "element 1"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readFormDescription(c.text);
      // Reached only if the reader accepted the text; without it such a case would pass unnoticed.
      ADD_FAILURE() << "read without complaint";
    } catch (const FormDescriptionError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      // Matches a fragment only, so the rest of a message can be reworded without touching the
      // table.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(FormDescription, LimitsStopHostileInput) {
  std::string withNul = "ZRVFORM 1\nBegin Form f\nA = \"a";
  // Appended as a character, because a NUL inside the literal would end the string there.
  withNul += '\0';
  withNul += "b\"\nEnd\n";
  EXPECT_THROW(readFormDescription(withNul), FormDescriptionError);

  std::string deep = "ZRVFORM 1\nBegin Form f\n";
  // The form itself takes one level, so this many frames go one too deep.
  for (int i = 0; i < kFormDescMaxDepth; ++i) deep += "Begin Frame f" + std::to_string(i) + "\n";
  EXPECT_THROW(
      {
        try {
          readFormDescription(deep);
        } catch (const FormDescriptionError& e) {
          // The text also lacks its End lines, which is an error of its own; checking for "deeper"
          // proves that the depth limit stopped the reading. The rethrow hands the exception on to
          // EXPECT_THROW.
          EXPECT_NE(std::string(e.what()).find("deeper"), std::string::npos);
          throw;
        }
      },
      FormDescriptionError);

  std::string wide = "ZRVFORM 1\nBegin Form f\n";
  // The loop includes the limit itself, so there is one label more than allowed, even before the
  // form is counted. The numbered names keep duplicates from being the reason for the refusal.
  for (size_t i = 0; i <= kFormDescMaxNodes; ++i) wide += "Begin Label l" + std::to_string(i) + "\nEnd\n";
  wide += "End\n";
  EXPECT_THROW(readFormDescription(wide), FormDescriptionError);

  std::string many = "ZRVFORM 1\nBegin Form f\n";
  // Again one more than the limit, with distinct names so that "set twice" cannot apply.
  for (size_t i = 0; i <= kFormDescMaxProperties; ++i) many += "p" + std::to_string(i) + "=1\n";
  EXPECT_THROW(readFormDescription(many), FormDescriptionError);

  // One byte over the size limit, and nothing but blanks.
  EXPECT_THROW(readFormDescription(std::string(kFormDescMaxBytes + 1, ' ')), FormDescriptionError);
}

}  // namespace
}  // namespace zrv::forms
