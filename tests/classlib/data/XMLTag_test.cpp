// The XML tag tree: scanning (the historical rules, documents of other programs, malformed text,
// deep and long documents, attributes kept packed until asked for), writing (layout, attribute
// forms, entity round trip), links (PARENT, CONNECT, NEXTTAG chain), drawing into a headless
// tree, copies, stored records and packages, and the internet service's HTML2TEXT that decodes
// names and values.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/internet/cls_Internet.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeNodes.h"
#include "platform/forms/TreeView.h"
#include "classlib/data/cls_XMLTag.h"
#include "tests/support/DialogUser.h"
#include "classlib/data/cls_XMLTags.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

// A headless tree: every node added is recorded with its parent's index (-1 for a root).
class cls_XmlTestNode : public Object {
  ZRV_OBJECT(cls_XmlTestNode)
 public:
  // Position of the node in the tree's list, set by ADDNODE and used there again when the node
  // comes back as a parent.
  int index = 0;
};
ZRV_CLASS(cls_XmlTestNode, kLibrary, ClassKind::NotCreatable, "") {}

class cls_XmlTestTree : public Object, public tmp_TreeNodes {
  ZRV_OBJECT(cls_XmlTestTree)
 public:
  struct Node {
    int parent;
    std::string text, image, selected;
  };
  std::vector<Node> nodes;
  ObjectRef ADDNODE(const ObjectRef& pParentNode, const std::string&, const std::string& pText,
                    const std::string& pImage, const std::string& pSelectedImage) override {
    // A null parent, or one of another class, fails the cast and is recorded as -1, a root. The
    // new node's index is taken after the record is added, hence size - 1.
    auto parent = std::dynamic_pointer_cast<cls_XmlTestNode>(pParentNode);
    nodes.push_back({parent ? parent->index : -1, pText, pImage, pSelectedImage});
    auto node = make<cls_XmlTestNode>();
    node->index = static_cast<int>(nodes.size()) - 1;
    return node;
  }
};
ZRV_CLASS(cls_XmlTestTree, kLibrary, ClassKind::NotCreatable, "") {}

// A control that shows a tree view's nodes without being one, as other trees are reached: only
// its Nodes, late-bound.
class cls_XmlTreeProxy : public Object {
  ZRV_OBJECT(cls_XmlTreeProxy)
 public:
  ObjectRef target;
  ObjectRef Nodes() const { return dispatch::get(target, "Nodes").toObject(); }
};
// Registering the getter under the name Nodes is what lets TREE find it by late binding; the class
// does not derive from tmp_TreeNodes, so the direct way is closed to it.
ZRV_CLASS(cls_XmlTreeProxy, kLibrary, ClassKind::NotCreatable, "") { c.get("Nodes", &cls_XmlTreeProxy::Nodes); }

namespace {

// Must match the header that XMLDATA writes, character by character: the layout tests compare
// whole documents built from it, and a position expected of PARSE is computed from its length.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// When PARSE throws, the tag is lost with the exception; tests that look at a half-read tag make
// their own and call PARSE on it.
Ref<cls_XMLTag> parsed(const std::string& text, int32_t* result = nullptr) {
  auto tag = make<cls_XMLTag>();
  const int32_t r = tag->PARSE(text);
  if (result) *result = r;
  return tag;
}

std::string attr(const Ref<cls_XMLTag>& tag, const std::string& name) {
  // Asking for PROPERTIES turns packed attributes into property objects, so a test that must leave
  // them packed compares XMLDATA instead.
  return tag->PROPERTIES()->PROPERTY(name).toString();
}

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

void expectError(const std::function<void()>& f, const std::string& source, const std::string& description) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << description;
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), source);
    EXPECT_EQ(e.description(), description);
  }
}

TEST(InternetService, Html2TextDecodesTheListOnceFromLeftToRight) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Case counts: the break is known as BR and br but not as Br, and &AMP; stays. The entity
  // &nbsp;, the numeric form and one without its semicolon stay as well. The euro sign becomes the
  // single byte 0x80, as in Windows-1252.
  const Case cases[] = {
      {"a<BR>b<br>c<Br>", "a\r\nb\r\nc<Br>"},
      {"&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;", "\xC4\xE4\xD6\xF6\xDC\xFC\xDF"},
      {"&lt;&gt;&amp;&quot;&euro;", "<>&\"\x80"},
      {"&amp;lt; &amp;quot;", "&lt; &quot;"},  // what decoding produced is not decoded again
      {"&AMP; &nbsp; &amp &#38;", "&AMP; &nbsp; &amp &#38;"},
      {"", ""},
  };
  auto html = mdl_Global::hInternet()->HTML();
  for (const Case& c : cases) EXPECT_EQ(html->HTML2TEXT(c.in), c.out) << c.in;
  EXPECT_FALSE(Services::isStandIn("INTERNET"));  // the real service took the stand-in's place
  EXPECT_EQ(html, mdl_Global::hInternet()->HTML());  // created once, kept
}

TEST(XMLTagParse, DeclarationChainsToTheRoot) {
  int32_t result = 0;
  auto decl = parsed(kHeader + "\r\n<root a=\"1\">x</root>", &result);
  // PARSE returns the 1-based position after the tag it read, so a header of n characters gives n
  // + 1. The chained root is not part of that position.
  EXPECT_EQ(result, static_cast<int32_t>(kHeader.size()) + 1);
  EXPECT_EQ(decl->SORT(), ID_Tag_Comment);
  EXPECT_EQ(decl->NAME(), "xml");
  EXPECT_EQ(attr(decl, "version"), "1.0");
  EXPECT_EQ(attr(decl, "encoding"), "ISO-8859-1");
  auto root = decl->SKIPCOMMENTS();
  ASSERT_EQ(root, decl->NEXTTAG());
  EXPECT_EQ(root->NAME(), "root");
  EXPECT_EQ(root->VALUE(), "x");
  EXPECT_EQ(root->PARENT(), nullptr);
  EXPECT_EQ(root->SKIPCOMMENTS(), root);
  // Only declarations: the last one.
  auto only = parsed("<?a?>\n<?b?>");
  EXPECT_EQ(only->SKIPCOMMENTS()->NAME(), "b");
}

