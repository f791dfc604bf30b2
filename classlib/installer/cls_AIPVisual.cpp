/*
 * Registers three record classes with the library and gives two of them their own storage code.
 * cls_AIPVisual has no field list: it stores, reads, copies and packs its ID, then the background,
 * then the dialogs, handing each part's share to that part's DATA(). Values are read back in
 * sequence, so dataStore and dataRead must keep the same order. The background has a reader of its
 * own that survives single bad values.
 */
#include "classlib/installer/cls_AIPVisual.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPVisualBack, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPVisualBack;
  c.field("TEXT", &C::TEXT);
  c.field("TEXTCOLOR", &C::TEXTCOLOR);
  c.field("TEXTSHADOW", &C::TEXTSHADOW);
  c.field("TEXTBOLD", &C::TEXTBOLD);
  c.field("TEXTITALIC", &C::TEXTITALIC);
  c.field("TEXTFONT", &C::TEXTFONT);
  c.field("COLORTOP", &C::COLORTOP);
  c.field("COLORBOTTOM", &C::COLORBOTTOM);
  c.field("IMAGE", &C::IMAGE);
  c.field("IMAGEMODE", &C::IMAGEMODE);
  c.field("NOBACK", &C::NOBACK);
  c.field("EFFECT", &C::EFFECT);
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("PARSE", &C::PARSE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_AIPVisualDialogs, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPVisualDialogs;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("SPLASH", &C::SPLASH);
  c.field("HEADER", &C::HEADER);
  c.field("R1", &C::R1);
  c.field("R2", &C::R2);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("PARSE", &C::PARSE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_AIPVisual, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPVisual;
  c.propSet("BACK", &C::BACK, &C::setBACK);
  c.propSet("DIALOGS", &C::DIALOGS, &C::setDIALOGS);
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("PARSE", &C::PARSE);
  c.implements("tmp_Data");
}

void cls_AIPVisualBack::dataRead(const Ref<tmp_FileIO>& pFile) {
  std::string version;
  try {
    // A version that cannot be read ends the read with the members unchanged. The text is
    // upper-cased first, so kVersion can match only while it holds no lower-case letters.
    version = upper(pFile->READFNC().toString());
  } catch (const Error&) {
    return;
  }
  if (version != kVersion) {
    readstop::mark();
    return;
  }
  try {
    DATA()->letID(pFile->READFNC());
  } catch (const Error&) {
  }
  // The try stands inside the visitor: around the whole loop, the first bad value would end the
  // reading of the later fields.
  data_record::eachField(*this, [&](auto& field) {
    try {
      data_record::readField(pFile, field);
    } catch (const Error&) {
    }
  });
}

void cls_AIPVisual::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant(kVersion), DATA()->ID()};
  pFile->STORE(head);
  BACK()->DATA()->STORE(pFile);
  DIALOGS()->DATA()->STORE(pFile);
}

void cls_AIPVisual::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  BACK()->DATA()->READ(pFile);
  DIALOGS()->DATA()->READ(pFile);
}

void cls_AIPVisual::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_AIPVisual*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  // Set before the self test, so copying an object onto itself also counts as done.
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  BACK()->DATA()->COPY(other->BACK());
  DIALOGS()->DATA()->COPY(other->DIALOGS());
}

void cls_AIPVisual::dataPack(std::string& pcPackage) {
  const Variant values[] = {DATA()->ID(), Variant(BACK()->DATA()->PACKAGE()), Variant(DIALOGS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(values);
}

void cls_AIPVisual::dataUnpack(std::string& prPackage) {
  std::string key;
  // A target that unpack leaves untouched reaches unpackPart still carrying this mark.
  Variant back = aip_parts::notUnpacked();
  Variant dialogs = aip_parts::notUnpacked();
  Variant targets[] = {Variant::ref(key), Variant::ref(back), Variant::ref(dialogs)};
  mdl_package::unpack(prPackage, targets);
  aip_parts::unpackPart(BACK(), back);
  aip_parts::unpackPart(DIALOGS(), dialogs);
  // Set last: when unpacking a part raises, the old ID stays.
  DATA()->letID(Variant(std::move(key)));
}

}  // namespace zrv::stavik
