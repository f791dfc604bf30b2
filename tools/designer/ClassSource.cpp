/*
 * Writes the Visual Basic source text of a class from its design. hCompile makes a working copy of
 * the design, adjusts it, and hands it to Writer, whose run() appends the sections to out_ in a
 * fixed order. The design's switches decide which sections appear, and the member list, read once
 * by the constructor, feeds nearly all of them. The handlers depend on each other through member
 * order: pack with unpack and store with read must walk the members in the same sequence, which is
 * why each pair shares a helper.
 */
#include "tools/designer/ClassSource.h"

#include <vector>

#include "platform/Text.h"
#include "tools/designer/cls_Class.h"

namespace zrv::oskaby {

// Decides whether a member is handled by plain assignment or through its own DATA object. The
// eight names must match as a whole, in any case, while STR_ and ENM_ may stand anywhere, so
// Enm_Color is a value. Every other type counts as an object class.
bool hIsVB(const std::string& pType) {
  const std::string t = upper(pType);
  for (const char* v : {"STRING", "LONG", "SINGLE", "INTEGER", "DOUBLE", "VARIANT", "DATE", "BOOLEAN"})
    if (t == v) return true;
  return t.find("STR_") != std::string::npos || t.find("ENM_") != std::string::npos;
}

// Gives the form used in control names: userNAME becomes Username. An empty name is returned early
// because there is no first letter to take.
std::string hName(const std::string& pName) {
  if (pName.empty()) return "";
  return upper(pName.substr(0, 1)) + lower(pName.substr(1));
}

// "As New" makes Visual Basic create the object on first use, so the generated handlers can call
// MEMBER.DATA without a Set before it. Value types do not allow New.
std::string hNew(const std::string& pType) { return hIsVB(pType) ? pType : "New " + pType; }

namespace {

constexpr const char* kBreak = "\r\n";
constexpr const char* kIndent = "    ";
const std::string kQ = "\"";
// The comment mark: an apostrophe and the euro sign.
const std::string kMark = "'\x80";

// Strips spaces only; tabs and line breaks count as content. A blank text gives an empty one,
// which the callers use as the test for "not set".
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// How a bound member travels through the handlers.
enum class Group { Array, Value, Object };

class Writer {
 public:
  // d_ refers to the caller's design without owning it, so the design must stay alive until run()
  // has returned.
  Writer(const Ref<cls_Class>& design, bool attributes) : d_(*design), attributes_(attributes) {
    const Ref<cls_Members> list = d_.MEMBERS();
    for (int32_t i = 1, n = list->COUNT(); i <= n; ++i) members_.push_back(list->ITEM(Variant(i), true));
    // A class is a collection as soon as an entry type is set. This one flag turns on vItem,
    // DATABASE and the rows for the entries in each handler.
    collection_ = !trimmed(d_.DATABASE_TYPE).empty();
  }

  std::string run() {
    if (attributes_) fileHeader();
    titleBanner();
    interfaces();
    // The banner is written only if the section will hold something. The tests mirror the filters
    // inside internalMembers and publicMembers, so a change to one side has to be made on the
    // other.
    if (collection_ || any([](const cls_Member& m) { return !m.MPUBLIC && !m.MDATAID; })) internalMembers();
    if (d_.DATA_PARENT || any([](const cls_Member& m) { return m.MPUBLIC && !m.MDATAID; })) publicMembers();
    classInitialize();
    dataIdAccessors();
    dataInterface();
    copyHandler();
    packHandler();
    unpackHandler();
    storeHandler();
    readHandler();
    spawnHandler();
    if (collection_) databaseInterface();
    // DATA_LOADSAVE is not among these switches: set alone, it writes LOAD and SAVE without this
    // banner.
    const bool banner = d_.DATABASE_ADVANCED || d_.DATA_EDITOR || d_.DATABASE_LOCK;
    if (banner) sectionBanner("Additional interface");
    if (d_.DATABASE_LOCK) lockFunctions();
    if (d_.DATABASE_ADVANCED) directFunctions();
    if (d_.DATABASE_ADVANCED || d_.DATA_LOADSAVE) loadSave();
    if (d_.DATA_EDITOR) dialogBinding();
    if (!trimmed(d_.CUSTOM).empty()) customAdditions();
    // Without the header the text begins with the banner line itself.
    if (!attributes_) out_.erase(0, 2);
    // The text is moved out, so a Writer serves for one run only.
    return std::move(out_);
  }

