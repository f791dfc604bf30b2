// Tables, cells and ranges: border selectors with mixed values, text forms under a fixed locale,
// sizes and the clamped current cell, ranges, copies, the stored record (column by column) and
// package round trips, and that a cell does not keep its table alive.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/collections/cls_Table.h"
#include "classlib/collections/cls_TableCell.h"
#include "classlib/collections/cls_TableRange.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/int_Database.h"
#include "classlib/data/mdl_package.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/TempFile.h"
#include "tests/support/Helpers.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

using test::LocaleScope;
using test::MemoryStream;
using test::dateOf;
using test::errorOf;

// Separates a feature that reports itself as not available, for which the tests skip, from other
// errors, which they rethrow. It depends on the wording of the description, so changing that text
// turns skips into failures.
bool notAvailable(const Error& e) { return e.description().find("not available") != std::string::npos; }

// A cell with every field and every side set to something other than its default.
void fillCell(cls_TableCell& c, int seed) {
  c.letNAME("cell" + std::to_string(seed));
  c.SORT = ID_TableCell_Data;
  c.CONTENT = Variant(seed * 1.5);
  c.FORMATTING = "0.0";
  c.HIDDEN = true;
  c.ROWSPAN = seed + 1;
  c.COLSPAN = seed + 2;
  c.LOCKED = true;
  c.ALGIN = ID_TableCellAlign_Justify;
  c.VALIGN = ID_TableCellVAlign_Bottom;
  c.ROTATION = 90;
  c.MULTILINE = true;
  c.FITTOCELL = true;
  c.FONTNAME = "Arial";
  c.FONTBOLD = c.FONTITALIC = c.FONTUNDERLINE = c.FONTSTRIKE = true;
  c.FONTSIZE = 10.5;
  c.FONTCOLOR = 0x0000FF;
  c.BACKCOLOR = 0x00FF00;
  c.GHOSTED = true;
  for (int32_t side = 1; side <= 4; ++side) {
    // Each side gets its own values, so an accessor or a stored array that mixes up sides shows in
    // the comparison. With seed 3, side 2 has a border, size 5, colour 200 and style 6, while side
    // 1 has no border, size 4, colour 100 and style 5.
    c.letBORDER(side, side % 2 == 0);
    c.letBORDERSIZE(side, side + seed);
    c.letBORDERCOLOR(side, side * 100);
    c.letBORDERSTYLE(side, side + 4);
  }
}

// Compares what a cell carries by itself. TABLE is left out on purpose of use: copied and unpacked
// cells belong to another table than their source. The casts serve to call the accessors, and
// nothing is assigned through them.
void expectSameCell(const cls_TableCell& a_, const cls_TableCell& b_) {
  auto& a = const_cast<cls_TableCell&>(a_);
  auto& b = const_cast<cls_TableCell&>(b_);
  EXPECT_EQ(a.NAME(), b.NAME());
  EXPECT_EQ(a.SORT, b.SORT);
  EXPECT_TRUE(a.CONTENT.sameAs(b.CONTENT)) << a.CONTENT.toString() << " / " << b.CONTENT.toString();
  EXPECT_EQ(a.FORMATTING, b.FORMATTING);
  EXPECT_EQ(a.HIDDEN, b.HIDDEN);
  EXPECT_EQ(a.ROWSPAN, b.ROWSPAN);
  EXPECT_EQ(a.COLSPAN, b.COLSPAN);
  EXPECT_EQ(a.LOCKED, b.LOCKED);
  EXPECT_EQ(a.ALGIN, b.ALGIN);
  EXPECT_EQ(a.VALIGN, b.VALIGN);
  EXPECT_EQ(a.ROTATION, b.ROTATION);
  EXPECT_EQ(a.MULTILINE, b.MULTILINE);
  EXPECT_EQ(a.FITTOCELL, b.FITTOCELL);
  EXPECT_EQ(a.FONTNAME, b.FONTNAME);
  EXPECT_EQ(a.FONTBOLD, b.FONTBOLD);
  EXPECT_EQ(a.FONTITALIC, b.FONTITALIC);
  EXPECT_EQ(a.FONTUNDERLINE, b.FONTUNDERLINE);
  EXPECT_EQ(a.FONTSTRIKE, b.FONTSTRIKE);
  EXPECT_EQ(a.FONTSIZE, b.FONTSIZE);
  EXPECT_EQ(a.FONTCOLOR, b.FONTCOLOR);
  EXPECT_EQ(a.BACKCOLOR, b.BACKCOLOR);
  EXPECT_EQ(a.GHOSTED, b.GHOSTED);
  for (int32_t side = 1; side <= 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(a.BORDER(side), b.BORDER(side));
    EXPECT_EQ(a.BORDERSIZE(side), b.BORDERSIZE(side));
    EXPECT_EQ(a.BORDERCOLOR(side), b.BORDERCOLOR(side));
    EXPECT_EQ(a.BORDERSTYLE(side), b.BORDERSTYLE(side));
  }
}

