/*
 * Exposes the batch hooks to late-bound callers and gives each an empty body, so a plain process
 * needs no host.
 */
#include "classlib/app/cls_ProcessBatch.h"

#include "classlib/Library.h"

namespace zrv::stavik {

// These are pointers to virtual members, so a call through them runs the override of the object's
// own class.
ZRV_CLASS(cls_ProcessBatch, kLibrary, ClassKind::NotCreatable, "") {
  c.method("INIT", &cls_ProcessBatch::INIT, {"pText"});
  c.method("add", &cls_ProcessBatch::add, {"pText", "pID"});
  c.method("CHECK", &cls_ProcessBatch::CHECK, {"pID"});
  c.method("ERROR", &cls_ProcessBatch::ERROR, {"pID"});
  c.method("DONE", &cls_ProcessBatch::DONE);
  c.method("CLEAR", &cls_ProcessBatch::CLEAR);
}

void cls_ProcessBatch::INIT(const std::string&) {}
void cls_ProcessBatch::add(const std::string&, const Variant&) {}
void cls_ProcessBatch::CHECK(const Variant&) {}
void cls_ProcessBatch::ERROR(const Variant&) {}
void cls_ProcessBatch::DONE() {}
void cls_ProcessBatch::CLEAR() {}

}  // namespace zrv::stavik