 private:
  // The break goes before the text, not after it. The output therefore starts with a break and its
  // last line has none; run() removes the first one when no header is written.
  void line(const std::string& text, int indent = 0) {
    out_ += kBreak;
    out_.append(static_cast<size_t>(indent), ' ');
    out_ += text;
  }
  // Writes a line holding four spaces, whereas empty() leaves a line with nothing on it.
  void indentOnly() { line(kIndent); }
  void empty() { out_ += kBreak; }
  // Five breaks plus the one that the next line() puts in front of its text give five blank lines.
  void gap() {
    for (int i = 0; i < 5; ++i) out_ += kBreak;
  }
  // The apostrophe and 139 marks make a line of 140 characters, and the apostrophe keeps it a
  // comment in the generated code.
  static std::string bannerLine() { return "'" + std::string(139, '\x80'); }
  void titleLine(const std::string& title) { line(kMark + " " + title); }
  void sectionBanner(const std::string& title) {
    line(bannerLine());
    titleLine(title);
    line(bannerLine());
    line("'");
  }

  template <class P>
  bool any(P p) const {
    for (const Ref<cls_Member>& m : members_)
      if (p(*m)) return true;
    return false;
  }
  // An unbound member is still declared and can still appear in the dialog functions; it is left
  // out of copying, packing, storing and reading.
  static bool bound(const cls_Member& m) { return !m.MNOTBOUND; }
  // The array test comes first, so an array belongs to Group::Array whatever its element type is.
  static Group groupOf(const cls_Member& m) {
    if (m.MARRAY) return Group::Array;
    return hIsVB(m.MTYPE) ? Group::Value : Group::Object;
  }

  // These lines belong to a class file on disk. Visual Basic reads them when it loads the file but
  // does not accept them as typed code, hence the switch.
  void fileHeader() {
    line("VERSION 1.0 CLASS");
    line("BEGIN");
    line("  MultiUse = -1  'True");
    line("  Persistable = 0  'NotPersistable");
    line("  DataBindingBehavior = 0  'vbNone");
    line("  DataSourceBehavior = 0   'vbNone");
    line("  MTSTransactionMode = 0   'NotAnMTSObject");
    line("End");
    line("Attribute VB_Name = " + kQ + d_.CLASSNAME + kQ);
    line("Attribute VB_GlobalNameSpace = False");
    line("Attribute VB_Creatable = True");
    line("Attribute VB_PredeclaredId = False");
    line("Attribute VB_Exposed = True");
  }

  void titleBanner() {
    line(bannerLine());
    line(kMark);
    line(kMark + "  " + d_.PROJECT);
    line(kMark);
    line(kMark + "      File        : " + d_.FILENAME);
    line(kMark + "      Author      : " + d_.AUTHOR);
    line(kMark + "      Copyright   : " + d_.COPYRIGHT);
    line(kMark + "      Build       : " + d_.BUILD);
    line(kMark);
    if (!d_.DESCRIPTION.empty()) {
      line(kMark + "      Description : " + d_.DESCRIPTION);
      line(kMark);
    }
    line(bannerLine());
    line("'");
    line("Option Explicit");
    gap();
  }

  // The names written here are a contract with later sections: Implements tmp_Data needs the
  // property tmp_Data_DATA, and WithEvents binds handlers by variable name, so DATA and DATABASE
  // must match the prefixes DATA_ and DATABASE_ used below.
  void interfaces() {
    sectionBanner("Interfaces");
    line("Implements tmp_Data");
    if (collection_) line("Implements tmp_Database");
    line("Public Withevents DATA As int_Data");
    if (collection_) line("Public Withevents DATABASE As int_Database");
    gap();
  }