TEST(XMLTagParse, EdgeCases) {
  struct Case {
    const char* what;
    std::string text;
    int32_t result;
    const char* name;
    int32_t sort;
    const char* value;
    int32_t children;
  };
  // Results are positions counted from 1 after the closing bracket: the empty element of four
  // characters gives 5, and the skipped "junk " counts too, so that case gives 10. A result of 0
  // says that the text ended before the closing tag of the element; this raises no error.
  const Case cases[] = {
      {"empty element", "<a/>", 5, "a", ID_Tag_Closed, "", 0},
      {"empty element with blank", "<a />", 6, "a", ID_Tag_Closed, "", 0},
      {"empty element after attribute", "<a b=\"1\"/>", 11, "a", ID_Tag_Closed, "", 0},
      {"declaration keeps its kind", "<?pi x='1'?>", 13, "pi", ID_Tag_Comment, "", 0},
      {"blanks before the name", "<  a></a>", 10, "a", ID_Tag_Normal, "", 0},
      {"a line break ends the name", "<a\r\nb/>", 8, "a", ID_Tag_Closed, "", 0},
      {"a backspace inside the name is dropped", "<a\bb/>", 7, "ab", ID_Tag_Closed, "", 0},
      {"words lose their blanks", "<a>two words\r\n\there</a>", 24, "a", ID_Tag_Normal, "twowordshere", 0},
      {"blanks around the words go too", "<a>\t x y \r\n</a>", 16, "a", ID_Tag_Normal, "xy", 0},
      {"content of blanks only", "<a> \r\n </a>", 12, "a", ID_Tag_Normal, "", 0},
      {"entities in content stay", "<a>x &amp; y</a>", 17, "a", ID_Tag_Normal, "x&amp;y", 0},
      {"entities in the name are decoded", "<a&amp;b/>", 11, "a&b", ID_Tag_Closed, "", 0},
      {"only the first of two roots", "<a>x</a><b>y</b>", 9, "a", ID_Tag_Normal, "x", 0},
      {"closing name not compared", "<a><b></c></d>", 15, "a", ID_Tag_Normal, "", 1},
      {"missing closing tag of a child", "<a><b>text", 0, "a", ID_Tag_Normal, "", 1},
      {"missing closing tag", "<a>text", 0, "a", ID_Tag_Normal, "text", 0},
      {"leading text skipped", "junk <a/>", 10, "a", ID_Tag_Closed, "", 0},
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    auto tag = parsed(c.text, &result);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(tag->NAME(), c.name) << c.what;
    EXPECT_EQ(tag->SORT(), c.sort) << c.what;
    EXPECT_EQ(tag->VALUE(), c.value) << c.what;
    EXPECT_EQ(tag->TAGCOUNT(), c.children) << c.what;
    // No case chains a next tag, the one with two roots included: an element with content ends the
    // chain.
    EXPECT_EQ(tag->NEXTTAG() != nullptr, false) << c.what;
  }
}

TEST(XMLTagParse, AttributeQuotingRules) {
  struct Case {
    const char* text;
    const char* value;
  };
  // A value runs on to the next blank or closing bracket outside quotes, so text straight after a
  // closing quote is added: "x"w gives xw. A slash closes the tag where the bracket follows it
  // directly; with a blank between them it belongs to the value. A repeated name keeps the last
  // value.
  const Case cases[] = {
      {"<a v=\"x y\"/>", "x y"},   {"<a v='x y'/>", "x y"},        {"<a v=xy/>", "xy"},
      {"<a v=xy />", "xy"},        {"<a v=\"\" w=1/>", ""},       {"<a v= \"x\" />", "x"},
      {"<a v=\"&amp;\"/>", "&"},   {"<a v=\"a>b/>c\"/>", "a>b/>c"}, {"<a v=\"'\" />", "'"},
      {"<a v='\"'/>", "\""},       {"<a v=\"1\" v=\"2\"/>", "2"},   {"<a v=\"l1\r\nl2\"/>", "l1\r\nl2"},
      {"<a   v=x   >", "x"},        {"<a v=\"x\"w/>", "xw"},       {"<a v=\"x\"/ >", "x/"},
      {"<a v=\"x\"\t\r\n/>", "x"},
  };
  for (const Case& c : cases) {
    auto tag = parsed(c.text);
    ASSERT_TRUE(tag->PROPERTIES()->EXISTS("v")) << c.text;
    EXPECT_EQ(attr(tag, "v"), c.value) << c.text;
    EXPECT_TRUE(tag->PROPERTIES()->PROPERTY("v").isString()) << c.text;
  }
  auto two = parsed("<a v=\"1\" v=\"2\"/>");
  EXPECT_EQ(two->PROPERTIES()->count(), 1);  // a repeated name replaces
  auto dropped = parsed("<a x=\"1\" y>");
  EXPECT_EQ(dropped->PROPERTIES()->count(), 1);  // a token without "=" before ">" is dropped
  // Names alike but for case, names of the same letters in another order, names of one first letter.
  auto alike = parsed("<a ab=\"1\" ba=\"2\" a_2=\"3\" a_3=\"4\" AB=\"5\" A_3=\"6\"/>");
  // Names match without regard to case: AB and A_3 replace the values of ab and a_3, whose place
  // and spelling stay. Six attributes are read and four remain.
  EXPECT_EQ(alike->XMLDATA(false, false, false), "<a ab=\"5\" ba=\"2\" a_2=\"3\" a_3=\"6\" />");
  EXPECT_EQ(alike->PROPERTIES()->count(), 4);
}

TEST(XMLTagParse, MalformedTextRaisesTheScannersErrors) {
  const std::string eof = "Can't parse XML file. EOF";
  const std::string noName = "Can't parse XML file. = without property name";
  const std::string invalid = "Can't parse XML file. Invalid property";
  struct Case {
    const char* text;
    const std::string& error;
  };
  // An equals sign with nothing before it is the missing name, also as the second sign in b==1. A
  // blank between name and sign gives an invalid property, while a blank after the sign is
  // accepted, as the quoting test shows.
  const Case cases[] = {
      {"", eof},          {"no tag at all", eof}, {"<abc", eof},           {"<a b=\"1\"", eof},
      {"<a b=\"1>", eof}, {"<a>x</a", eof},       {"<a><b></b", eof},      {"<a =1>", noName},
      {"<a b==1>", noName}, {"<a b =1>", invalid}, {"<a b=1=2>", invalid}, {"<a b c=1>", invalid},
  };
  for (const Case& c : cases) expectError([&] { parsed(c.text); }, "XML.PARSE", c.error);
  // What was read before the error stays.
  auto tag = make<cls_XMLTag>();
  // The scan fails at y =2, after the second child and its x were entered; both stay in the tree.
  EXPECT_THROW(tag->PARSE("<r><a/><b x=1 y =2>"), Error);
  EXPECT_EQ(tag->NAME(), "r");
  ASSERT_EQ(tag->TAGCOUNT(), 2);
  EXPECT_EQ(tag->TAGS()->at(2)->NAME(), "b");
  EXPECT_EQ(tag->TAGS()->at(2)->PROPERTIES()->PROPERTY("x").toString(), "1");
  // A quoted value that the end of the text follows is still pending, so it is not kept.
  auto cut = make<cls_XMLTag>();
  EXPECT_THROW(cut->PARSE("<r x=\"1\" y=\"2\""), Error);
  EXPECT_EQ(cut->PROPERTIES()->count(), 1);
  EXPECT_EQ(cut->PROPERTIES()->PROPERTY("x").toString(), "1");
}