// A 2-column, 3-row table; cells (c, r) filled with seed 10c + r, except (2, 3), never reached.
Ref<cls_Table> sampleTable() {
  auto t = make<cls_Table>();
  // The identifier is set because the ways of transfer differ: COPY takes it over, while a package
  // leaves the receiver's own in place.
  t->DATA()->letID(Variant("T1"));
  t->RESIZE(2, 3);
  // CELL makes a cell on first access, so the loop has to pass over (2, 3) without asking for it.
  // The package tests depend on existing(2, 3) still being null afterwards.
  for (int32_t c = 1; c <= 2; ++c)
    for (int32_t r = 1; r <= 3; ++r)
      if (c != 2 || r != 3) fillCell(*t->CELL(c, r), 10 * c + r);
  return t;
}

// Comparing changes both tables, because CELL creates the cells that were never reached. Whatever
// depends on a position being empty, such as taking a package or calling existing, has to come
// before this call. A failed ASSERT leaves this helper but not the test that called it.
void expectSameTable(const Ref<cls_Table>& a, const Ref<cls_Table>& b) {
  ASSERT_EQ(a->COLS(), b->COLS());
  ASSERT_EQ(a->ROWS(), b->ROWS());
  for (int32_t c = 1; c <= a->COLS(); ++c)
    for (int32_t r = 1; r <= a->ROWS(); ++r) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      expectSameCell(*a->CELL(c, r), *b->CELL(c, r));
    }
}

// ---- cells -------------------------------------------------------------------------------------

TEST(TableCell, StartsWithItsDefaults) {
  auto c = make<cls_TableCell>();
  EXPECT_EQ(c->TABLE(), nullptr);
  EXPECT_TRUE(c->CONTENT.isEmpty());
  EXPECT_EQ(c->FONTCOLOR, -1);
  EXPECT_EQ(c->BACKCOLOR, -1);
  EXPECT_EQ(c->DATA()->ACTIVEX(), "ZRV_Stavik.cls_TableCell");
  EXPECT_EQ(c->TEXT(), "");
}

TEST(TableCell, BorderSelectorsAndMixedValues) {
  auto c = make<cls_TableCell>();
  // The range runs past the valid selectors at both ends, so numbers that select no side are shown
  // to read False instead of raising an error.
  for (int32_t where = -1; where <= 9; ++where) EXPECT_FALSE(c->BORDER(where)) << where;

  // Two of the four sides are set. A selector that covers several sides reads True when all of
  // them are set, so LR gives True, while LT covers one set and one unset side and gives False.
  c->letBORDER(ID_TableCellBorder_LR, true);
  struct Case {
    int32_t where;
    bool expected;
  };
  for (const Case& k : {Case{ID_TableCellBorder_Left, true}, Case{ID_TableCellBorder_Right, true},
                        Case{ID_TableCellBorder_LR, true}, Case{ID_TableCellBorder_Top, false},
                        Case{ID_TableCellBorder_TB, false}, Case{ID_TableCellBorder_All, false},  // mixed
                        Case{ID_TableCellBorder_LT, false}, Case{ID_TableCellBorder_BR, false}, Case{9, false}})
    EXPECT_EQ(c->BORDER(k.where), k.expected) << k.where;

  c->letBORDERSIZE(ID_TableCellBorder_Left, 2);
  // Sides that disagree read as 1, which here is neither the 2 of the left side nor the 0 of top
  // and bottom. A caller cannot tell this 1 from a real common size of 1.
  EXPECT_EQ(c->BORDERSIZE(ID_TableCellBorder_All), 1);  // mixed
  EXPECT_EQ(c->BORDERSIZE(ID_TableCellBorder_TB), 0);
  c->letBORDERSIZE(ID_TableCellBorder_All, 2);
  EXPECT_EQ(c->BORDERSIZE(ID_TableCellBorder_All), 2);
  c->letBORDERSIZE(42, 7);  // selects no side: changes nothing, reads 0
  EXPECT_EQ(c->BORDERSIZE(ID_TableCellBorder_All), 2);
  EXPECT_EQ(c->BORDERSIZE(42), 0);

  c->letBORDERCOLOR(ID_TableCellBorder_Top, 255);
  // For colours the mixed answer is 0, not 1 as for sizes. LT is mixed as well, since the left
  // side does not have the 255 of the top.
  EXPECT_EQ(c->BORDERCOLOR(ID_TableCellBorder_All), 0);  // mixed
  EXPECT_EQ(c->BORDERCOLOR(ID_TableCellBorder_LT), 0);
  EXPECT_EQ(c->BORDERCOLOR(ID_TableCellBorder_Top), 255);
  c->letBORDERSTYLE(ID_TableCellBorder_BR, ID_TableCellBorder_Dashed);
  EXPECT_EQ(c->BORDERSTYLE(ID_TableCellBorder_BR), ID_TableCellBorder_Dashed);
  // Reading one side of the pair shows that the combined selector wrote to the side itself.
  EXPECT_EQ(c->BORDERSTYLE(ID_TableCellBorder_Bottom), ID_TableCellBorder_Dashed);
  EXPECT_EQ(c->BORDERSTYLE(ID_TableCellBorder_All), 0);

  // late bound: the selector is optional, and the letter takes it before the value
  std::vector<Variant> args{Variant(int32_t{ID_TableCellBorder_TB}), Variant(true)};
  // The arguments stand in the order selector, value. Left and right have been set since the start
  // of the test, so adding top and bottom completes the four sides for the last check.
  dispatch::call(c, "BORDER", CallKind::Let, args);
  std::vector<Variant> top{Variant(int32_t{ID_TableCellBorder_Top})};
  EXPECT_TRUE(dispatch::get(c, "BORDER", top).toBool());
  EXPECT_TRUE(dispatch::get(c, "BORDER").toBool());  // all four sides now set
}