  void internalMembers() {
    sectionBanner("Internal members");
    // Since the array is declared As New, its elements come into being on first access. The copy
    // and read handlers rely on that: they only Redim vItem and then call vItem(vI).DATA.
    if (collection_) line("Private vItem() AS " + hNew(d_.DATABASE_TYPE));
    for (const Ref<cls_Member>& m : members_) {
      // A member that stands for the identifier gets no variable; dataIdAccessors writes
      // properties under its name instead.
      if (m->MPUBLIC || m->MDATAID) continue;
      line("Private " + m->MNAME + (m->MARRAY ? "() As " : " As ") + hNew(m->MTYPE));
    }
    gap();
  }

  void publicMembers() {
    sectionBanner("Public members");
    for (const Ref<cls_Member>& m : members_)
      if (m->MPUBLIC && !m->MDATAID) line("Public " + m->MNAME + " As " + hNew(m->MTYPE));
    if (d_.DATA_PARENT) {
      line("Public hParent As Object");
      line("Attribute hParent.VB_VarMemberFlags = " + kQ + "40" + kQ);
    }
    gap();
  }

  void classInitialize() {
    line(bannerLine());
    titleLine("Class_Initialize()");
    line(kMark + "     Sets up class");
    line(bannerLine());
    line("'");
    line("Private Sub Class_Initialize()");
    empty();
    // DATA has to exist before anything else in the procedure, since the next statement already
    // sets one of its properties.
    line("Set DATA = new int_Data", 4);
    if (collection_) {
      line("Set DATABASE = new int_Database", 4);
      empty();
    }
    line("DATA.ACTIVEX = App.EXEName+" + kQ + "." + kQ + "+TypeName(Me)", 4);
    empty();
    // The flags children and arrays only control whether a blank line follows their group.
    bool children = false;
    for (const Ref<cls_Member>& m : members_)
      if (m->MCHILD) {
        // Written only for members marked as children; the class of such a member must have an
        // hParent.
        line("Set " + m->MNAME + ".hParent = Me", 4);
        children = true;
      }
    if (children) empty();
    bool arrays = false;
    if (collection_) {
      // UBound fails on an array that was never dimensioned. With Redim (0) it returns 0, which
      // stands for "no entries" because entries are numbered from 1.
      line("Redim vItem(0)", 4);
      arrays = true;
    }
    for (const Ref<cls_Member>& m : members_)
      if (m->MARRAY) {
        line("Redim " + m->MNAME + "(0)", 4);
        arrays = true;
      }
    if (arrays) empty();
    line("End Sub");
    gap();
  }

  // Lets the member marked as identifier be used under its own name while the value lives in
  // DATA.ID, so there is no second copy to keep in step. The first marked member is taken; without
  // one, nothing is written.
  void dataIdAccessors() {
    const cls_Member* id = nullptr;
    for (const Ref<cls_Member>& m : members_)
      if (m->MDATAID) {
        id = m.get();
        break;
      }
    if (!id) return;
    const std::string scope = id->MPUBLIC ? "Public" : "Private";
    line(bannerLine());
    titleLine(id->MTYPE + " = " + id->MNAME + " = " + id->MTYPE);
    line(kMark + "     Direct way to access DATA.ID");
    line(bannerLine());
    line("'");
    line(scope + " Property Get " + id->MNAME + "() As " + id->MTYPE);
    indentOnly();
    line(id->MNAME + " = DATA.ID", 4);
    indentOnly();
    line("End Property");
    empty();
    line(scope + " Property Let " + id->MNAME + "(Byval pNewValue As " + id->MTYPE + ")");
    indentOnly();
    line("DATA.ID = pNewValue", 4);
    indentOnly();
    line("End Property");
    gap();
  }

  // The handlers that follow belong under this banner, so it ends without a gap; spawnHandler, the
  // last of them, writes it.
  void dataInterface() {
    sectionBanner("Data interface");
    line("Private Property Get tmp_Data_DATA() As int_Data");
    empty();
    line("Set tmp_Data_DATA = DATA", 4);
    empty();
    line("End Property");
  }