TEST(XMLTagParse, TopLevelChainCrossesWhiteSpaceButNotText) {
  // The gap may be empty or hold blanks, tabs and line ends in these mixes; one letter in it, as
  // below, ends the chain.
  for (const char* between : {"\r\n", "\n", "   ", "", "\r\n\r\n", "\n\n\t \n", "\r"})
    EXPECT_NE(parsed(kHeader + between + "<r/>")->NEXTTAG(), nullptr) << testing::PrintToString(between);
  EXPECT_EQ(parsed(kHeader + "\r\nx<r/>")->NEXTTAG(), nullptr);
  // Children never chain.
  auto root = parsed("<r><a/>\r\n<b/></r>");
  EXPECT_EQ(root->TAGCOUNT(), 2);
  EXPECT_EQ(root->TAGS()->at(1)->NEXTTAG(), nullptr);
  // An empty element at the top chains as a declaration does.
  auto first = parsed("<a/><b/><c>x</c><d/>");
  ASSERT_NE(first->NEXTTAG(), nullptr);
  ASSERT_NE(first->NEXTTAG()->NEXTTAG(), nullptr);
  EXPECT_EQ(first->NEXTTAG()->NEXTTAG()->NAME(), "c");
  EXPECT_EQ(first->NEXTTAG()->NEXTTAG()->NEXTTAG(), nullptr);  // an element with content ends it
}

TEST(XMLTagParse, ParseAddsToWhatTheTagHolds) {
  auto tag = parsed("<a x=\"1\">one<c/></a>");
  // A second PARSE on the same tag treats its parts differently: the name is replaced, the text is
  // appended, attributes are merged by name, and the old child c makes way for d.
  tag->PARSE("<b y=\"2\" x=\"3\">two<d/></b>");
  EXPECT_EQ(tag->NAME(), "b");
  EXPECT_EQ(tag->VALUE(), "onetwo");
  EXPECT_EQ(attr(tag, "x"), "3");
  EXPECT_EQ(attr(tag, "y"), "2");
  ASSERT_EQ(tag->TAGCOUNT(), 1);  // the children are read afresh
  EXPECT_EQ(tag->TAGS()->at(1)->NAME(), "d");
}

