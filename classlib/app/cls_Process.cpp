/*
 * Holds the state of a long operation's progress and passes changes to subscribers as events. A
 * process creates its levels on demand and gives each a weak link back, through which the level's
 * START, UPDATE and DONE raise events on the process. CSTART, CUPDATE and CDONE first correct the
 * main and sub level, then raise, so handlers see values already in range.
 */
#include "classlib/app/cls_Process.h"

#include "classlib/Library.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ProcessLevel, kLibrary, ClassKind::NotCreatable, "") {
  c.field("VALUE", &cls_ProcessLevel::VALUE);
  c.field("MIN", &cls_ProcessLevel::MIN);
  c.field("MAX", &cls_ProcessLevel::MAX);
  c.field("TEXT", &cls_ProcessLevel::TEXT);
  c.field("DETAILS", &cls_ProcessLevel::DETAILS);
  // Late-bound callers get their defaults from this list, C++ callers from the header; the two
  // must agree.
  c.method("START", &cls_ProcessLevel::START,
           {opt("pText", ""), opt("pDetails", ""), opt("pMin", 0.0), opt("pMax", 100.0)});
  c.method("UPDATE", &cls_ProcessLevel::UPDATE);
  c.method("DONE", &cls_ProcessLevel::DONE);
  c.method("CLEAR", &cls_ProcessLevel::CLEAR);
}

ZRV_CLASS(cls_Process, kLibrary, ClassKind::Creatable, "") {
  c.field("TITLE", &cls_Process::TITLE);
  c.prop("CURLEVEL", &cls_Process::CURLEVEL, &cls_Process::setCURLEVEL);
  c.get("MAINLEVEL", &cls_Process::MAINLEVEL);
  c.get("SUBLEVEL", &cls_Process::SUBLEVEL);
  c.get("LEVEL", &cls_Process::LEVEL, {opt("pLevel", int32_t{-1})});
  c.get("LD", &cls_Process::LD, {opt("pLevel", int32_t{-1})});
  c.method("CSTART", &cls_Process::CSTART);
  c.method("CUPDATE", &cls_Process::CUPDATE);
  c.method("CDONE", &cls_Process::CDONE);
  c.prop("ABORT", &cls_Process::ABORT, &cls_Process::setABORT);
  c.get("BATCH", &cls_Process::BATCH);
  c.get("ERRORS", &cls_Process::ERRORS);
  c.event("START", &cls_Process::START);
  c.event("UPDATE", &cls_Process::UPDATE);
  c.event("DONE", &cls_Process::DONE);
  c.event("LEVELUPDATE", &cls_Process::LEVELUPDATE, {"pLevel"});
  c.event("LEVELSTART", &cls_Process::LEVELSTART, {"pLevel"});
  c.event("LEVELDONE", &cls_Process::LEVELDONE, {"pLevel"});
  c.event("First", &cls_Process::First);
}

void cls_ProcessLevel::START(const std::string& pText, const std::string& pDetails, double pMin, double pMax) {
  TEXT = pText;
  DETAILS = pDetails;
  MIN = pMin;
  MAX = pMax;
  VALUE = pMin;
  // All fields are set before the event, so a handler reads the new state. The locked pointer
  // keeps the process alive while its handlers run.
  if (auto p = process_.get()) p->LEVELSTART.raise(std::static_pointer_cast<cls_ProcessLevel>(shared_from_this()));
}

void cls_ProcessLevel::UPDATE() {
  if (auto p = process_.get()) p->LEVELUPDATE.raise(std::static_pointer_cast<cls_ProcessLevel>(shared_from_this()));
}

void cls_ProcessLevel::DONE() {
  if (auto p = process_.get()) p->LEVELDONE.raise(std::static_pointer_cast<cls_ProcessLevel>(shared_from_this()));
}

void cls_ProcessLevel::CLEAR() {
  VALUE = MIN = MAX = 0;
  TEXT.clear();
  DETAILS.clear();
}

// The MIN test comes last and so decides when the bounds are crossed: MIN 10, MAX 5, VALUE 7 goes
// to 5, then to 10.
void cls_ProcessLevel::clamp() {
  if (!hasRange()) return;
  if (VALUE > MAX) VALUE = MAX;
  if (VALUE < MIN) VALUE = MIN;
}

// Made here, and useBatch ignores null, so BATCH gives an object from the start.
cls_Process::cls_Process() : batch_(make<cls_ProcessBatch>()) {}

Ref<cls_ProcessLevel> cls_Process::LEVEL(int32_t pLevel) {
  // With curLevel_ at 2, LEVEL(-1) gives level 2; a negative curLevel_ falls back to the main
  // level.
  if (pLevel < 0) pLevel = curLevel_ < 0 ? ID_ProcLevel_Main : curLevel_;
  Ref<cls_ProcessLevel>& level = levels_[pLevel];
  if (!level) {
    level = make<cls_ProcessLevel>();
    // The link needs shared_from_this, which works only once the process has an owner; levels
    // therefore cannot be made in the constructor.
    level->process_ = std::static_pointer_cast<cls_Process>(shared_from_this());
  }
  return level;
}

// Creates either level if it is not there yet. A fresh level has the range 0 to 0, so a VALUE of
// 50 set without MIN and MAX becomes 0 here.
void cls_Process::clampMainAndSub() {
  MAINLEVEL()->clamp();
  SUBLEVEL()->clamp();
}

void cls_Process::CSTART() {
  clampMainAndSub();
  START.raise();
}

void cls_Process::CUPDATE() {
  clampMainAndSub();
  UPDATE.raise();
}

void cls_Process::CDONE() {
  clampMainAndSub();
  DONE.raise();
}

Ref<cls_ProcessErrors> cls_Process::ERRORS() {
  if (!errors_) errors_ = make<cls_ProcessErrors>();
  return errors_;
}

void cls_Process::useBatch(Ref<cls_ProcessBatch> batch) {
  if (batch) batch_ = std::move(batch);
}

}  // namespace zrv::stavik
