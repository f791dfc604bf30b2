// Sound through the engine's wave slots and MIDI player: one loaded wave (cls_GESound), the sound
// service with its off switch (cls_GESounds, SOUNDS of the engine object), a sound effect of a
// start, a looping main and an end part with a play counter (cls_GEWave, a data object), and the
// list of such effects loaded by file name (cls_GEWaves).
//
// Every operation asks DISABLED of the thread's shared SOUNDS first and does nothing while it is
// True. A prepared part holds an engine slot for the life of the process (the engine frees none).
//
// Wave record "1.0": "1.0", DATA.ID as it is, FILESOUND, FILESTART, FILEEND, PLAYING, LOOPING;
// packed as the same six values without the version, the identifier coming back as a text. The
// public ID is a field of its own: neither stored, packed nor copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::lomast {

class cls_GESound : public Object {
  ZRV_OBJECT(cls_GESound)
 public:
  // A loaded sound is stopped when it goes.
  ~cls_GESound() override;

  int32_t ID = 0;
  bool LOOPING = false;
  std::string FILE;

  void LOAD(const std::string& pFile);
  void PLAY(bool pLoop);
  void HOLD();
};

class cls_GESounds : public Object {
  ZRV_OBJECT(cls_GESounds)
 public:
  bool DISABLED = false;

  // pPlayFrom and pPlayTo in seconds, -1 for the whole file; loops 0 and 1 play once, negative
  // loops without end.
  void MID(const std::string& pFile, int32_t pLoops = 0, double pPlayFrom = -1, double pPlayTo = -1);
  // Plays a wave file at once, replacing the last one WAVE played ("" stops it).
  void WAVE(const std::string& pFile);
  int32_t COUNT() { return static_cast<int32_t>(vItem.size()); }
  Ref<cls_GESound> CREATE();
  Ref<cls_GESound> LOAD(const std::string& pFile);
  // Opens the engine's sound once (not while DISABLED).
  void INIT();

 private:
  std::vector<Ref<cls_GESound>> vItem;
  bool vInitialised = false;
};

class cls_GEWave : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_GEWave)
 public:
  cls_GEWave();

  std::string ID;
  std::string FILESOUND;
  std::string FILESTART;
  std::string FILEEND;
  int32_t PLAYING = 0;
  bool LOOPING = true;

  void FILL(const std::string& pFile, const std::string& pFileStart, const std::string& pFileEnd, bool pLooping);
  void THINK() {}
  // The first PLAY starts the main part (stopping a sounding end part); later ones only count.
  void PLAY();
  // Counts down; the last HOLD stops the main part and plays the end part once.
  void HOLD();

  // The prepared parts (null while not prepared), for callers that look at the slots.
  const Ref<cls_GESound>& mainSound() const { return vSound; }
  const Ref<cls_GESound>& startSound() const { return vStart; }
  const Ref<cls_GESound>& endSound() const { return vEnd; }

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;

 private:
  // Loads every part whose file is named, not yet loaded and present (a missing file is skipped
  // and tried again next time).
  void prepare();
  Ref<cls_GESound> vSound;
  Ref<cls_GESound> vStart;
  Ref<cls_GESound> vEnd;
};

enum enm_GEWaveFind : int32_t { ID_WaveFind_ID = 0, ID_WaveFind_Index = 1, ID_WaveFind_File = 2 };

class cls_GEWaves : public Object {
  ZRV_OBJECT(cls_GEWaves)
 public:
  int32_t COUNT() { return static_cast<int32_t>(vItem.size()); }
  // A wave of the file with the companions "-start.wav" or "-s.wav" and "-end.wav" or "-e.wav"
  // beside it; ID and FILESOUND in upper case; looping when a companion was found, else pLoop.
  void LOAD(const std::string& pFile, bool pLoop = true);
  // pFindWhat 0: by ID, 1: by index (1 ... COUNT), 2: by FILESOUND; Nothing without a match.
  Ref<cls_GEWave> ITEM(const Variant& pFind, int32_t pFindWhat = ID_WaveFind_ID);
  void THINK();
  void HOLD();
  void DEINIT() { HOLD(); }

 private:
  cls_GEWave& at(size_t i);
  std::vector<Ref<cls_GEWave>> vItem;
};

// The thread's shared sound service (SOUNDS of the shared engine object).
Ref<cls_GESounds> sharedSounds();

}  // namespace zrv::lomast