  void copyHandler() {
    empty();
    line("Private Sub DATA_DataCopy(ByVal pOther As tmp_Data, pcDone As Boolean)");
    indentOnly();
    if (collection_) line("Dim vI AS Long", 4);
    line("Dim vOther AS " + d_.CLASSNAME, 4);
    indentOnly();
    line("Set vOther = pOther", 4);
    indentOnly();
    line("With vOther", 4);
    line("DATA.ID = .DATA.ID", 8);
    bool arrays = false;
    for (const Ref<cls_Member>& m : members_) {
      if (!bound(*m)) continue;
      switch (groupOf(*m)) {
        case Group::Array: arrays = true; break;
        case Group::Value: line(m->MNAME + " = ." + m->MNAME, 8); break;
        // An object member is copied through its own DATA, so the two instances do not end up
        // sharing one object.
        case Group::Object: line(m->MNAME + ".DATA.COPY ." + m->MNAME, 8); break;
      }
    }
    line("End With", 4);
    indentOnly();
    if (collection_) {
      // Redim without Preserve drops the old entries. The new ones are then filled by copying,
      // again without sharing objects.
      line("Redim vItem(vOther.DATABASE.COUNT)", 4);
      indentOnly();
      line("For vI = 1 To UBound(vItem)", 4);
      line("vItem(vI).DATA.COPY vOther.DATABASE(vI, True)", 8);
      line("Next vI", 4);
      indentOnly();
      empty();
    }
    // An array is not copied here: the companion's copy through the package carries it.
    if (!arrays) line("pcDone = True", 4);
    empty();
    line("End Sub");
  }

  // The values of the package in order: the identifier, the bound members, the entries.
  std::string valueList(const std::string& first, bool unpacking) const {
    // For a collection with the members Name As String and Pos As cls_Point, packing gives
    // DATA.ID, Name, Pos.DATA.PACKAGE, vItem() and unpacking gives vMyID, Name, vPackage1,
    // vItem(). Both lists come from this loop because a package is read back by position.
    std::string list = first + ", ";
    int k = 0;
    for (const Ref<cls_Member>& m : members_) {
      if (!bound(*m)) continue;
      switch (groupOf(*m)) {
        case Group::Array: list += m->MNAME + "(), "; break;
        case Group::Value: list += m->MNAME + ", "; break;
        case Group::Object:
          ++k;
          // UNPACK has to write into its arguments, and Visual Basic passes a property as a
          // temporary copy, so the nested package is received in a local variable. k counts object
          // members only.
          list += unpacking ? "vPackage" + std::to_string(k) + ", " : m->MNAME + ".DATA.PACKAGE, ";
          break;
      }
    }
    if (collection_) list += "vItem(), ";
    // Removes the last comma and space. The list cannot be too short for this, as it starts with
    // the identifier and a separator.
    list.resize(list.size() - 2);
    return list;
  }

  void packHandler() {
    empty();
    line("Private Sub DATA_DataPACK(pcPackage As String)");
    empty();
    line("pcPackage = ESTRING.PACK.PACK(" + valueList("DATA.ID", false) + ")", 4);
    empty();
    line("End Sub");
  }

  // Uses the same filter and order as the counter in valueList, so element k - 1 belongs to
  // vPackage k. The two must change together.
  std::vector<const cls_Member*> objectMembers() const {
    std::vector<const cls_Member*> objects;
    for (const Ref<cls_Member>& m : members_)
      if (bound(*m) && groupOf(*m) == Group::Object) objects.push_back(m.get());
    return objects;
  }

  void unpackHandler() {
    const std::vector<const cls_Member*> objects = objectMembers();
    empty();
    line("Private Sub DATA_DataUnpack(prPackage As String)");
    indentOnly();
    line("Dim vMyID AS String", 4);
    for (size_t k = 1; k <= objects.size(); ++k) line("Dim vPackage" + std::to_string(k) + " AS String", 4);
    indentOnly();
    line("ESTRING.PACK.UNPACK prPackage," + valueList("vMyID", true), 4);
    empty();
    // The identifier takes the same detour through a local variable as the nested packages,
    // because DATA.ID is a property.
    line("DATA.ID = vMyID", 4);
    for (size_t k = 1; k <= objects.size(); ++k)
      line(objects[k - 1]->MNAME + ".DATA.PACKAGE = vPackage" + std::to_string(k), 4);
    empty();
    line("End Sub");
  }

