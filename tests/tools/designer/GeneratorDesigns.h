// The designs whose generated texts the golden files hold, one builder per file name.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/designer/DesignerFixture.h"
#include "tools/designer/cls_Class.h"

namespace zrv::oskaby::test {

// A plain data class with fixed banner fields and every switch off.
inline Ref<cls_Class> plainDesign(const std::string& name) {
  // Each banner field is a constant or comes from the name, so the generated text is the same on
  // every run and can be compared byte for byte. For "cls_Order" the file name becomes
  // "cls_Order.cls".
  auto d = make<cls_Class>();
  d->CLASSNAME = name;
  d->PROJECT = "Shop";
  d->FILENAME = name + ".cls";
  d->AUTHOR = "ann";
  d->COPYRIGHT = "(C) 2026 by ann";
  d->BUILD = "2026-05-04";
  d->DESCRIPTION = "";
  d->DATABASE_ADVANCED = true;  // forced off: the class is no collection
  return d;
}

// The setter changes the member behind the handle and the same handle is returned, so a changed
// member can stand directly inside the list given to addAll().
inline Ref<cls_Member> with(Ref<cls_Member> m, const std::function<void(cls_Member&)>& set) {
  set(*m);
  return m;
}

// Members keep the order of the vector. The list stores copies, so changing one of the handles
// after this call no longer reaches the design.
inline void addAll(cls_Class& d, const std::vector<Ref<cls_Member>>& members) {
  for (const Ref<cls_Member>& m : members) d.MEMBERS()->DATABASE()->add(m);
}

// name of the golden file (without ".cls") and its design.
inline std::vector<std::pair<std::string, std::function<Ref<cls_Class>()>>> goldenDesigns() {
  // The entries hold builders, not finished designs, so each call gives a fresh object and one
  // compilation cannot influence the next. A new entry needs a golden file of the same name, since
  // the generator test stops on an empty expected text.
  return {
      {"empty",
       [] {
         auto d = plainDesign("cls_Empty");
         d->DATABASE_LOCK = true;  // forced off too
         return d;
       }},
      {"declarations",
       [] {
         auto d = plainDesign("cls_Person");
         d->DESCRIPTION = "A person";
         addAll(*d, {with(member("vAge", "Long"), [](cls_Member& m) { m.MPUBLIC = false; }),
                     with(member("vParts", "cls_Part"),
                          [](cls_Member& m) {
                            // A private array of a class type, placed between a private value and
                            // a public value.
                            m.MPUBLIC = false;
                            m.MARRAY = true;
                          }),
                     member("NAME", "String")});
         return d;
       }},
      {"store-order",
       [] {
         auto d = plainDesign("cls_Order");
         // The order matters here: a class member, a single value and an array of values follow
         // one another.
         addAll(*d, {member("A", "cls_Address"), member("B", "Double"),
                     with(member("C", "Long"), [](cls_Member& m) { m.MARRAY = true; })});
         return d;
       }},
      {"packages",
       [] {
         auto d = plainDesign("cls_Pair");
         // hIsVB() counts names with "enm_" as value types, so a value stands between two members
         // of one and the same class type.
         addAll(*d, {member("LEFT", "cls_Side"), member("GAP", "enm_Gap"), member("RIGHT", "cls_Side")});
         return d;
       }},
      {"dataid-public",
       [] {
         auto d = plainDesign("cls_Keyed");
         addAll(*d, {with(member("KEY", "String"), [](cls_Member& m) { m.MDATAID = true; }), member("TEXT")});
         return d;
       }},
      {"dataid-private-twice",
       [] {
         auto d = plainDesign("cls_Keyed2");
         // Two members are marked as the data identifier at once: first a private one of a class
         // type, then a public String.
         addAll(*d, {with(member("vKey", "cls_Key"),
                          [](cls_Member& m) {
                            m.MDATAID = true;
                            m.MPUBLIC = false;
                          }),
                     with(member("KEY2", "String"), [](cls_Member& m) { m.MDATAID = true; })});
         return d;
       }},
      {"unbound",
       [] {
         auto d = plainDesign("cls_Loose");
         // One unbound member is public and of a class type, the other is private and a value; the
         // bound TEXT comes after both.
         addAll(*d, {with(member("CACHE", "cls_Cache"), [](cls_Member& m) { m.MNOTBOUND = true; }),
                     with(member("vTemp", "Long"),
                          [](cls_Member& m) {
                            m.MNOTBOUND = true;
                            m.MPUBLIC = false;
                          }),
                     member("TEXT")});
         return d;
       }},
      {"lock",
       [] {
         auto d = plainDesign("cls_Locked");
         // With no members at all, what this switch adds stands alone; among it are the LOCKID and
         // LOCKED declarations.
         d->DATA_LOCK = true;
         return d;
       }},
      {"parent",
       [] {
         auto d = plainDesign("cls_Child");
         d->DATA_PARENT = true;
         addAll(*d, {with(member("vNote", "String"), [](cls_Member& m) { m.MPUBLIC = false; })});
         return d;
       }},
      {"children",
       [] {
         auto d = plainDesign("cls_Tree");
         // The children have the type of the class itself, and TEXT between them is an ordinary
         // member, so the children do not follow each other directly.
         addAll(*d, {with(member("LEFT", "cls_Tree"), [](cls_Member& m) { m.MCHILD = true; }), member("TEXT"),
                     with(member("RIGHT", "cls_Tree"), [](cls_Member& m) { m.MCHILD = true; })});
         return d;
       }},
      {"collection-class",
       [] {
         auto d = plainDesign("cls_Lines");
         d->DATABASE_TYPE = "cls_Line";
         // The entry type is not blank here, so unlike in cls_Empty the lock switch has a
         // collection to go with.
         d->DATABASE_LOCK = true;
         addAll(*d, {member("TITLE", "String")});
         return d;
       }},
      {"collection-string",
       [] {
         auto d = plainDesign("cls_Words");
         // String is a value type, so the entries are declared without New: "Private vItem() AS
         // String", where cls_Line gives "AS New cls_Line".
         d->DATABASE_TYPE = "String";
         return d;
       }},
      {"blank-type",
       [] {
         auto d = plainDesign("cls_NoList");
         // Blanks alone make no collection, so this design must come out without tmp_Database
         // although the lock switch is set.
         d->DATABASE_TYPE = "   ";
         d->DATABASE_LOCK = true;
         addAll(*d, {member("TEXT")});
         return d;
       }},
      {"loadsave",
       [] {
         auto d = plainDesign("cls_Stored");
         d->DATA_LOADSAVE = true;
         addAll(*d, {member("TEXT")});
         return d;
       }},
      {"editor",
       [] {
         auto d = plainDesign("cls_Edited");
         d->DATA_EDITOR = true;
         addAll(*d, {member("TEXT")});
         return d;
       }},
      {"binding",
       [] {
         auto d = plainDesign("cls_Form");
         d->DATA_EDITOR = true;
         d->DATA_LOADSAVE = true;
         // Covers each value type hIsVB() knows by name, in mixed spelling ("single", "DOUBLE")
         // because the type test ignores case, then a private array, a class, a str_ and an enm_
         // type. NOTE is the one member left out of the binding.
         addAll(*d, {member("firstName", "String"), member("vCount", "Integer"), member("ANY", "Variant"),
                     member("AGE", "Long"), member("RATE", "single"), member("SUM", "DOUBLE"),
                     member("ACTIVE", "Boolean"), member("BORN", "Date"),
                     with(member("TAGS", "String"), [](cls_Member& m) {
                       m.MPUBLIC = false;
                       m.MARRAY = true;
                     }),
                     member("ADDRESS", "cls_Address"), member("SPOT", "str_Point"), member("KIND", "enm_Kind"),
                     with(member("NOTE", "String"), [](cls_Member& m) { m.MNOTBOUND = true; })});
         return d;
       }},
      {"custom-blank",
       [] {
         auto d = plainDesign("cls_Plain");
         // Custom text of blanks only, the counterpart to the next design, where real text
         // follows.
         d->CUSTOM = "     ";
         return d;
       }},
      {"custom",
       [] {
         auto d = plainDesign("cls_Custom");
         d->DATA_EDITOR = true;
         // The outer blanks must survive, so they belong to the test. Line breaks are CR LF
         // because the golden texts may hold no lone line feed.
         d->CUSTOM = "  ' kept as typed\r\nPublic Sub HELLO()\r\nEnd Sub  ";
         return d;
       }},
  };
}

}  // namespace zrv::oskaby::test