TEST(TableCell, TextFormsUnderAFixedLocale) {
  struct Case {
    int32_t sort;
    Variant content;
    const char* formatting;
    const char* german;
    const char* english;
  };
  // Currency is scaled by 10000, so 12345000 is 1234.50. Without a format, Currency shows two
  // decimals and the separator follows the locale, while dates keep one pattern in both locales
  // and show the time even at midnight. For ww, 7 January 2024 is a Sunday and starts a new week
  // after the one holding 1 January, hence 2. Kinds other than Data give an empty text whatever
  // their content or format.
  const std::vector<Case> cases{
      {ID_TableCell_Data, Variant(Currency::fromScaled(12345000)), "", "1234,50", "1234.50"},
      {ID_TableCell_Data, Variant(Currency::fromScaled(-10000000)), "", "-1000,00", "-1000.00"},
      {ID_TableCell_Data, Variant(dateOf(2024, 3, 5, 14, 7, 9)), "", "05.03.2024 14:07:09", "05.03.2024 14:07:09"},
      {ID_TableCell_Data, Variant(dateOf(2024, 3, 5)), "", "05.03.2024 00:00:00", "05.03.2024 00:00:00"},
      {ID_TableCell_Data, Variant(3.14159), "#0.00", "3,14", "3.14"},
      {ID_TableCell_Data, Variant(3.14159), "", "3,14159", "3.14159"},
      {ID_TableCell_Data, Variant(dateOf(2024, 1, 7)), "ww", "2", "2"},  // weeks from Sunday, 1 January
      {ID_TableCell_Data, Variant("  text "), "", "  text ", "  text "},
      {ID_TableCell_Data, Variant(), "", "", ""},
      {ID_TableCell_Data, Variant(true), "", "True", "True"},
      {ID_TableCell_Term, Variant(1.5), "0.00", "", ""},
      {ID_TableCell_Image, Variant("x.bmp"), "", "", ""},
      {7, Variant(1.5), "", "", ""},
  };
  // One cell serves all cases, so each pass has to set SORT, CONTENT and FORMATTING together, or a
  // value of the previous case would leak in.
  auto c = make<cls_TableCell>();
  for (const char* tag : {"de-DE", "en-US"}) {
    // The scope object lives for one pass of the outer loop, so the German settings end before the
    // English ones begin.
    LocaleScope scope(tag);
    for (const Case& k : cases) {
      c->SORT = k.sort;
      c->CONTENT = k.content;
      c->FORMATTING = k.formatting;
      EXPECT_EQ(c->TEXT(), tag[0] == 'd' ? k.german : k.english) << tag << " " << k.content.toString();
    }
  }
  // Data has to be chosen again, because the loop ended with SORT 7, for which even 1.5 gave an
  // empty text.
  c->SORT = ID_TableCell_Data;
  c->FORMATTING.clear();
  // Null and Empty differ here: Empty content gave an empty text above, while Null raises an error
  // of its own, distinct from the type mismatch of an object that has no default member.
  c->CONTENT = Variant::null();
  EXPECT_EQ(errorOf([&] { c->TEXT(); }), err::InvalidNull);
  c->CONTENT = Variant(make<cls_TableRange>());  // an object without a default member
  EXPECT_EQ(errorOf([&] { c->TEXT(); }), err::TypeMismatch);
}

TEST(TableCell, RecordLayoutAndVersion) {
  auto c = make<cls_TableCell>();
  fillCell(*c, 1);
  // The stream keeps two views of what is written: items holds the values one after another, and
  // calls holds how many came with each call.
  auto s = std::make_shared<MemoryStream>();
  c->DATA()->STORE(s);
  // 23 single items, then one call with the four side arrays (bounds 0 to 4)
  ASSERT_EQ(s->calls.size(), 24u);
  // The four arrays arrive in one call, so the record has 24 calls but 27 items: 0 to 22 are the
  // single values and 23 to 26 the arrays.
  EXPECT_EQ(s->calls.back(), 4u);
  EXPECT_TRUE(s->items[0].sameAs(Variant("1.0")));
  EXPECT_TRUE(s->items[1].sameAs(Variant("cell1")));
  EXPECT_TRUE(s->items[3].sameAs(Variant(1.5)));
  EXPECT_TRUE(s->items[22].sameAs(Variant(true)));  // GHOSTED after BACKCOLOR
  EXPECT_TRUE(s->items[21].sameAs(Variant(int32_t{0x00FF00})));
  EXPECT_EQ(s->items[23].array().lbound(), 0);
  EXPECT_EQ(s->items[23].array().ubound(), 4);
  EXPECT_EQ(s->items[23].array().elementType(), VarType::Boolean);

  // Reading starts at pos, so the stream is set back to the version text before the record is
  // read.
  s->pos = 0;
  auto back = make<cls_TableCell>();
  back->DATA()->READ(s);
  expectSameCell(*c, *back);

  // another version text: nothing after it is read
  s->items[0] = Variant("1.1");
  s->pos = 0;
  auto other = make<cls_TableCell>();
  other->DATA()->READ(s);
  // One item consumed means that the version text was read and the rest left alone. No error is
  // raised, and the cell keeps its defaults, so a caller cannot expect an exception for a record
  // of another version.
  EXPECT_EQ(s->pos, 1u);
  EXPECT_EQ(other->NAME(), "");
  EXPECT_EQ(other->FONTCOLOR, -1);
}