// Documents as other programs write them: line ends and tabs between attributes, blank lines,
// comments, processing instructions and a document type around and between the elements.
TEST(XMLTagParse, DocumentsWrittenByOtherPrograms) {
  struct Case {
    const char* what;
    std::string text;
    const char* root;  // the SKIPCOMMENTS tag written flat
    int32_t chain;     // tags in the top-level chain
  };
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // Comments and a document type leave no tag behind, so they do not count in the chain; a
  // top-level processing instruction does, which makes 3 with the declaration and the root. Inside
  // content an instruction disappears, and the text on both sides of a comment joins to ab.
  const Case cases[] = {
      {"blank line after the declaration", decl + "\n\n<r a=\"1\"/>\n", "<r a=\"1\" />", 2},
      {"blank lines with blanks and tabs", decl + "\r\n \t\r\n\r\n<r>x</r>", "<r >x</r>", 2},
      {"comment after the declaration", decl + "\n<!-- made by hand -->\n<r a=\"1\"/>", "<r a=\"1\" />", 2},
      {"comment before everything", "<!-- a > b -->\n<r/>", "<r />", 1},
      {"comment with markup inside", "<!--<r x=\"1\">--><r/>", "<r />", 1},
      {"document type", decl + "\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>", "<r />", 2},
      {"document type with an internal subset",
       decl + "\n<!DOCTYPE r [\n  <!ELEMENT r (#PCDATA)>\n  <!ATTLIST r a CDATA \"x>y\">\n]>\n<r>t</r>", "<r >t</r>", 2},
      {"processing instruction after the declaration",
       decl + "\n<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<r/>", "<r />", 3},
      {"attributes on lines of their own", "<r\n  a=\"1\"\n  b='2'\n  c=3\n/>", "<r a=\"1\" b=\"2\" c=\"3\" />", 1},
      {"attributes separated by tabs", "<r\ta=\"1\"\tb=\"2\"\t/>", "<r a=\"1\" b=\"2\" />", 1},
      {"CR LF after an unquoted value", "<r a=1\r\nb=2>x</r>", "<r a=\"1\" b=\"2\" >x</r>", 1},
      {"line end after the name", "<r\r\n>x</r>", "<r >x</r>", 1},
      {"comments between children and inside text",
       "<r>a<!-- one --><c/><!-- two\n lines -->b<!----></r>", "<r >ab<c /></r>", 1},
      {"processing instruction inside content", "<r><?pi data?><c/></r>", "<r ><c /></r>", 1},
      {"comment after an empty root", "<r/>\n<!-- end -->\n", "<r />", 1},
      {"comment after a root with content", "<r>x</r>\n<!-- end -->", "<r >x</r>", 1},
  };
  for (const Case& c : cases) {
    Ref<cls_XMLTag> first;
    // A case that throws is reported under its own name and the loop goes on, so one failing
    // document does not hide the others.
    try {
      first = parsed(c.text);
    } catch (const Error& e) {
      ADD_FAILURE() << c.what << ": " << e.description();
      continue;
    }
    EXPECT_EQ(first->SKIPCOMMENTS()->XMLDATA(false, false, false), c.root) << c.what;
    int32_t chain = 0;
    for (auto t = first; t; t = t->NEXTTAG()) ++chain;
    EXPECT_EQ(chain, c.chain) << c.what;
  }
  // The root's text position is counted from the start of the text, comments included.
  int32_t result = 0;
  parsed("<!-- c --><r>x</r>", &result);
  // The comment has 10 characters and the root 8, so the position after them is 19.
  EXPECT_EQ(result, 19);
  // A comment or document type that never ends is the end of the text.
  expectError([] { parsed("<!-- open"); }, "XML.PARSE", "Can't parse XML file. EOF");
  expectError([] { parsed("<!DOCTYPE r [ <!ELEMENT r ANY>"); }, "XML.PARSE", "Can't parse XML file. EOF");
  // Inside content the unclosed comment ends the text in the same way as a missing closing tag:
  // PARSE returns 0 and keeps x. At the top level, where no tag has been read yet, it raises the
  // EOF error.
  auto open = parsed("<r>x<!-- open</r>", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(open->VALUE(), "x");
}

// Parsed attributes become property objects only when someone asks for the list; whether that
// happened before, during or never, every member answers the same.
TEST(XMLTagParse, AttributesAnswerAlikeBeforeAndAfterTheListIsAskedFor) {
  // Six attributes end as four: X replaces x, and YZ replaces the quoted name y z because blanks
  // are left out of the comparison too. The first spelling and place are kept, with the last
  // value.
  const std::string text = "<a x=\"1\" X=\"2\" \"y z\"=3 YZ=4 e=\"\" v=\"&lt;&amp;\"/>";
  auto never = parsed(text);
  auto asked = make<cls_XMLTag>();
  // The list is taken before parsing, so this tag has to fill an existing list, while the other
  // one still has its attributes packed when XMLDATA writes them.
  const auto held = asked->PROPERTIES();
  asked->PARSE(text);
  EXPECT_EQ(never->XMLDATA(false, false, false), "<a x=\"2\" y z=\"4\" e=\"\" v=\"&lt;&amp;\" />");
  EXPECT_EQ(asked->XMLDATA(false, false, false), never->XMLDATA(false, false, false));
  EXPECT_EQ(asked->PROPERTIES(), held);
  ASSERT_EQ(never->PROPERTIES()->count(), 4);  // names match as lists match them: case and blanks aside
  EXPECT_EQ(never->PROPERTIES()->ITEM(2)->NAME(), "y z");
  EXPECT_EQ(never->PROPERTIES()->ITEM(4)->VALUE().toString(), "<&");
  EXPECT_EQ(never->PROPERTIES(), never->PROPERTIES());

  // A list that is held sees what a later parse adds; a list that was set replaces the parsed one.
  never->PARSE("<b w=5 x=6/>");
  auto list = never->PROPERTIES();
  // Four entries plus the new w are 5; x is already there and just takes the value 6.
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(list->PROPERTY("x").toString(), "6");
  auto fresh = parsed("<c p=1 q=2/>");
  // Setting no list also drops the packed attributes; otherwise p and q would come back in the
  // written text.
  fresh->setPROPERTIES(nullptr);
  EXPECT_EQ(fresh->XMLDATA(false, false, false), "<c />");
  EXPECT_EQ(fresh->PROPERTIES()->count(), 0);
  auto other = make<cls_Propertylist>();
  other->letPROPERTY("o", Variant(int32_t{1}));
  auto set = parsed("<c p=1/>");
  // The set list takes the place of p, and the later parse adds q to it. In the written text o is
  // a Long and stands bare, while the parsed q is a text and is quoted.
  set->setPROPERTIES(other);
  set->PARSE("<c q=2/>");
  EXPECT_EQ(set->XMLDATA(false, false, false), "<c o=1 q=\"2\" />");

  // Many attributes, some repeated: the same list as one built by name.
  std::string many = "<m";
  auto expected = make<cls_Propertylist>();
  for (int i = 0; i < 40; ++i) {
    // Names repeat after n24, so the values 25 to 39 replace those of n0 to n14 and 25 entries
    // remain, in the order of their first appearance.
    const std::string name = "n" + std::to_string(i % 25), value = std::to_string(i);
    many += " " + name + "=\"" + value + "\"";
    expected->letPROPERTY(name, Variant(value));
  }
  auto manyTag = parsed(many + "/>");
  ASSERT_EQ(manyTag->PROPERTIES()->count(), expected->count());
  for (int32_t i = 1; i <= expected->count(); ++i) {
    EXPECT_EQ(manyTag->PROPERTIES()->ITEM(i)->NAME(), expected->ITEM(i)->NAME());
    EXPECT_EQ(manyTag->PROPERTIES()->ITEM(i)->VALUE().toString(), expected->ITEM(i)->VALUE().toString());
  }
  // Lookups, copies, drawings, records and packages of a tag whose list was never asked for.
  auto root = parsed("<r><i id=\" B \" n=1/></r>");
  // The search compares without case and outer blanks, so ID and b find id and " B ". The drawing
  // below shows the value itself with its blanks.
  EXPECT_EQ(root->TAGS()->FIND(Variant(""), "ID", Variant("b")), 1);
  auto copy = make<cls_XMLTag>();
  copy->DATA()->COPY(root);
  EXPECT_EQ(copy->XMLDATA(), root->XMLDATA());
  auto tree = make<cls_XmlTestTree>();
  root->TREE(tree);
  ASSERT_EQ(tree->nodes.size(), 4u);
  EXPECT_EQ(tree->nodes[2].text, "id =  B ");
  std::string package = root->DATA()->PACKAGE();
  auto unpacked = make<cls_XMLTag>();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(unpacked->TAGS()->at(1)->PROPERTIES()->PROPERTY("n").toString(), "1");
}

TEST(XMLTagParse, DeepNestingEndsWithTheDepthError) {
  // None of these elements is closed, yet the writer closes each one: four characters to open and
  // four to close per level. The deepest allowed level is reached without an error.
  const std::string deepest = repeat("<a>", cls_XMLTag::kMaxDepth);
  int32_t result = -1;
  auto ok = parsed(deepest, &result);
  EXPECT_EQ(result, 0);  // the text ended inside the content
  EXPECT_EQ(ok->XMLDATA(false, false, false).size(), 8u * cls_XMLTag::kMaxDepth);  // "<a >" + "</a>"
  expectError([&] { parsed(repeat("<a>", cls_XMLTag::kMaxDepth + 1)); }, "XML.PARSE",
              "Can't parse XML file. Nesting too deep");
  // No element below the deepest level, empty ones included; what was read can be written.
  auto partial = make<cls_XMLTag>();
  expectError([&] { partial->PARSE(repeat("<a>", cls_XMLTag::kMaxDepth) + "<b/>"); }, "XML.PARSE",
              "Can't parse XML file. Nesting too deep");
  // The depth error must leave a tree no deeper than the writer's own limit, or XMLDATA would
  // raise in turn.
  EXPECT_NO_THROW(partial->XMLDATA());
  expectError([&] { parsed(repeat("<a>", 100000) + repeat("</a>", 100000)); }, "XML.PARSE",
              "Can't parse XML file. Nesting too deep");
  // The tree that was read so far is released without recursion.
}

TEST(XMLTagParse, HundredThousandSiblingsAndTopLevelTags) {
  auto root = parsed("<r>" + repeat("<i/>", 100000) + "</r>");
  ASSERT_EQ(root->TAGCOUNT(), 100000);
  EXPECT_EQ(root->TAGS()->at(100000)->PARENT(), root);
  const std::string text = root->XMLDATA(false, false, false);
  EXPECT_EQ(text, "<r >" + repeat("<i />", 100000) + "</r>");
  // The written form has blanks the input lacked; parsing and writing it again must give the same
  // text.
  EXPECT_EQ(parsed(text)->XMLDATA(false, false, false), text);

  auto first = parsed(repeat("<a/>", 100000));
  int32_t chain = 0;
  for (auto t = first; t; t = t->NEXTTAG()) ++chain;
  EXPECT_EQ(chain, 100000);
  EXPECT_EQ(first->XMLDATA(false, true, true).size(), 100000u * 7);  // "<a />\r\n" each
  EXPECT_EQ(first->SKIPCOMMENTS(), first);
  // CONNECT, the copy and the release each have to deal with a chain of 100000 tags; one nested
  // call per tag could exhaust the stack.
  first->CONNECT();
  auto copy = make<cls_XMLTag>();
  copy->DATA()->COPY(first);
  EXPECT_EQ(copy->XMLDATA(false), first->XMLDATA(false));
  first.reset();  // a long chain goes without recursion
  copy.reset();
}

TEST(XMLTagWrite, LayoutOfAThreeLevelTree) {
  auto a = parsed("<a><b>text<c x=\"1\"/></b></a>");
  // The opening tag keeps a blank before its bracket even without attributes. Each level indents
  // by four blanks, and text stands on a line of its own one level deeper than its tag.
  const std::string expected = kHeader + "\r\n<a >\r\n    <b >\r\n        text\r\n        <c x=\"1\" />\r\n"
                                         "    </b>\r\n</a>\r\n";
  EXPECT_EQ(a->XMLDATA(), expected);
  EXPECT_EQ(a->XMLDATA(false, false, false), "<a ><b >text<c x=\"1\" /></b></a>");
  // The three arguments switch the header, the line breaks and the indentation, independently of
  // each other: here the blanks stay although the breaks are off.
  EXPECT_EQ(a->XMLDATA(true, false, true), kHeader + "<a >    <b >        text        <c x=\"1\" />    </b></a>");
  auto b = a->TAGS()->at(1);
  auto c = b->TAGS()->at(1);
  EXPECT_EQ(c->PARENT(), b);
  EXPECT_EQ(b->PARENT(), a);
  // The root counts as level 1, and PATH puts a backslash after each name, the last one included.
  EXPECT_EQ(c->LEVEL(), 3);
  EXPECT_EQ(c->PATH(), "a\\b\\c\\");
  // A child written on its own: its level, no header.
  EXPECT_EQ(b->XMLDATA(), "    <b >\r\n        text\r\n        <c x=\"1\" />\r\n    </b>\r\n");
  // A declaration writes nothing, its next tag carries the header.
  auto decl = parsed(kHeader + "\r\n<r/>");
  EXPECT_EQ(decl->XMLDATA(), "");
  EXPECT_EQ(decl->NEXTTAG()->XMLDATA(), kHeader + "\r\n<r />\r\n");
  // Any other kind ends after its attributes, and the next tag follows.
  auto odd = make<cls_XMLTag>();
  odd->letNAME("o");
  odd->letSORT(7);
  odd->setNEXTTAG(parsed("<n/>"));
  EXPECT_EQ(odd->XMLDATA(false, false, false), "<o <n />");
}

TEST(XMLTagWrite, AttributeFormsByType) {
  // German has a decimal comma, so 1.5 and 0.25 show that the writer does not follow the locale.
  // The setting belongs to the process and is taken back right after writing, before the results
  // are compared, so that later tests do not run under it.
  setenv("ZRV_LOCALE", "de-DE", 1);
  locale::reload();
  auto tag = make<cls_XMLTag>();
  tag->letNAME("t");
  tag->letSORT(ID_Tag_Closed);
  auto& p = *tag->PROPERTIES();
  p.letPROPERTY("s", Variant("text"));
  p.letPROPERTY("l", Variant(int32_t{-5}));
  p.letPROPERTY("i", Variant(int16_t{3}));
  p.letPROPERTY("d", Variant(1.5));
  p.letPROPERTY("f", Variant(0.25f));
  p.letPROPERTY("b", Variant(true));
  p.letPROPERTY("n", Variant(false));
  p.letPROPERTY("dt", Variant(*datetime::fromParts({2004, 5, 1, 13, 14, 15, 0})));
  p.letPROPERTY("e", Variant());
  const std::string text = tag->XMLDATA(false, false, false);
  unsetenv("ZRV_LOCALE");
  locale::reload();
  // Texts, dates and Empty are quoted; numbers and Booleans stand bare. Parsing does not use that
  // difference, so each value comes back as text.
  EXPECT_EQ(text, "<t s=\"text\" l=-5 i=3 d=1.5 f=0.25 b=True n=False dt=\"2004-05-01 13:14:15\" e=\"\" />");
  // Read back, every value is a text.
  auto back = parsed(text);
  EXPECT_EQ(attr(back, "d"), "1.5");
  EXPECT_EQ(attr(back, "b"), "True");
  EXPECT_EQ(attr(back, "dt"), "2004-05-01 13:14:15");
  // A value without text form raises the conversion error.
  p.letPROPERTY("o", Variant(ObjectRef(make<cls_XMLTag>())));
  EXPECT_THROW(tag->XMLDATA(), Error);
}

TEST(XMLTagWrite, NamesAndValuesWithMarkupComeBackUnchanged) {
  auto tag = make<cls_XMLTag>();
  tag->letNAME("r&d<1>");
  // One word comes back as it is; the scanner would drop blanks inside element text, while the
  // attribute values below keep theirs.
  tag->letVALUE("content");
  const char* values[] = {"say \"hi\"", "<b>bold</b>", "a & b", "&amp; stays", "&quot;", "it's",
                          "  padded  ", "line\r\nbreak", "/>", "?>", "x=y", ""};
  int k = 0;
  for (const char* v : values) tag->PROPERTIES()->letPROPERTY("v" + std::to_string(k++), Variant(v));
  tag->PROPERTIES()->letPROPERTY("q\"&<>", Variant("name"));
  auto child = tag->TAGS()->CREATE(tag, "kid\"", ID_Tag_Closed);
  child->PROPERTIES()->letPROPERTY("w", Variant("<&>"));
  const std::string first = tag->XMLDATA();
  // The text begins with the header, so PARSE fills this tag with the declaration and the root is
  // its next tag.
  auto decl = parsed(first);
  auto back = decl->NEXTTAG();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->NAME(), "r&d<1>");
  k = 0;
  for (const char* v : values) EXPECT_EQ(attr(back, "v" + std::to_string(k++)), v);
  // Twelve values and the one with markup in its name make 13; a value broken at a quote or
  // bracket would upset the count.
  ASSERT_EQ(back->PROPERTIES()->count(), static_cast<int32_t>(std::size(values)) + 1);
  EXPECT_EQ(back->PROPERTIES()->ITEM(back->PROPERTIES()->count())->NAME(), "q\"&<>");
  EXPECT_EQ(back->TAGS()->at(1)->NAME(), "kid\"");
  EXPECT_EQ(attr(back->TAGS()->at(1), "w"), "<&>");
  // Writing the parsed tree again must give the same text, which also covers the order of the
  // attributes and their coded characters.
  EXPECT_EQ(back->XMLDATA(), first);
  // Element text is written as it is and read without decoding.
  tag->letVALUE("a&amp;b");
  // The caller has to put element text into its coded form: unlike attribute values, its entities
  // pass through writing and reading untouched.
  EXPECT_EQ(parsed(tag->XMLDATA())->NEXTTAG()->VALUE(), "a&amp;b");
}

