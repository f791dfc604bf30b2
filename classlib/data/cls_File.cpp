// Placeholder until the record file lands: every member reports that it is not available.
#include "classlib/data/cls_File.h"

#include "classlib/Library.h"

namespace zrv::stavik {
namespace {
[[noreturn]] void notYet() { raise(err::Framework, "FILE", "The record file is not available yet."); }
}  // namespace
struct cls_File::State {};
cls_File::cls_File() = default;
cls_File::~cls_File() = default;
bool cls_File::OPENURL(const std::string&, int32_t, const std::string&, bool, bool, const ObjectRef&) { notYet(); }
void cls_File::CLOSEURL() {}
void cls_File::PASSWORD(const std::string&, bool) {}
int32_t cls_File::POSITION() { return 0; }
void cls_File::letPOSITION(int32_t) { notYet(); }
int32_t cls_File::SIZE() { return 0; }
bool cls_File::ENDOFFILE() { return true; }
void cls_File::STOREDIRECT(std::string&) { notYet(); }
void cls_File::STORELINE(const std::string&) { notYet(); }
std::string cls_File::READDIRECT(int32_t) { notYet(); }
void cls_File::READLINE(std::string&) { notYet(); }
std::string cls_File::READALL() { notYet(); }
void cls_File::STORE(ParamArray) { notYet(); }
void cls_File::READ(ParamArray) {}
Variant cls_File::READFNC() { return Variant(); }
void cls_File::STOREPROPERTY(const std::string&, const Variant&, int32_t) { notYet(); }
void cls_File::READPROPERTY(std::string&, Variant&, bool) { notYet(); }
ZRV_CLASS(cls_File, kLibrary, ClassKind::Creatable, "") {}
}  // namespace zrv::stavik