TEST(TableCell, PackageAndCopyKeepEveryFieldAndSide) {
  auto c = make<cls_TableCell>();
  fillCell(*c, 3);
  std::string package;
  try {
    package = c->DATA()->PACKAGE();
  } catch (const Error& e) {
    if (notAvailable(e)) GTEST_SKIP() << e.description();
    throw;
  }
  auto back = make<cls_TableCell>();
  back->DATA()->letPACKAGE(package);
  expectSameCell(*c, *back);

  auto copy = make<cls_TableCell>();
  auto table = make<cls_Table>();
  // The copy gets a table while its source has none. If COPY also took over TABLE, the check below
  // would find null. The local variable is needed too, because a cell does not keep its table
  // alive.
  copy->setTABLE(table);
  copy->DATA()->COPY(c);
  expectSameCell(*c, *copy);
  EXPECT_EQ(copy->TABLE(), table);  // the copy keeps its own table
  EXPECT_EQ(errorOf([&] { copy->DATA()->COPY(make<cls_Table>()); }), err::TypeMismatch);
}

// ---- tables ------------------------------------------------------------------------------------

TEST(Table, ResizeKeepsCellsInsideAndReleasesOthers) {
  auto t = make<cls_Table>();
  EXPECT_EQ(t->COLS(), 0);
  EXPECT_EQ(t->ROWS(), 0);
  t->RESIZE(3, 2);
  EXPECT_EQ(t->COLS(), 3);
  EXPECT_EQ(t->ROWS(), 2);
  // Holding the old cell keeps its memory in use, so a new cell cannot land at the same address
  // and look identical in the later comparison.
  auto kept = t->CELL(2, 2);
  kept->CONTENT = Variant("v");
  t->RESIZE(4, 5);
  EXPECT_EQ(t->CELL(2, 2), kept);
  EXPECT_EQ(t->CELL(2, 2)->CONTENT.toString(), "v");
  // Position (2, 2) lies outside 1 x 1, so the table lets its cell go. Growing back does not
  // restore it: CELL then makes a new, empty one.
  t->RESIZE(1, 1);
  t->RESIZE(4, 5);
  EXPECT_NE(t->CELL(2, 2), kept);
  EXPECT_TRUE(t->CELL(2, 2)->CONTENT.isEmpty());

  // Each of the two letters changes one dimension and keeps the other: 4 x 5 becomes 2 x 5 and
  // then 2 x 1.
  t->letCOLS(2);
  EXPECT_EQ(t->COLS(), 2);
  EXPECT_EQ(t->ROWS(), 5);
  t->letROWS(1);
  EXPECT_EQ(t->ROWS(), 1);
  EXPECT_EQ(errorOf([&] { t->RESIZE(-1, 2); }), err::Subscript);
  EXPECT_EQ(errorOf([&] { t->letROWS(-3); }), err::Subscript);
}

TEST(Table, CurrentCellIsClampedOnEveryRead) {
  auto t = make<cls_Table>();
  EXPECT_EQ(t->CURCOL(), 0);  // no columns
  EXPECT_EQ(t->CURROW(), 0);
  // CELL without arguments means the current cell. In a table without columns and rows that is (0,
  // 0), which is no position, so it raises an error instead of returning null.
  EXPECT_EQ(errorOf([&] { t->CELL(); }), err::Subscript);
  t->RESIZE(3, 4);
  EXPECT_EQ(t->CURCOL(), 1);
  // Values out of range are accepted without an error, and the getter limits them to 1 up to the
  // number of columns: 9 reads as 3, and 0 as 1.
  t->letCURCOL(9);
  EXPECT_EQ(t->CURCOL(), 3);
  t->letCURCOL(0);
  EXPECT_EQ(t->CURCOL(), 1);
  t->letCURCOL(2);
  t->letCURROW(-5);
  EXPECT_EQ(t->CURROW(), 1);
  t->letCURROW(3);
  EXPECT_EQ(t->CELL(), t->CELL(2, 3));
  // An argument of -1 stands for the current column, which is 2 here.
  EXPECT_EQ(t->CELL(-1, 1), t->CELL(2, 1));
  // Column 2 and row 3 were set before, and in a table of 1 x 2 they read as 1 and 2 without being
  // set again.
  t->RESIZE(1, 2);  // a later resize is taken into account
  EXPECT_EQ(t->CURCOL(), 1);
  EXPECT_EQ(t->CURROW(), 2);

  // Explicit positions are not clamped like the current cell. In a table of 1 x 2, column 2 and
  // row 3 raise an error, and so do 0 and -2, although -1 is accepted.
  for (const auto& p : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 1}, {1, 3}, {1, 0}, {-2, 1}})
    EXPECT_EQ(errorOf([&] { t->CELL(p.first, p.second); }), err::Subscript) << p.first << "," << p.second;
}

