// The sound classes (cls_GESound.h) over the bridge's GE_Sound_ functions.
#include <limits>

#include "classlib/data/DataRecord.h"
#include "classlib/data/mdl_package.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "engineclasses/KeyedCollection.h"
#include "engineclasses/Library.h"
#include "engineclasses/cls_GE.h"
#include "engineclasses/cls_GESound.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Error.h"

namespace zrv::lomast {

using namespace mdl_Vessik;
using stavik::ownedBy;
using stavik::tmp_Data;
using stavik::tmp_FileIO;

// Plays sounds through the GE_Sound_ bridge on two levels. The shared sounds service starts the
// bridge once, makes single sounds and keeps a reference to them, and its DISABLED flag gates the
// bridge calls outside the sound's destructor. Above it, a wave names up to three files, loads
// them when it is first played or held, and counts its plays so that overlapping users share one
// running sound. The wave list finds companion files by their names and passes THINK and HOLD on
// to its waves.
Ref<cls_GESounds> sharedSounds() { return mdl_Global::hEngine()->SOUNDS(); }

namespace {

bool soundEnabled() { return !sharedSounds()->DISABLED; }

bool waveFileExists(const std::string& pFile) { return stavik::mdl_Global::hFile()->EXISTS(pFile); }

}  // namespace

// ---- cls_GESound -------------------------------------------------------------------------------

ZRV_CLASS(cls_GESound, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GESound;
  c.field("ID", &C::ID);
  c.field("LOOPING", &C::LOOPING);
  c.field("FILE", &C::FILE);
  c.method("LOAD", &C::LOAD, {"pFile"});
  c.method("PLAY", &C::PLAY, {"pLoop"});
  c.method("HOLD", &C::HOLD);
}

cls_GESound::~cls_GESound() {
  // Only a sound that was loaded holds a slot of its own to stop; the engine and the shared
  // service may already be gone when the last sounds go with the thread, so nothing is asked of
  // them and nothing raised here reaches anyone.
  if (ID == 0 && FILE.empty()) return;
  // Destructors are noexcept by default, so an Error that left this one would end the program.
  try {
    GE_Sound_Stop(ID);
  } catch (const Error&) {
  }
}

// While sounds are disabled ID and FILE stay untouched, which lets the destructor of a sound that
// was never loaded return early. FILE is set after the bridge call, so a load that raises does not
// record the new name.
void cls_GESound::LOAD(const std::string& pFile) {
  if (!soundEnabled()) return;
  ID = GE_Sound_Load(pFile.c_str());
  FILE = pFile;
}

// Stops the slot before starting it, so a second PLAY restarts the sound. LOOPING records the last
// request only; HOLD does not reset it.
void cls_GESound::PLAY(bool pLoop) {
  if (!soundEnabled()) return;
  HOLD();
  LOOPING = pLoop;
  GE_Sound_Play(ID, pLoop ? -1 : 0);
}

void cls_GESound::HOLD() {
  if (soundEnabled()) GE_Sound_Stop(ID);
}

// ---- cls_GESounds ------------------------------------------------------------------------------

ZRV_CLASS(cls_GESounds, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GESounds;
  c.field("DISABLED", &C::DISABLED);
  c.method("MID", &C::MID, {"pFile", opt("pLoops", 0), opt("pPlayFrom", -1.0), opt("pPlayTo", -1.0)});
  c.method("WAVE", &C::WAVE, {"pFile"});
  c.method("COUNT", &C::COUNT);
  c.method("CREATE", &C::CREATE);
  c.method("LOAD", &C::LOAD, {"pFile"});
  c.method("INIT", &C::INIT);
}

// CREATE and LOAD call this each time, and the flag lets one call through. While DISABLED is set
// the flag stays false, so the bridge can still be started after sounds are enabled. The flag is
// set before the call, so a start that raises is not tried again.
void cls_GESounds::INIT() {
  if (DISABLED || vInitialised) return;
  vInitialised = true;
  GE_Sound_Init();
}

void cls_GESounds::MID(const std::string& pFile, int32_t pLoops, double pPlayFrom, double pPlayTo) {
  if (!DISABLED) GE_Sound_Midi(pFile.c_str(), pLoops, pPlayFrom, pPlayTo);
}

void cls_GESounds::WAVE(const std::string& pFile) {
  if (!DISABLED) GE_Sound_Wave(pFile.c_str());
}

Ref<cls_GESound> cls_GESounds::CREATE() {
  INIT();
  vItem.push_back(make<cls_GESound>());
  return vItem.back();
}

// Each call adds a new entry, even for a file loaded before. With sounds disabled the caller still
// gets a sound object, just one with nothing loaded, so the result needs no null test.
Ref<cls_GESound> cls_GESounds::LOAD(const std::string& pFile) {
  INIT();
  vItem.push_back(make<cls_GESound>());
  Ref<cls_GESound> sound = vItem.back();
  sound->LOAD(pFile);
  return sound;
}

// ---- cls_GEWave --------------------------------------------------------------------------------

ZRV_CLASS(cls_GEWave, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEWave;
  c.field("ID", &C::ID);
  c.field("FILESOUND", &C::FILESOUND);
  c.field("FILESTART", &C::FILESTART);
  c.field("FILEEND", &C::FILEEND);
  c.field("PLAYING", &C::PLAYING);
  c.field("LOOPING", &C::LOOPING);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("FILL", &C::FILL, {"pFile", "pFileStart", "pFileEnd", "pLooping"});
  c.method("THINK", &C::THINK);
  c.method("PLAY", &C::PLAY);
  c.method("HOLD", &C::HOLD);
  c.implements("tmp_Data");
}

cls_GEWave::cls_GEWave() = default;

// Records the names only; no file is opened until prepare runs from PLAY or HOLD.
void cls_GEWave::FILL(const std::string& pFile, const std::string& pFileStart, const std::string& pFileEnd,
                      bool pLooping) {
  FILESOUND = pFile;
  FILESTART = pFileStart;
  FILEEND = pFileEnd;
  LOOPING = pLooping;
}

void cls_GEWave::prepare() {
  for (auto [file, sound] : {std::pair{&FILESOUND, &vSound}, std::pair{&FILESTART, &vStart}, std::pair{&FILEEND, &vEnd}}) {
    // A filled slot is kept, so repeated PLAY and HOLD calls load a file once. A missing file
    // leaves its slot null and is looked for again on the next call.
    if (file->empty() || *sound || !waveFileExists(*file)) continue;
    *sound = sharedSounds()->LOAD(*file);
  }
}

// Counts users instead of restarting: PLAY, PLAY, HOLD, HOLD takes PLAYING through 1, 2, 1, 0, and
// the sound starts at the first call and stops at the last. Without a main sound the count does
// not move.
void cls_GEWave::PLAY() {
  prepare();
  if (!vSound) return;
  if (PLAYING == 0) {
    // The end sound of the previous run may still be heard when a new run starts.
    if (vEnd) vEnd->HOLD();
    vSound->PLAY(LOOPING);
  }
  // Tested before the increment, because overflowing a signed integer is undefined behaviour.
  if (PLAYING == std::numeric_limits<int32_t>::max()) raise(err::Overflow);
  ++PLAYING;
}

// A HOLD with no matching PLAY does nothing, so the count does not drop below zero and a silent
// wave does not play its end sound.
void cls_GEWave::HOLD() {
  prepare();
  if (!vSound || PLAYING == 0) return;
  --PLAYING;
  if (PLAYING != 0) return;
  vSound->HOLD();
  if (vEnd) vEnd->PLAY(false);
}

void cls_GEWave::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("1.0"),      DATA()->ID(),       Variant(FILESOUND), Variant(FILESTART),
                     Variant(FILEEND),    Variant(PLAYING),   Variant(LOOPING)};
  pFile->STORE(items);
}