TEST(XMLTagDocuments, UpdateTagListingAndPackageIndex) {
  auto update = parsed(kHeader +
                       "\r\n<updatetag name=\"ZRV_Core\" version=\"3.1.0\" size=1024 required=True "
                       "date=\"2004-05-01 12:00:00\" />\r\n")
                    ->SKIPCOMMENTS();
  EXPECT_EQ(update->NAME(), "updatetag");
  EXPECT_EQ(update->SORT(), ID_Tag_Closed);
  EXPECT_EQ(attr(update, "size"), "1024");
  EXPECT_EQ(attr(update, "required"), "True");
  EXPECT_EQ(attr(update, "date"), "2004-05-01 12:00:00");

  auto listing = parsed(kHeader + "\r\n<directory path=\"C:\\zrv\\\" >\r\n    <updatetag name=\"a.dll\" />\r\n"
                                  "    <updatetag name=\"b.dll\" />\r\n</directory>\r\n")
                     ->SKIPCOMMENTS();
  EXPECT_EQ(attr(listing, "path"), "C:\\zrv\\");
  ASSERT_EQ(listing->TAGCOUNT(), 2);
  // Lookup by attribute ignores case and outer blanks, so " B.DLL " finds b.dll. ITEM gives the
  // tag and FIND its number, counted from 1.
  EXPECT_EQ(listing->TAGS()->ITEM(Variant("updatetag"), "name", Variant(" B.DLL "))->PATH(),
            "directory\\updatetag\\");
  EXPECT_EQ(listing->TAGS()->FIND(Variant("updatetag"), "name", Variant("b.dll")), 2);

  // Double quotes, single quotes and bare values stand side by side, and each one arrives as plain
  // text with its entities decoded.
  auto index = parsed("<?xml version=\"1.0\"?>\n<index>\n <package id=\"zrv.core\" title=\"Core &amp; Tools\" "
                      "version=\"3.1\"/>\n <package id='zrv.dlg' title=Dialogs version=2.0 />\n</index>")
                   ->SKIPCOMMENTS();
  EXPECT_EQ(index->NAME(), "index");
  ASSERT_EQ(index->TAGCOUNT(), 2);
  EXPECT_EQ(attr(index->TAGS()->at(1), "title"), "Core & Tools");
  EXPECT_EQ(attr(index->TAGS()->at(2), "id"), "zrv.dlg");
  EXPECT_EQ(attr(index->TAGS()->at(2), "version"), "2.0");
}