TEST(Table, CellGetLetAndSet) {
  auto t = make<cls_Table>();
  t->RESIZE(2, 2);
  auto source = make<cls_TableCell>();
  fillCell(*source, 5);

  // The cell is fetched first so that the test can tell a copy into it from its replacement: after
  // the let it is still the same object, now with the source's values.
  auto target = t->CELL(1, 1);
  t->letCELL(1, 1, source);  // copies into the cell that is there
  EXPECT_EQ(t->CELL(1, 1), target);
  expectSameCell(*source, *target);
  EXPECT_EQ(source->TABLE(), nullptr);

  t->setCELL(2, 1, source);  // the object itself takes the position, its TABLE unchanged
  EXPECT_EQ(source->TABLE(), nullptr);
  // The order of these checks matters. Looking with existing neither creates a cell nor was
  // preceded by a CELL call that would have made this table the TABLE of the source.
  EXPECT_EQ(t->existing(2, 1), source);
  EXPECT_EQ(t->CELL(2, 1), source);
  EXPECT_EQ(source->TABLE(), t);  // handed out by CELL get
  t->setCELL(2, 1, nullptr);
  EXPECT_EQ(t->existing(2, 1), nullptr);
  EXPECT_EQ(errorOf([&] { t->letCELL(3, 1, source); }), err::Subscript);

  // late bound: CELL(2, 2) = cell and Set CELL(2, 2) = cell
  std::vector<Variant> args{Variant(int32_t{2}), Variant(int32_t{2}), Variant(ObjectRef(source))};
  // The value follows the two positions as the last argument. The same argument list gives two
  // results: Let copies the fields into a cell of the table, so the objects differ, and Set puts
  // the source object itself there.
  dispatch::call(t, "CELL", CallKind::Let, args);
  EXPECT_NE(t->CELL(2, 2), source);
  EXPECT_EQ(t->CELL(2, 2)->NAME(), "cell5");
  dispatch::call(t, "CELL", CallKind::Set, args);
  EXPECT_EQ(t->CELL(2, 2), source);
}