// Reads in the order dataStore writes: version, ID, then the five fields, filled through
// references. If the version is not accepted the wave keeps its values.
void cls_GEWave::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!stavik::data_record::readVersion(*pFile, "1.0")) return;
  DATA()->letID(pFile->READFNC());
  Variant items[] = {Variant::ref(FILESOUND), Variant::ref(FILESTART), Variant::ref(FILEEND), Variant::ref(PLAYING),
                     Variant::ref(LOOPING)};
  pFile->READ(items);
}

// Copies names and state but not the loaded sounds; prepare fills this wave's empty slots from the
// copied names.
void cls_GEWave::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_GEWave*>(stavik::objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  FILESOUND = other->FILESOUND;
  FILESTART = other->FILESTART;
  FILEEND = other->FILEEND;
  PLAYING = other->PLAYING;
  LOOPING = other->LOOPING;
}

void cls_GEWave::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(),     Variant(FILESOUND), Variant(FILESTART),
                     Variant(FILEEND), Variant(PLAYING),   Variant(LOOPING)};
  pcPackage = stavik::mdl_package::pack(items);
}

// Unpacks into locals first, so an unpack that raises leaves the wave as it was. The order of the
// targets must match dataPack, which writes no version.
void cls_GEWave::dataUnpack(std::string& prPackage) {
  std::string id;
  std::string sound = FILESOUND, start = FILESTART, end = FILEEND;
  int32_t playing = PLAYING;
  bool looping = LOOPING;
  Variant targets[] = {Variant::ref(id),  Variant::ref(sound),   Variant::ref(start),
                       Variant::ref(end), Variant::ref(playing), Variant::ref(looping)};
  stavik::mdl_package::unpack(prPackage, targets);
  FILESOUND = std::move(sound);
  FILESTART = std::move(start);
  FILEEND = std::move(end);
  PLAYING = playing;
  LOOPING = looping;
  DATA()->letID(Variant(std::move(id)));
}

