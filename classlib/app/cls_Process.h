// The progress object that long operations take as their optional pProcess.
//
// An operation reports through levels (cls_ProcessLevel): the main level (0), the sub level (1)
// and the batch level (2), each with a range (MIN, MAX), a position (VALUE) and two texts, plus a
// batch part (cls_ProcessBatch) for lists of steps and an error list (ERRORS). A host (a progress
// window, a status line) subscribes to the events and shows what they carry; setting a level's
// fields raises nothing, only the explicit calls do, synchronously:
//
//   CSTART / CUPDATE / CDONE    bring the main and sub level's VALUE inside [MIN, MAX] (a level
//                               whose MIN and MAX are both -1 has no range and stays as it is),
//                               then raise START / UPDATE / DONE
//   level.START / UPDATE / DONE raise LEVELSTART / LEVELUPDATE / LEVELDONE with that level
//
// The operation polls ABORT (set by the host or the caller; the object never sets or clears it).
// Levels know their process through a weak link, so a level kept by a host does not keep the
// process alive, and a level whose process is gone raises nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_ProcessLevel : int32_t {
  ID_ProcLevel_Main = 0,
  ID_ProcLevel_Sub = 1,
  ID_ProcLevel_Batch = 2,
};

class cls_Process;
class cls_ProcessBatch;
class cls_ProcessErrors;

class cls_ProcessLevel : public Object {
  ZRV_OBJECT(cls_ProcessLevel)
 public:
  double VALUE = 0;
  double MIN = 0;
  double MAX = 0;
  std::string TEXT;
  std::string DETAILS;

  // Sets TEXT, DETAILS, MIN, MAX and VALUE = pMin, then raises LEVELSTART on the process.
  void START(const std::string& pText = std::string(), const std::string& pDetails = std::string(), double pMin = 0,
             double pMax = 100);
  // Raise LEVELUPDATE and LEVELDONE on the process.
  void UPDATE();
  void DONE();
  // Values 0, texts empty; raises nothing.
  void CLEAR();

  // Whether the level has a range (MIN and MAX not both -1).
  bool hasRange() const { return !(MIN == -1 && MAX == -1); }
  // VALUE brought inside [MIN, MAX] when the level has a range (MIN wins when MIN > MAX).
  void clamp();

 private:
  friend class cls_Process;
  WeakLink<cls_Process> process_;
};

class cls_Process : public Object {
  ZRV_OBJECT(cls_Process)
 public:
  cls_Process();

  std::string TITLE;

  // The level LEVEL gives without a level number (enm_ProcessLevel; a new object: main).
  int32_t CURLEVEL() const { return curLevel_; }
  void setCURLEVEL(int32_t pLevel) { curLevel_ = pLevel; }
  Ref<cls_ProcessLevel> MAINLEVEL() { return LEVEL(ID_ProcLevel_Main); }
  Ref<cls_ProcessLevel> SUBLEVEL() { return LEVEL(ID_ProcLevel_Sub); }
  // The level object of that number, created on first use and then always the same; a missing or
  // negative number means CURLEVEL.
  Ref<cls_ProcessLevel> LEVEL(int32_t pLevel = -1);
  // The same as LEVEL.
  Ref<cls_ProcessLevel> LD(int32_t pLevel = -1) { return LEVEL(pLevel); }

  void CSTART();
  void CUPDATE();
  void CDONE();

  bool ABORT() const { return abort_; }
  void setABORT(bool pValue) { abort_ = pValue; }

  Ref<cls_ProcessBatch> BATCH() const { return batch_; }
  // The error list, made at its first use and kept for the life of the object.
  Ref<cls_ProcessErrors> ERRORS();

  // Events, in the order of the class's interface. First is declared for hosts that subscribe to
  // it; nothing raises it.
  Event<> START;
  Event<> UPDATE;
  Event<> DONE;
  Event<const Ref<cls_ProcessLevel>&> LEVELUPDATE;
  Event<const Ref<cls_ProcessLevel>&> LEVELSTART;
  Event<const Ref<cls_ProcessLevel>&> LEVELDONE;
  Event<> First;

  // For C++ hosts that show batches themselves: replaces the batch part with a subclass whose hooks
  // do something. Nothing (null) is ignored.
  void useBatch(Ref<cls_ProcessBatch> batch);

 private:
  void clampMainAndSub();

  int32_t curLevel_ = ID_ProcLevel_Main;
  bool abort_ = false;
  std::map<int32_t, Ref<cls_ProcessLevel>> levels_;
  Ref<cls_ProcessBatch> batch_;
  Ref<cls_ProcessErrors> errors_;
};

}  // namespace zrv::stavik