TEST(Table, RangesListPositionsInOrder) {
  auto t = make<cls_Table>();
  t->RESIZE(3, 2);
  // The corners are given in reverse and the range puts them in order. Positions run down each
  // column before the next one starts, so in two rows position 4 is column 2, row 2.
  auto rect = t->RANGE(3, 2, 1, 1);
  const std::vector<std::pair<int32_t, int32_t>> expected{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
  ASSERT_EQ(rect->count(), 6);
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(rect->position(i), expected[static_cast<size_t>(i - 1)]) << i;
  EXPECT_EQ(rect->TABLE(), t);

  auto row = t->ROW(2);
  EXPECT_EQ(row->count(), 3);
  // A number outside the range gives null, not an error. That differs from CELL of the table,
  // which raises one for a position it does not have.
  EXPECT_EQ(row->CELL(0), nullptr);
  EXPECT_EQ(row->CELL(4), nullptr);
  // The third position of row 2 is column 3, row 2 of the table.
  EXPECT_EQ(row->CELL(3), t->CELL(3, 2));
  auto col = t->Col(3);
  ASSERT_EQ(col->count(), 2);
  EXPECT_EQ(col->position(2), std::make_pair(3, 2));

  auto source = make<cls_TableCell>();
  source->CONTENT = Variant(int32_t{8});
  // Writing through a range has the same two forms as the table: let copies into the cell at (1,
  // 2), and set places the source object itself at (2, 2).
  row->letCELL(1, source);
  EXPECT_EQ(t->CELL(1, 2)->CONTENT.toLong(), 8);
  row->setCELL(2, source);
  EXPECT_EQ(t->CELL(2, 2), source);
  row->letCELL(9, source);  // invalid positions do nothing
  row->setCELL(0, source);

  // a range does not follow later size changes; positions outside fail as CELL does
  t->RESIZE(1, 2);
  // The range still lists three positions after the table shrank to one column. Its third, (3, 2),
  // now lies outside, and the error appears when the cell is asked for.
  EXPECT_EQ(row->count(), 3);
  EXPECT_EQ(errorOf([&] { row->CELL(3); }), err::Subscript);
  // A range made on its own has no table. Number 5 is beyond its two positions and gives null,
  // whereas number 1 is valid and raises an error because there is no table to take the cell from.
  auto loose = make<cls_TableRange>();
  loose->add(1, 1);
  loose->add(1, 1);  // duplicates are kept
  EXPECT_EQ(loose->count(), 2);
  EXPECT_EQ(loose->CELL(5), nullptr);
  EXPECT_EQ(errorOf([&] { loose->CELL(1); }), err::ObjectNotSet);
}

TEST(Table, CellsDoNotKeepTheirTableAlive) {
  auto t = make<cls_Table>();
  std::weak_ptr<cls_Table> watch = t;
  t->RESIZE(1, 1);
  // The cell outlives the table in this test. If it held a counted reference back to its table,
  // the two would keep each other alive and the weak pointer would not expire.
  auto cell = t->CELL(1, 1);
  EXPECT_EQ(cell->TABLE(), t);
  t.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(cell->TABLE(), nullptr);
  // The late-bound getter has to report the missing table as Nothing, like the null of the direct
  // call.
  EXPECT_TRUE(dispatch::get(cell, "TABLE").isNothing());
}

TEST(Table, CopyGivesEqualButDistinctCells) {
  auto source = sampleTable();
  auto copy = make<cls_Table>();
  // The target starts larger than the 2 x 3 source and with content of its own, so COPY has to
  // remove as well as add: cells outside the new size must go, and old values inside must not
  // survive.
  copy->RESIZE(5, 5);
  auto stale = copy->CELL(5, 5);
  fillCell(*copy->CELL(2, 3), 99);  // the source never reached (2, 3): the copy gets an empty cell
  copy->DATA()->COPY(source);
  EXPECT_EQ(copy->DATA()->ID().toString(), "T1");
  expectSameTable(source, copy);
  // Equal content must not come from shared objects, or a change to the copy would alter the
  // source too.
  for (int32_t c = 1; c <= 2; ++c)
    for (int32_t r = 1; r <= 3; ++r) EXPECT_NE(copy->CELL(c, r), source->CELL(c, r));
  EXPECT_EQ(copy->CELL(2, 3)->NAME(), "");
  // A count of 1 leaves this local variable as the sole owner, which shows that the table dropped
  // its reference.
  EXPECT_EQ(stale.use_count(), 1);  // released with the shrinking
  EXPECT_EQ(errorOf([&] { copy->DATA()->COPY(make<cls_TableCell>()); }), err::TypeMismatch);
  EXPECT_EQ(copy->DATABASE()->count(), 0);  // a table reports no items
}

TEST(Table, RecordIsStoredColumnByColumnAndReadsBack) {
  auto t = sampleTable();
  auto s = std::make_shared<MemoryStream>();
  t->DATA()->STORE(s);
  ASSERT_GE(s->items.size(), 3u);
  EXPECT_TRUE(s->items[0].sameAs(Variant("1.0")));
  EXPECT_TRUE(s->items[1].sameAs(Variant(int32_t{2})));  // COLS
  EXPECT_TRUE(s->items[2].sameAs(Variant(int32_t{3})));  // ROWS
  // A cell takes 27 items: 23 single values and four arrays. Six cells after the version, COLS and
  // ROWS make 3 + 6 * 27 = 165 items.
  const size_t perCell = 27;
  ASSERT_EQ(s->items.size(), 3 + 6 * perCell);
  const std::vector<std::string> names{"cell11", "cell12", "cell13", "cell21", "cell22", ""};
  // The name is the second item of a cell's record, so cell21, the fourth cell, has it at 3 + 3 *
  // 27 + 1 = 85. The position that was never reached is stored as a full cell with an empty name,
  // because the record has no mark for a missing cell.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s->items[3 + i * perCell + 1].toString(), names[i]) << i;

  s->pos = 0;
  auto back = make<cls_Table>();
  // The receiver already has a cell at (1, 1), which shows that READ fills existing objects
  // instead of replacing them, so references held elsewhere stay valid.
  back->RESIZE(1, 1);
  auto kept = back->CELL(1, 1);
  back->DATA()->READ(s);
  expectSameTable(t, back);
  EXPECT_EQ(back->CELL(1, 1), kept);  // cells inside both sizes keep their objects

  s->items[0] = Variant("2.0");
  s->pos = 0;
  auto other = make<cls_Table>();
  other->DATA()->READ(s);
  // A record with another version text leaves the new table at its size of 0, and only the version
  // text has been consumed.
  EXPECT_EQ(other->COLS(), 0);
  EXPECT_EQ(s->pos, 1u);
}

TEST(Table, RoundTripsThroughRecordFilesAndPackages) {
  auto t = sampleTable();
  // These replace plain numbers by a Currency, a date with a time and a text containing a
  // semicolon, so the round trips cover types and characters that a text form could lose.
  t->CELL(1, 2)->CONTENT = Variant(Currency::fromScaled(12345));
  t->CELL(2, 1)->CONTENT = Variant(dateOf(2020, 2, 29, 23, 59, 58));
  t->CELL(2, 2)->CONTENT = Variant("x;y");
  std::string package = t->DATA()->PACKAGE();  // before any comparison reaches (2, 3)
  // One file has two names here: SAVE and LOAD take the windows form, while std::remove needs the
  // host form.
  const temp::Name file = temp::createName("table", ".dat");
  try {
    ASSERT_TRUE(t->DATA()->SAVE(file.windows, "", true));
    auto back = make<cls_Table>();
    ASSERT_TRUE(back->DATA()->LOAD(file.windows, "", true));
    // The file goes before the comparison, so a mismatch found there does not leave it behind. The
    // handler removes it for errors raised earlier.
    std::remove(file.host.c_str());
    expectSameTable(t, back);
  } catch (const Error& e) {
    std::remove(file.host.c_str());
    if (notAvailable(e)) GTEST_SKIP() << "record file not built yet: " << e.description();
    throw;
  }

  auto unpacked = make<cls_Table>();
  unpacked->DATA()->letID(Variant("mine"));
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(unpacked->existing(2, 3), nullptr);  // never reached, still not there
  expectSameTable(t, unpacked);
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "mine");  // the identifier is not part of it

  auto empty = make<cls_Table>();
  std::string emptyPackage = empty->DATA()->PACKAGE();
  // The receiver holds a filled table at this point, so an empty package has to shrink it to 0 x 0
  // and not merely add nothing.
  unpacked->DATA()->letPACKAGE(emptyPackage);
  EXPECT_EQ(unpacked->COLS(), 0);
  EXPECT_EQ(unpacked->ROWS(), 0);
}