  // Array and value members first, then the object members, each in list order.
  template <class PlainRow, class ObjectRow>
  void memberRows(PlainRow plain, ObjectRow object) {
    // Store and read both get their rows here, which keeps the order in the file the same on both
    // sides. Changing the order changes the file format, so files already stored would no longer
    // read correctly.
    for (const Ref<cls_Member>& m : members_)
      if (bound(*m) && groupOf(*m) != Group::Object) plain(*m);
    for (const Ref<cls_Member>& m : members_)
      if (bound(*m) && groupOf(*m) == Group::Object) object(*m);
  }

  void storeHandler() {
    empty();
    line("Private Sub DATA_DataStore(ByVal pFile As tmp_FileIO)");
    empty();
    if (collection_) {
      line("Dim vI AS Long", 4);
      empty();
    }
    line("With pFile", 4);
    // The version goes first because the read handler chooses its branch by it. A change to the
    // rows below calls for a new version and a further Case in readHandler.
    line(".STORE " + kQ + "1.0" + kQ, 8);
    line(".STORE DATA.ID", 8);
    memberRows([&](const cls_Member& m) { line(".STORE " + m.MNAME, 8); },
               [&](const cls_Member& m) { line(m.MNAME + ".DATA.STORE pFile", 8); });
    line("End With", 4);
    if (collection_) {
      empty();
      // The count precedes the entries so that the reader can size vItem before it reads the first
      // one.
      line("pFile.STORE Ubound(vItem)", 4);
      line("For vI = 1 To Ubound(vItem)", 4);
      line("vItem(vI).DATA.STORE pFile", 8);
      line("Next vI", 4);
    }
    empty();
    line("End Sub");
  }

  void readHandler() {
    empty();
    line("Private Sub DATA_DataRead(ByVal pFile As tmp_FileIO)");
    empty();
    line("Dim vVersion AS String", 4);
    if (collection_) {
      line("Dim vCount AS Long", 4);
      line("Dim vI AS Long", 4);
    }
    empty();
    line("With pFile", 4);
    line(".READ vVersion", 8);
    line("", 8);
    // There is no Case Else: with a version other than 1.0 nothing beyond the version is read and
    // the object keeps its values.
    line("Select Case UCase(vVersion)", 8);
    line("", 8);
    line("Case " + kQ + "1.0" + kQ, 12);
    line("", 16);
    // READ fills the variable it is given, which does not work for a property, so the identifier
    // is taken as a function result.
    line("DATA.ID = .READFNC", 16);
    memberRows([&](const cls_Member& m) { line(".READ " + m.MNAME, 16); },
               [&](const cls_Member& m) { line(m.MNAME + ".DATA.READ pFile", 16); });
    if (collection_) {
      empty();
      line("pFile.READ vCount", 16);
      line("Redim vItem(vCount)", 16);
      line("For vI = 1 To Ubound(vItem)", 16);
      line("vItem(vI).DATA.READ pFile", 20);
      line("Next vI", 16);
    }
    empty();
    line("End Select", 8);
    line("End With", 4);
    empty();
    line("End Sub");
  }

  // Gives code that knows an object only as tmp_Data a way to get a new instance of the same
  // class.
  void spawnHandler() {
    empty();
    line("Private Sub DATA_DataSpawn(pcNewInstance As tmp_Data)");
    indentOnly();
    line("Set pcNewInstance = New " + d_.CLASSNAME, 4);
    indentOnly();
    line("End Sub");
    gap();
  }