TEST(XMLTagLinks, ParentIsAWeakLinkAndConnectRelinks) {
  auto a = parsed("<a><b><c/></b></a>");
  auto b = a->TAGS()->at(1);
  auto c = b->TAGS()->at(1);
  // The link upwards does not keep the old root alive, so b turns into a root of level 1. Its
  // child c still finds b, because the test holds a reference to b.
  a.reset();
  EXPECT_EQ(b->PARENT(), nullptr);  // the parent is gone
  EXPECT_EQ(c->PARENT(), b);
  EXPECT_EQ(b->LEVEL(), 1);

  auto other = make<cls_XMLTag>();
  other->letNAME("o");
  auto next = make<cls_XMLTag>();
  // The links start out wrong: next gets a parent although it will only follow b in the chain, and
  // c loses its own. CONNECT has to clear the first and restore the second, besides setting the
  // parent it was given.
  next->setPARENT(c);
  b->setNEXTTAG(next);
  c->setPARENT(nullptr);
  b->CONNECT(other);
  EXPECT_EQ(b->PARENT(), other);
  EXPECT_EQ(c->PARENT(), b);
  EXPECT_EQ(next->PARENT(), nullptr);
  EXPECT_EQ(c->PATH(), "o\\b\\c\\");
}

TEST(XMLTagLinks, CyclesRaiseInsteadOfHanging) {
  auto a = make<cls_XMLTag>(), b = make<cls_XMLTag>();
  a->setNEXTTAG(b);
  // The chain is checked when a link is set, and a refused link changes nothing. Parent links can
  // be set in a circle; there the error comes from the walks, LEVEL and PATH.
  expectError([&] { b->setNEXTTAG(a); }, "XML.NEXTTAG", "A tag can't follow itself in the chain of next tags.");
  expectError([&] { a->setNEXTTAG(a); }, "XML.NEXTTAG", "A tag can't follow itself in the chain of next tags.");
  EXPECT_EQ(a->NEXTTAG(), b);

  auto p = make<cls_XMLTag>(), q = make<cls_XMLTag>();
  p->setPARENT(q);
  q->setPARENT(p);
  expectError([&] { p->LEVEL(); }, "XML.PARENT", "The parent links of the XML tags form a cycle.");
  EXPECT_THROW(q->PATH(), Error);

  // A tag stored in its own child list: walks stop at the depth limit.
  auto loop = parsed("<l/>");
  // Parsed as an empty element, the tag is made a normal one before it gets a child. Being its own
  // child, it gives the walks no end but the depth limit.
  loop->letSORT(ID_Tag_Normal);
  loop->TAGS()->DATABASE()->IMPORT(loop);
  EXPECT_THROW(loop->XMLDATA(), Error);
  EXPECT_THROW(loop->CONNECT(), Error);
  auto copy = make<cls_XMLTag>();
  EXPECT_THROW(copy->DATA()->COPY(loop), Error);
  // Emptying the list breaks the ring of ownership: the list holds the tag and the tag holds the
  // list, so neither would be released.
  loop->TAGS()->CLEAR();
}

TEST(XMLTagLinks, DeepTreesBuiltByCodeAreReleasedWithoutRecursion) {
  auto root = make<cls_XMLTag>();
  root->letNAME("d");
  // The reference moves down one child at a time and holds the deepest tag at the end; the tags
  // between are held by their parents' lists.
  auto cur = root;
  for (int i = 0; i < 100000; ++i) {
    auto child = cur->TAGS()->CREATE(cur, "d");
    child->setPARENT(cur);
    cur = child;
  }
  EXPECT_EQ(cur->LEVEL(), 100001);
  // Building by code has no depth limit, unlike PARSE. LEVEL still counts 100001, while XMLDATA
  // raises past its 1000 levels.
  expectError([&] { root->XMLDATA(); }, "XML.DEPTH", "The XML tree is nested more than 1000 levels deep.");
  root.reset();
  EXPECT_EQ(cur->PARENT(), nullptr);  // held by nothing but the test, everything above is gone
}