TEST(Table, PackageIsTheGridColumnByColumn) {
  // The grid with every position, Nothing where no cell was reached, then ROWS and COLS.
  auto t = sampleTable();
  Array grid(VarType::Variant, 1, 6);
  for (int32_t c = 1; c <= 2; ++c)
    for (int32_t r = 1; r <= 3; ++r) {
      // The lookup uses existing, since CELL would create the cell at (2, 3) and the expected grid
      // would no longer hold Nothing there.
      Ref<cls_TableCell> cell = t->existing(c, r);
      // With three rows, column 2, row 1 goes to element (2 - 1) * 3 + 1 = 4.
      grid.set((c - 1) * 3 + r, cell ? Variant(ObjectRef(cell)) : Variant::nothing());
    }
  // A package puts ROWS before COLS and both after the grid, whereas the record stores COLS first
  // and both before the cells.
  const Variant values[] = {Variant(std::move(grid)), Variant(int32_t{3}), Variant(int32_t{2})};
  EXPECT_EQ(t->DATA()->PACKAGE(), mdl_package::pack(values));

  auto empty = make<cls_Table>();
  // Zero columns by four rows have no positions, so the grid is an empty array with bounds 1 to 0.
  // The row count is still packed and not reduced to 0.
  empty->RESIZE(0, 4);
  const Variant none[] = {Variant(Array(VarType::Variant, 1, 0)), Variant(int32_t{4}), Variant(int32_t{0})};
  EXPECT_EQ(empty->DATA()->PACKAGE(), mdl_package::pack(none));
}

TEST(Table, UnpackingTakesCellsOnlyAndChecksTheText) {
  const std::string sep(1, mdl_package::kSeparator);
  auto piecesOf = [&](std::initializer_list<const char*> pieces) {
    std::string s;
    // Each piece is followed by a separator, the last one included, so texts built here can be
    // joined directly with a packed cell.
    for (const char* p : pieces) s += std::string(p) + sep;
    return s;
  };
  auto cell = make<cls_TableCell>();
  cell->CONTENT = Variant("c");
  std::string cellItem;
  mdl_package::hPackVariant(cellItem, Variant(ObjectRef(cell)));

  // A 2 x 2 grid whose elements are a text, a nested array, a cell and Nothing, and one more cell
  // beyond the grid's size: only the cell inside takes its position.
  const std::string package = piecesOf({"8204", "1", "5", "8", "x", "8204", "1", "2", "3", "5", "8", "y"}) +
                              cellItem + piecesOf({"9", "Nothing", ""}) + cellItem + piecesOf({"3", "2", "3", "2"});
  auto t = make<cls_Table>();
  // The table starts larger and with a cell at (1, 1). The package has a text at that position, so
  // unpacking has to remove the old cell as well as shrink the table.
  t->RESIZE(9, 9);
  t->CELL(1, 1);
  std::string p = package;
  t->DATA()->letPACKAGE(p);
  EXPECT_EQ(t->COLS(), 2);
  EXPECT_EQ(t->ROWS(), 2);
  for (int32_t i = 1; i <= 4; ++i) {
    // Turns the element number into column and row for two rows per column: element 3 is column 2,
    // row 1, the place of the packed cell.
    const Ref<cls_TableCell> got = t->existing((i - 1) / 2 + 1, (i - 1) % 2 + 1);
    if (i == 3) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->CONTENT.toString(), "c");
    } else {
      EXPECT_EQ(got, nullptr) << i;
    }
  }

  // A grid that is no array gives the size without cells; counts below 0 raise 9; bounds that the
  // rest of the text cannot fill are damage.
  p = piecesOf({"8", "grid", "3", "4", "3", "5"});
  t->DATA()->letPACKAGE(p);
  // The text gives 4 before 5, and since rows come first this means 5 columns and 4 rows.
  EXPECT_EQ(t->COLS(), 5);
  EXPECT_EQ(t->ROWS(), 4);
  EXPECT_EQ(t->existing(1, 1), nullptr);
  p = piecesOf({"8204", "1", "0", "3", "-1", "3", "2"});
  EXPECT_EQ(errorOf([&] { t->DATA()->letPACKAGE(p); }), err::Subscript);
  // The size from the previous package is still there, so a refused package must not change the
  // number of columns before its counts have been checked.
  EXPECT_EQ(t->COLS(), 5);
  p = piecesOf({"8204", "1", "1000", "9", "Nothing", "", "3", "1", "3", "1"});
  EXPECT_EQ(errorOf([&] { t->DATA()->letPACKAGE(p); }), err::Framework);
  // A bound that is no number is reported as damage with the same error as a text that ends too
  // early.
  p = piecesOf({"8204", "x", "2"});
  EXPECT_EQ(errorOf([&] { t->DATA()->letPACKAGE(p); }), err::Framework);
}