  // Writes the event handlers through which DATABASE works on vItem. Element 0 is never an entry:
  // UBound is the count, valid positions run from 1 to UBound, and 0 as a search result means not
  // found.
  void databaseInterface() {
    sectionBanner("Database interface");
    line("Private Property Get tmp_Database_DATABASE() As int_Database");
    empty();
    line("Set tmp_Database_DATABASE = DATABASE", 4);
    empty();
    line("End Property");
    empty();
    line("Private Sub DATABASE_DatabaseClear()");
    empty();
    line("ReDim vItem(0)", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseCount(ret As Long)");
    empty();
    line("ret = UBound(vItem)", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseImport(ByVal NewEntry As tmp_Data, ByVal ID As Variant)");
    empty();
    line("ReDim Preserve vItem(UBound(vItem) + 1)", 4);
    line("Set vItem(UBound(vItem)) = NewEntry", 4);
    // VarType 10 is an error value, which is what an omitted optional Variant arrives as when it
    // is passed on. ADD and CREATE called without an ID therefore leave the entry's own identifier
    // alone.
    line("If VarType(ID) <> 10 Then vItem(UBound(vItem)).DATA.ID = ID", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseItem(rRet As tmp_Data, ByVal pIndex As Long)");
    empty();
    line("Set rRet = vItem(pIndex)", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseItemObj(rRet As Object, ByVal pIndex As Long)");
    empty();
    line("Set rRet = vItem(pIndex)", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseRemove(ByVal ID As Long)");
    empty();
    // The last entry moves into the freed place, which saves shifting the rest but does not keep
    // the order. Removing entry 1 of 3 puts the former entry 3 at position 1 and leaves two.
    line("Set vItem(ID) = vItem(UBound(vItem))", 4);
    line("ReDim Preserve vItem(UBound(vItem) - 1)", 4);
    empty();
    line("End Sub");
    empty();
    line("Private Sub DATABASE_DatabaseSearch(ret As Long, ByVal ID As Variant)");
    empty();
    line("Dim I As Long", 4);
    empty();
    // Strings are compared trimmed and upper-cased, so " abc" finds "ABC". ID is passed by value,
    // so changing it here does not reach the caller. If either side is not a string, the values
    // are compared directly, and the first match wins.
    line("If VarType(ID) = vbString Then", 4);
    line("ID = UCase(Trim(ID))", 8);
    line("End If", 4);
    empty();
    line("For I = 1 To UBound(vItem)", 4);
    line("If VarType(ID) = vbString And VarType(vItem(I).DATA.ID) = vbString Then", 8);
    line("If ID = UCase(Trim(vItem(I).DATA.ID)) Then", 12);
    line("ret = I", 16);
    line("Exit Sub", 16);
    line("End If", 12);
    line("Else", 8);
    line("If vItem(I).DATA.ID = ID Then", 12);
    line("ret = I", 16);
    line("Exit Sub", 16);
    line("End If", 12);
    line("End If", 8);
    line("Next I", 4);
    empty();
    line("ret = 0", 4);
    empty();
    line("End Sub");
    gap();
  }

  // One lock function: the entry is looked up twice, once for Nothing and once for the With block.
  void lockFunction(const std::string& header, const std::vector<std::string>& body) {
    line(header);
    indentOnly();
    // Leaving early returns the default of the function's type, an empty string or False, so a
    // missing entry looks to the caller like one that is not locked or could not be changed.
    line("If DATABASE.ITEMOBJ(pID, pForceIndex) is Nothing Then Exit Function", 4);
    indentOnly();
    line("With DATABASE.ITEMOBJ(pID, pForceIndex)", 4);
    for (const std::string& row : body) line(row, 8);
    line("End With", 4);
    indentOnly();
    line("End Function");
    empty();
  }

  // The entries must have LOCKED and LOCKID; hCompile adds both to a class whose design sets
  // DATA_LOCK.
  void lockFunctions() {
    lockFunction("Public Function LOCKSTATE(Byval pID As Variant, Optional ByVal pForceIndex AS Boolean = True) AS String",
                 {"If Not .LOCKED Then Exit Function", "LOCKSTATE = .LOCKID"});
    lockFunction(
        "Public Function LOCKSET(Byval pLockID AS String, Byval pID As Variant, Optional ByVal pForceIndex AS Boolean = "
        "True) AS Boolean",
        {"If .LOCKED Then Exit Function", ".LOCKED = True", ".LOCKID = pLockID", "LOCKSET = True"});
    lockFunction(
        "Public Function LOCKRELEASE(Byval pID As Variant, Optional ByVal pForceIndex AS Boolean = True) AS Boolean",
        {"If Not .LOCKED Then Exit Function", ".LOCKED = False", ".LOCKID = " + kQ + kQ, "LOCKRELEASE = True"});
  }

  void directFunctions() {
    const std::string& type = d_.DATABASE_TYPE;  // as stored, not trimmed
    line("Public Function ITEM(ByVal pID As Variant, Optional ByVal pForceIndex As Boolean = True) As " + type);
    // User member ID 0 makes ITEM the default member, so the object can be indexed directly. As an
    // Attribute line it is written only along with the file header.
    if (attributes_) line("Attribute ITEM.VB_UserMemId = 0");
    empty();
    line("Set ITEM = DATABASE(pID, pForceIndex)", 4);
    empty();
    line("End Function");
    empty();
    line("Public Function EXISTS(ByVal pID As Variant) As Boolean");
    empty();
    line("EXISTS = DATABASE.EXISTS(pID)", 4);
    empty();
    line("End Function");
    empty();
    line("Public Function COUNT() AS Long");
    empty();
    line("COUNT = DATABASE.COUNT", 4);
    empty();
    line("End Function");
    empty();
    // pForceIndex defaults to False here but to True in ITEM, so the same call without it passes
    // DATABASE a different flag.
    line("Public Function REMOVE(ByVal pID As Variant, Optional ByVal pForceIndex As Boolean = False) AS Boolean");
    empty();
    line("REMOVE = DATABASE.REMOVE(pId,pForceIndex)", 4);
    empty();
    line("End Function");
    empty();
    line("Public Function ADD(ByVal pEntry As " + type + ", Optional ByVal pID AS Variant) As " + type);
    empty();
    line("DATABASE.ADD pEntry, pID", 4);
    // The import handler appends at the end, so the entry just added is the one at position COUNT.
    // A change to that handler would break this line and its twin in CREATE.
    line("Set ADD = ITEM(COUNT)", 4);
    empty();
    line("End Function");
    empty();
    line("Public Function CREATE(Optional ByVal pID AS Variant) As " + type);
    empty();
    line("Dim vEntry As New " + type, 4);
    line("DATABASE.ADD vEntry, pID", 4);
    line("Set CREATE = ITEM(COUNT)", 4);
    empty();
    line("End Function");
    empty();
  }

  // Writes LOAD or SAVE, which differ only in the open mode and the one call in the middle. An
  // error in any step jumps to mDebug and turns into the result False, so the caller sees no
  // error.
  void loadSaveFunction(const std::string& name, const std::string& mode, const std::string& call) {
    line("Public Function " + name + "(ByVal pFile As String, Optional ByVal pPW As String = " + kQ + kQ +
         ") As Boolean");
    empty();
    line("On Local Error GoTo mDebug", 4);
    line("Dim vAcc As New cls_File", 4);
    indentOnly();
    line("With vAcc", 4);
    indentOnly();
    line(".OPENURL pFile, " + mode + ", pPW", 8);
    line(call, 8);
    line(".CLOSEURL", 8);
    indentOnly();
    line("End With", 4);
    indentOnly();
    line(name + " = True", 4);
    line("Exit Function", 4);
    indentOnly();
    line("mDebug:");
    line(name + " = False", 4);
    line("Exit Function", 4);
    empty();
    line("End Function");
    empty();
  }

  void loadSave() {
    loadSaveFunction("LOAD", "ID_FileOpen_Input", "DATA.READ vAcc");
    loadSaveFunction("SAVE", "ID_FileOpen_Output", "DATA.STORE vAcc");
  }

  // The binding lines of one function: the members that are no arrays and of a value type, by
  // their upper-cased type; the first matching group writes its rows.
  void bindingLines(bool saving) {
    const std::string dq = kQ;
    for (const Ref<cls_Member>& m : members_) {
      if (m->MARRAY || !hIsVB(m->MTYPE)) continue;
      const std::string t = upper(m->MTYPE);
      const std::string c = hName(m->MNAME);
      const std::string& n = m->MNAME;
      auto test = [&](const std::string& prefix, const std::string& type) {
        // For the String member userNAME the loading row reads: If TypeName(.txt_Username) =
        // "TextBox" Then .txt_Username.Text = userNAME. One row is written per control type, and
        // the type test lets the matching one act.
        return "If TypeName(." + prefix + c + ") = " + dq + type + dq + " Then ";
      };
      if (t == "STRING") {
        if (!saving) {
          line(test("txt_", "TextBox") + ".txt_" + c + ".Text = " + n, 8);
          line(test("txt_", "RichTextBox") + ".txt_" + c + ".TextRTF = " + n, 8);
          line(test("txt_", "ctl_Editor") + ".txt_" + c + ".TextRTF = " + n, 8);
        } else {
          line(test("txt_", "TextBox") + n + " = .txt_" + c + ".Text", 8);
          line(test("txt_", "RichTextBox") + n + " = .txt_" + c + ".TextRTF", 8);
          line(test("txt_", "ctl_Editor") + n + " = .txt_" + c + ".TextRTF", 8);
        }
      } else if (t == "LONG" || t == "SINGLE" || t == "DOUBLE") {
        if (!saving) {
          line(test("txt_", "TextBox") + ".txt_" + c + ".Text = cStr(" + n + ")", 8);
          line(test("lst_", "ListBox") + ".lst_" + c + ".ListIndex = " + n, 8);
        } else {
          // The extra parentheses make Visual Basic evaluate the Text property first and pass the
          // plain result.
          line(test("txt_", "TextBox") + n + " = WPU_MATH.MATH.VALUE((.txt_" + c + ".Text))", 8);
          line(test("lst_", "ListBox") + n + " = .lst_" + c + ".ListIndex", 8);
        }
      } else if (t == "BOOLEAN") {
        if (!saving) {
          // A CheckBox takes 0 or 1 while True is -1 in Visual Basic, so Abs(CLng(True)) gives the
          // 1 it needs. An OptionButton takes the Boolean as it is. On saving, any value other
          // than 0 counts as True, including the greyed state 2.
          line(test("opt_", "CheckBox") + ".opt_" + c + ".Value = Abs(Clng(" + n + "))", 8);
          line(test("opt_", "OptionButton") + ".opt_" + c + ".Value = " + n, 8);
        } else {
          line(test("opt_", "CheckBox") + n + " = (.opt_" + c + ".Value <> 0 )", 8);
          line(test("opt_", "OptionButton") + n + " = .opt_" + c + ".Value", 8);
        }
      } else if (t == "DATE") {
        line(saving ? n + " = .dat_" + c + ".Value" : ".dat_" + c + ".Value = " + n, 8);
      }
    }
  }

  void dialogFunction(const std::string& header, bool saving) {
    line(header);
    empty();
    // A dialog need not have a control for every member: the row for a missing one raises an
    // error, which is passed over, and the next row runs.
    line("On Local Error Resume Next", 4);
    indentOnly();
    line("With pDialog", 4);
    bindingLines(saving);
    line("End With ", 4);
    empty();
    line("End Function");
    empty();
  }

  void dialogBinding() {
    dialogFunction("Public Function DLGLOAD(ByVal pDialog AS Variant) As Boolean", false);
    dialogFunction(
        "Public Function DLGSAVE(ByVal pDialog As Variant, Optional ByVal pShowErrors AS Boolean = True ) As Boolean",
        true);
  }

  // The design's own text closes the class: after the banner, as stored, then one indent without
  // a line break.
  void customAdditions() {
    sectionBanner("Custom additions");
    line(d_.CUSTOM);
    indentOnly();
  }

  cls_Class& d_;
  bool attributes_;
  bool collection_ = false;
  std::vector<Ref<cls_Member>> members_;
  std::string out_;
};

}  // namespace

// Returns the finished text and leaves pDesign unchanged. The local reference work keeps the copy
// alive for as long as the Writer refers to it.
std::string hCompile(const Ref<cls_Class>& pDesign, bool pAttributes) {
  // The working copy: the forced switches and the lock members never reach the open design.
  auto work = make<cls_Class>();
  work->DATA()->COPY(pDesign);
  // The direct and lock functions are written in terms of DATABASE and the entry type, neither of
  // which exists without a type, so their switches are turned off here.
  if (trimmed(work->DATABASE_TYPE).empty()) {
    work->DATABASE_ADVANCED = false;
    work->DATABASE_LOCK = false;
  }
  if (work->DATA_LOCK) {
    // The two names must match .LOCKID and .LOCKED in lockFunctions, which a collection of such
    // entries uses. They are added before the Writer is built, because it reads the member list
    // only in its constructor.
    for (const auto& [name, type] : {std::pair{"LOCKID", "String"}, std::pair{"LOCKED", "Boolean"}}) {
      auto lock = make<cls_Member>();
      lock->MNAME = name;
      lock->MTYPE = type;
      work->MEMBERS()->DATABASE()->add(lock);
    }
  }
  return Writer(work, pAttributes).run();
}

}  // namespace zrv::oskaby