TEST(XMLTagTree, DrawsTagsAttributesChildrenAndTheChain) {
  auto decl = parsed("<?xml version=\"1.0\"?>\r\n<a x=\"1\" y=\"two\"><b/><c><d/></c></a>");
  auto tree = make<cls_XmlTestTree>();
  decl->TREE(tree);
  struct Expected {
    int parent;
    const char* text;
    const char* image;
  };
  // Rows are in drawing order, and the parent column is the index of an earlier row. Attributes
  // come before children, and the next tag a is a root beside the declaration, not a node below
  // it.
  const Expected expected[] = {
      {-1, "xml", "tag.closed"}, {0, "version = 1.0", "property"}, {-1, "a", "tag.closed"},
      {2, "x = 1", "property"},  {2, "y = two", "property"},      {2, "b", "tag.closed"},
      {2, "c", "tag.closed"},    {6, "d", "tag.closed"},
  };
  ASSERT_EQ(tree->nodes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(tree->nodes[i].parent, expected[i].parent) << i;
    EXPECT_EQ(tree->nodes[i].text, expected[i].text) << i;
    EXPECT_EQ(tree->nodes[i].image, expected[i].image) << i;
    // An attribute shows one picture in both states; a tag changes from closed to open when
    // selected.
    EXPECT_EQ(tree->nodes[i].selected, expected[i].image == std::string("property") ? "property" : "tag.open");
  }
  // Below a given node; a tree that is no tree fails quietly.
  auto below = make<cls_XmlTestTree>();
  auto top = below->ADDNODE(nullptr, "", "top", "", "");
  // TREE on the list draws the children without their parent a: b, c and d below the top node make
  // 4.
  decl->NEXTTAG()->TAGS()->TREE(below, top);
  ASSERT_EQ(below->nodes.size(), 4u);
  EXPECT_EQ(below->nodes[1].parent, 0);
  EXPECT_NO_THROW(decl->TREE(make<cls_XMLTag>()));
  EXPECT_NO_THROW(decl->TREE(nullptr));
}

TEST(XMLTagInspect, OpensTheInspectorFormModallyOnTheTag) {
  namespace User = zrv::test::DialogUser;
  User::reset();
  auto tag = parsed("<a><b/></a>");
  auto inner = tag->TAGS()->ITEM(1);
  EXPECT_NO_THROW(inner->INSPECT("Title"));
  ASSERT_EQ(User::shown().size(), 1u);
  ObjectRef inspector = User::shown().back().form;
  EXPECT_EQ(User::shown().back().name, "frm_DialogXMLInspector") << "shown modally";
  EXPECT_TRUE(same(dispatch::get(inspector, "XML").toObject(), inner)) << "the tag itself, not a copy";
  EXPECT_EQ(dispatch::get(inspector, "TITLE").toString(), "Title");
  EXPECT_NO_THROW(dispatch::invoke(tag, "INSPECT"));
  inspector = User::shown().back().form;
  EXPECT_TRUE(same(dispatch::get(inspector, "XML").toObject(), tag));
  EXPECT_EQ(dispatch::get(inspector, "TITLE").toString(), "");
  User::reset();
}

TEST(XMLTagData, CopyIsExactAndIndependent) {
  auto source = parsed(kHeader + "\r\n<a x=\"  blanks kept  \"><b>v</b><c/></a>");
  auto copy = make<cls_XMLTag>();
  copy->DATA()->COPY(source);
  EXPECT_EQ(copy->SORT(), ID_Tag_Comment);
  ASSERT_NE(copy->NEXTTAG(), nullptr);
  EXPECT_NE(copy->NEXTTAG(), source->NEXTTAG());
  EXPECT_EQ(copy->NEXTTAG()->XMLDATA(), source->NEXTTAG()->XMLDATA());
  EXPECT_EQ(attr(copy->NEXTTAG(), "x"), "  blanks kept  ");
  EXPECT_EQ(copy->NEXTTAG()->TAGS()->at(1)->PARENT(), copy->NEXTTAG());
  // The change goes to the source's child; a copy that shared its child list would show it.
  source->NEXTTAG()->TAGS()->at(1)->letVALUE("changed");
  EXPECT_EQ(copy->NEXTTAG()->TAGS()->at(1)->VALUE(), "v");
  // From its own child: the copy is made before anything is replaced.
  auto root = source->NEXTTAG();
  // The source belongs to the target's own child list, which the copy replaces. Filling the target
  // step by step could release the child while it is still being read.
  root->DATA()->COPY(root->TAGS()->at(1));
  EXPECT_EQ(root->NAME(), "b");
  EXPECT_EQ(root->VALUE(), "changed");
  EXPECT_EQ(root->TAGCOUNT(), 0);
  // The factory and SPAWN make tags.
  auto spawned = std::dynamic_pointer_cast<cls_XMLTag>(objectOf(copy->DATA()->SPAWN()));
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(copy->DATA()->ACTIVEX(), "ZRV_Stavik.cls_XMLTag");
}

class XMLTagFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "xmltag-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of a non-const
    // string. It works on a host path; name() converts to the Windows form that SAVE and LOAD are
    // given.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string name(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }

  // A document with a declaration, typed attributes, text, children and grandchildren.
  static Ref<cls_XMLTag> sample() {
    auto decl = parsed(kHeader + "\r\n<r a=\"x\"><k n=\"1\">one</k><k n=\"2\"><g/></k></r>");
    auto root = decl->NEXTTAG();
    // Parsed attributes are texts, so a Long and a Boolean have to be set by code. expectSame
    // checks that both come back from the record with their types.
    root->PROPERTIES()->letPROPERTY("count", Variant(int32_t{2}));
    root->PROPERTIES()->letPROPERTY("ok", Variant(true));
    return decl;
  }
  static void expectSame(const Ref<cls_XMLTag>& a, const Ref<cls_XMLTag>& b) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->SORT(), b->SORT());
    EXPECT_EQ(a->NAME(), b->NAME());
    ASSERT_NE(b->NEXTTAG(), nullptr);
    EXPECT_EQ(a->NEXTTAG()->XMLDATA(), b->NEXTTAG()->XMLDATA());
    EXPECT_EQ(b->NEXTTAG()->PROPERTIES()->PROPERTY("count").type(), VarType::Long);
    EXPECT_EQ(b->NEXTTAG()->PROPERTIES()->PROPERTY("ok").type(), VarType::Boolean);
    auto g = b->NEXTTAG()->TAGS()->at(2)->TAGS()->at(1);
    ASSERT_NE(g, nullptr);
    // The path is built through the parent links, so it comes out right only if loading restored
    // them down to the grandchild.
    EXPECT_EQ(g->PATH(), "r\\k\\g\\");
  }

  std::string dir_;
};

TEST_F(XMLTagFiles, StoredRecordRoundTrip) {
  auto original = sample();
  ASSERT_TRUE(original->DATA()->SAVE(name("tag.dat"), "", true));
  auto back = make<cls_XMLTag>();
  ASSERT_TRUE(back->DATA()->LOAD(name("tag.dat"), "", true));
  expectSame(original, back);
  // With a password, too.
  ASSERT_TRUE(original->DATA()->SAVE(name("coded.dat"), "secret", true));
  auto coded = make<cls_XMLTag>();
  ASSERT_TRUE(coded->DATA()->LOAD(name("coded.dat"), "secret", true));
  expectSame(original, coded);
}