TEST(Table, HugeSizesStaySparse) {
  auto t = make<cls_Table>();
  t->RESIZE(INT32_MAX, 1);
  auto row = t->ROW(1);
  // Stored as pairs of two 32-bit numbers, 2147483647 positions would take about 17 GB, so a full
  // row like this can only be handled if its positions are worked out on request.
  ASSERT_EQ(row->count(), INT32_MAX);
  EXPECT_EQ(row->position(INT32_MAX), std::make_pair(INT32_MAX, 1));
  row->CELL(INT32_MAX)->CONTENT = Variant("far");
  EXPECT_EQ(t->existing(INT32_MAX, 1)->CONTENT.toString(), "far");
  EXPECT_EQ(t->existing(INT32_MAX - 1, 1), nullptr);
  EXPECT_EQ(errorOf([&] { row->add(1, 1); }), err::OutOfMemory);  // no Long counts one more
  // The refused add must leave the range as it was, with its count unchanged.
  EXPECT_EQ(row->count(), INT32_MAX);

  t->RESIZE(100000, 100000);
  EXPECT_EQ(t->Col(7)->position(100000), std::make_pair(7, 100000));
  EXPECT_EQ(errorOf([&] { t->RANGE(1, 1, 100000, 100000); }), err::OutOfMemory);  // 1E+10 positions
  // 46340 is the largest side whose square fits a Long: 46340 * 46340 is 2147395600, while 46341 *
  // 46341 is 2147488281 and exceeds 2147483647.
  auto square = t->RANGE(46340, 46340, 1, 1);
  ASSERT_EQ(square->count(), 46340 * 46340);
  // Column 1 takes the first 46340 positions, so the next one is the top of column 2.
  EXPECT_EQ(square->position(46341), std::make_pair(2, 1));
  EXPECT_EQ(square->position(square->count()), std::make_pair(46340, 46340));
  square->add(5, 6);  // positions added after a rectangle follow it
  EXPECT_EQ(square->position(square->count()), std::make_pair(5, 6));
  EXPECT_EQ(square->position(1), std::make_pair(1, 1));
}

TEST(Table, PackagesOfHugeTables) {
  // 40000 x 40000 positions would give a text of gigabytes; the grid then holds only the part from
  // the first to the last reached cell, and a table whose cells span too much raises 7.
  auto t = make<cls_Table>();
  t->RESIZE(40000, 40000);
  std::string package = t->DATA()->PACKAGE();
  // No cell has been reached yet, so the package needs little more than the two sizes, although
  // the table has 1.6E+9 positions.
  EXPECT_LT(package.size(), 100u);
  // With 40000 rows, (1, 2) is grid element 2 and (3, 1) is element 2 * 40000 + 1 = 80001. The
  // packed part thus spans 80000 elements, which the size limit below allows about 12 characters
  // each.
  t->CELL(1, 2)->CONTENT = Variant("first");
  t->CELL(3, 1)->CONTENT = Variant("last");
  package = t->DATA()->PACKAGE();
  EXPECT_LT(package.size(), 1000000u);
  auto back = make<cls_Table>();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->COLS(), 40000);
  EXPECT_EQ(back->ROWS(), 40000);
  ASSERT_NE(back->existing(1, 2), nullptr);
  EXPECT_EQ(back->existing(1, 2)->CONTENT.toString(), "first");
  ASSERT_NE(back->existing(3, 1), nullptr);
  EXPECT_EQ(back->existing(3, 1)->CONTENT.toString(), "last");
  // Position (1, 1) lies before the packed part and (2, 1) inside it. Both have to come back
  // without a cell.
  EXPECT_EQ(back->existing(1, 1), nullptr);
  EXPECT_EQ(back->existing(2, 1), nullptr);

  // Asking for the cell is enough to create it, even without content. The span now reaches from
  // element 2 to element 1600000000, too much to write out.
  t->CELL(40000, 40000);
  EXPECT_EQ(errorOf([&] { t->DATA()->PACKAGE(); }), err::OutOfMemory);
  // The number of an element now exceeds 32 bits: the cell at (40000, 40000) would be about
  // element 8.6E+13. The span must therefore be calculated in a wider type, or it could wrap to a
  // small number and pass the check.
  t->RESIZE(INT32_MAX, INT32_MAX);
  EXPECT_EQ(errorOf([&] { t->DATA()->PACKAGE(); }), err::OutOfMemory);
}

TEST(Table, TheFactoryCreatesTablesAndCellsByName) {
  for (const char* name : {"ZRV_Stavik.cls_Table", "ZRV_Stavik.cls_TableCell", "WPU_CORE.CLS_TABLE"}) {
    ObjectRef o = mdl_ObjectServer::hCreateObject(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_NE(std::dynamic_pointer_cast<tmp_Data>(o), nullptr);
  }
  auto t = std::dynamic_pointer_cast<cls_Table>(mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_Table"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->DATA()->ACTIVEX(), "ZRV_Stavik.cls_Table");
  // SPAWN is called through the data part of a temporary cell, and its result has to be a cell
  // again, not some general data object.
  auto spawned = make<cls_TableCell>()->DATA()->SPAWN();
  EXPECT_NE(std::dynamic_pointer_cast<cls_TableCell>(objectOf(spawned)), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