void cls_GEWave::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GEWave>(); }

// ---- cls_GEWaves -------------------------------------------------------------------------------

ZRV_CLASS(cls_GEWaves, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEWaves;
  c.method("COUNT", &C::COUNT);
  c.method("LOAD", &C::LOAD, {"pFile", opt("pLoop", true)});
  c.method("ITEM", &C::ITEM, {"pFind", opt("pFindWhat", 0)});
  c.method("THINK", &C::THINK);
  c.method("HOLD", &C::HOLD);
  c.method("DEINIT", &C::DEINIT);
}

// LOAD adds its slot before the wave exists, so a slot may be null; it gets a blank wave here. The
// index is not checked and must be below vItem.size().
cls_GEWave& cls_GEWaves::at(size_t i) {
  if (!vItem[i]) vItem[i] = make<cls_GEWave>();
  return *vItem[i];
}

void cls_GEWaves::LOAD(const std::string& pFile, bool pLoop) {
  vItem.emplace_back();
  auto url = stavik::mdl_Global::hString()->URL();
  const std::string base = url->NOPOSTFIX(pFile);
  // Returns the first companion that exists, the long form before the short. With base "door" the
  // start sound is door-start.wav, else door-s.wav, else an empty name, which prepare skips.
  const auto companion = [&](const char* longForm, const char* shortForm) {
    if (waveFileExists(base + longForm)) return base + longForm;
    if (waveFileExists(base + shortForm)) return base + shortForm;
    return std::string();
  };
  const std::string start = companion("-start.wav", "-s.wav");
  const std::string end = companion("-end.wav", "-e.wav");
  auto wave = make<cls_GEWave>();
  wave->ID = keyText(url->PREFIX(pFile));
  // Any companion forces looping, even when pLoop is false. ID and file name are stored in keyText
  // form because ITEM compares them with a key made the same way.
  wave->FILL(keyText(pFile), start, end, !start.empty() || !end.empty() ? true : pLoop);
  vItem.back() = wave;
}

// Positions count from 1, so 1 gives vItem[0]; 0 or a position past COUNT gives null, as does an
// unknown kind of search. Among duplicates the first match wins.
Ref<cls_GEWave> cls_GEWaves::ITEM(const Variant& pFind, int32_t pFindWhat) {
  if (pFindWhat == ID_WaveFind_Index) {
    const int32_t i = pFind.toLong();
    if (i < 1 || i > COUNT()) return nullptr;
    // Called for its side effect: it fills a null slot before the reference is returned.
    at(static_cast<size_t>(i - 1));
    return vItem[static_cast<size_t>(i - 1)];
  }
  if (pFindWhat != ID_WaveFind_ID && pFindWhat != ID_WaveFind_File) return nullptr;
  const std::string key = keyText(pFind.toString());
  for (size_t i = 0; i < vItem.size(); ++i) {
    cls_GEWave& w = at(i);
    if ((pFindWhat == ID_WaveFind_ID ? w.ID : w.FILESOUND) == key) return vItem[i];
  }
  return nullptr;
}

void cls_GEWaves::THINK() {
  for (size_t i = 0; i < vItem.size(); ++i) at(i).THINK();
}

// Takes one play off each wave and does not silence them outright: a wave with PLAYING at 3 goes
// to 2 and sounds on.
void cls_GEWaves::HOLD() {
  for (size_t i = 0; i < vItem.size(); ++i) at(i).HOLD();
}

}  // namespace zrv::lomast