TEST_F(XMLTagFiles, StoredRecordOfALongChain) {
  // Empty elements chain at the top level, and the root with content ends the chain, so 5001 tags
  // are stored one behind the other.
  auto first = parsed(repeat("<a x=\"1\"/>", 5000) + "<r><c/></r>");
  ASSERT_TRUE(first->DATA()->SAVE(name("chain.dat"), "", true));
  auto back = make<cls_XMLTag>();
  ASSERT_TRUE(back->DATA()->LOAD(name("chain.dat"), "", true));
  EXPECT_EQ(back->XMLDATA(), first->XMLDATA());
}

TEST(XMLTagPackage, RoundTripAndLayout) {
  auto decl = parsed(kHeader + "\r\n<r a=\"x\"><k n=\"1\">one</k><k n=\"2\"><g/></k></r>");
  std::string package = decl->DATA()->PACKAGE();
  auto back = make<cls_XMLTag>();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->SORT(), ID_Tag_Comment);
  EXPECT_EQ(attr(back, "encoding"), "ISO-8859-1");
  ASSERT_NE(back->NEXTTAG(), nullptr);
  EXPECT_EQ(back->NEXTTAG()->XMLDATA(), decl->NEXTTAG()->XMLDATA());
  EXPECT_EQ(back->NEXTTAG()->TAGS()->at(2)->TAGS()->at(1)->PARENT(), back->NEXTTAG()->TAGS()->at(2));
  // Unpacking turns the lists' identifiers into texts; from then on the package is stable.
  const std::string again = back->DATA()->PACKAGE();
  auto third = make<cls_XMLTag>();
  std::string copy = again;
  third->DATA()->letPACKAGE(copy);
  EXPECT_EQ(third->DATA()->PACKAGE(), again);
  // Five values without a next tag, six with one; the kind as a Long.
  auto leaf = decl->NEXTTAG()->TAGS()->at(1);
  const std::string own = leaf->DATA()->PACKAGE();
  // The 16 characters are the value one, the kind 0 under the type number 3 of a Long, the name k
  // and the start of the next text item. The type number comes first in each item, and a backspace
  // ends each piece.
  EXPECT_EQ(own.substr(0, 16), std::string("8\bone\b3\b0\b8\bk\b8\b"));
  // Through late binding, as other classes reach it.
  EXPECT_EQ(dispatch::get(leaf, "DATA").toObject(), ObjectRef(leaf->DATA()));
}

TEST(XMLTagPackage, ChildrenNestInsideThePackageFormatsLimit) {
  auto deep = parsed(repeat("<a>", 32));
  std::string package = deep->DATA()->PACKAGE();
  auto back = make<cls_XMLTag>();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->XMLDATA(false, false, false), deep->XMLDATA(false, false, false));
  // Deeper trees are refused by the package format's own error; records have no such limit.
  try {
    // 32 levels pass and 40 do not. Both are far below the parser's limit, so the error comes from
    // packing and names PACK as its source.
    parsed(repeat("<a>", 40))->DATA()->PACKAGE();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "PACK");
    EXPECT_EQ(e.description(), "Nesting too deep");
  }
}

TEST(XMLTagLateBinding, MembersByName) {
  auto tag = make<cls_XMLTag>();
  EXPECT_EQ(dispatch::invoke(tag, "PARSE", "<a><b/></a>").toLong(), 12);
  Variant args[] = {Variant(false), Variant(false), Variant(false)};
  EXPECT_EQ(dispatch::get(tag, "XMLDATA", args).toString(), "<a ><b /></a>");
  EXPECT_EQ(dispatch::invoke(tag, "TAGCOUNT").toLong(), 1);
  EXPECT_EQ(dispatch::invoke(tag, "LEVEL").toLong(), 1);
  auto created = ClassRegistry::instance().create("ZRV_Stavik.cls_XMLTag");
  ASSERT_NE(std::dynamic_pointer_cast<cls_XMLTag>(created), nullptr);
}

// An XML document in the platform's tree view on a form: TREE draws through the tree's own node
// surface, and a control that only offers Nodes is filled late-bound with Nodes.Add(relative, 4,
// ...); both give the same tree.
TEST(XMLTagTree, FillsTheTreeViewDirectlyAndLateBound) {
  forms::resetFormsForTests();
  auto form = make<forms::Form>(std::string_view(R"(ZRVFORM 1
Begin Form frmXml
  Caption = "XML"
  Width = 7200
  Height = 4200
  Begin MSComctlLib.TreeView tvwDirect
    Left = 120
    Top = 120
    Width = 3360
    Height = 3480
  End
  Begin MSComctlLib.TreeView tvwLate
    Left = 3600
    Top = 120
    Width = 3360
    Height = 3480
  End
End
)"));
  form->show();
  auto& direct = form->control<forms::TreeView>("tvwDirect");
  auto& late = form->control<forms::TreeView>("tvwLate");
  auto decl = parsed("<?xml version=\"1.0\"?>\r\n<a x=\"1\" y=\"two\"><b/><c><d>text</d></c></a>");
  decl->TREE(direct.self());
  auto proxy = make<cls_XmlTreeProxy>();
  proxy->target = late.self();
  decl->TREE(proxy);
  // Each node as "parent text > text [image/selected image]", in the order added.
  auto shape = [](forms::TreeView& t) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= t.count(); ++i) {
      Ref<forms::Node> n = t.NodesObject()->Item(Variant(i));
      forms::Node* p = n->parentNode();
      out.push_back((p != nullptr ? p->Text() : std::string("-")) + " > " + n->Text() + " [" + n->Image().toString() +
                    "/" + n->SelectedImage().toString() + "]");
    }
    return out;
  };
  // The content "text" of d does not appear: TREE draws tag names and attributes.
  const std::vector<std::string> expected{
      "- > xml [tag.closed/tag.open]",  "xml > version = 1.0 [property/property]",
      "- > a [tag.closed/tag.open]",    "a > x = 1 [property/property]",
      "a > y = two [property/property]", "a > b [tag.closed/tag.open]",
      "a > c [tag.closed/tag.open]",    "c > d [tag.closed/tag.open]",
  };
  EXPECT_EQ(shape(direct), expected);
  EXPECT_EQ(shape(late), expected);
  // Collapsed branches would be missing from the picture taken below.
  for (forms::TreeView* t : {&direct, &late})
    for (int32_t i = 1; i <= t->count(); ++i) t->NodesObject()->Item(Variant(i))->setExpanded(true);
  const std::filesystem::path folder =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const char* display = std::getenv("ZRV_DISPLAY");
  // The sdl display gets a file name of its own, so its picture and that of another display do not
  // overwrite each other.
  const std::string suffix = display != nullptr && std::string(display) == "sdl" ? "-sdl" : "";
  const std::string png = (folder / ("xml-tree" + suffix + ".png")).string();
  // Handles waiting events before the picture is taken. It stops as soon as yield reports false
  // and after ten rounds at most, so a form that keeps producing events cannot hold up the test.
  for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
  }
  EXPECT_TRUE(forms::TestDriver::snapshot("frmXml", png));
  form.reset();
  forms::resetFormsForTests();
}

}  // namespace
}  // namespace zrv::stavik
