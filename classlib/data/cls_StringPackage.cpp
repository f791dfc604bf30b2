// Placeholder until the string package lands.
#include "classlib/data/cls_StringPackage.h"

#include "classlib/Library.h"

namespace zrv::stavik {
namespace {
[[noreturn]] void notYet() { raise(err::Framework, "PACKAGE", "The string package is not available yet."); }
}  // namespace
struct cls_StringPackage::State {};
cls_StringPackage::cls_StringPackage() = default;
cls_StringPackage::~cls_StringPackage() = default;
bool cls_StringPackage::OPENBUFFER(std::string&, int32_t, const std::string&, bool, bool, const ObjectRef&) { notYet(); }
std::string cls_StringPackage::CLOSEBUFFER() { return std::string(); }
void cls_StringPackage::PASSWORD(const std::string&, bool) {}
bool cls_StringPackage::OPENED() const { return false; }
int32_t cls_StringPackage::SIZE() { return 0; }
bool cls_StringPackage::ENDOFFILE() { return true; }
int32_t cls_StringPackage::POSITION() { return 0; }
void cls_StringPackage::letPOSITION(int32_t) { notYet(); }
void cls_StringPackage::STOREDIRECT(std::string&) { notYet(); }
void cls_StringPackage::STORELINE(const std::string&) { notYet(); }
void cls_StringPackage::READLINE(std::string&) { notYet(); }
std::string cls_StringPackage::READDIRECT(int32_t) { notYet(); }
std::string cls_StringPackage::READALL() { notYet(); }
void cls_StringPackage::READ(ParamArray) { notYet(); }
Variant cls_StringPackage::READFNC() { notYet(); }
void cls_StringPackage::STORE(ParamArray) { notYet(); }
void cls_StringPackage::STOREPROPERTY(const std::string&, const Variant&, int32_t) { notYet(); }
void cls_StringPackage::READPROPERTY(std::string&, Variant&, bool) { notYet(); }
ZRV_CLASS(cls_StringPackage, kLibrary, ClassKind::Creatable, "") {}
}  // namespace zrv::stavik
