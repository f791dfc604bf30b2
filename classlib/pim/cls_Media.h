// Sound for client programs (sys_Global.MEDIA): wave files, MIDI files with repeats, and the movie
// player, which plays the sounds of its movies through WAVE here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::devices {
class MMControl;
}

namespace zrv::stavik {

class frm_MediaMCI;

class cls_MediaWave : public Object {
  ZRV_OBJECT(cls_MediaWave)
 public:
  // Plays a wave file through the platform's simple sound call, replacing the sound played before;
  // with pWait it returns when the sound has ended. An empty name stops the sound. Reports nothing.
  void PLAY(const std::string& pFile, bool pWait = false);
};

// A MIDI file on this object's own player. PLAY starts it and repeats it pLoops more times (a
// negative count without end); the repeats run on the player's end notice, through the thread's
// loop. PLAYING is True unless the position stands at the end of the file.
class cls_MediaMIDI : public Object {
  ZRV_OBJECT(cls_MediaMIDI)
 public:
  cls_MediaMIDI();
  ~cls_MediaMIDI() override;
  void PLAY(const std::string& pFilename, int32_t pLoops = 1);
  void PAUSE();
  void CONTINUE();
  void ENDPLAYBACK();
  bool PLAYING();

  int32_t loops() const { return vLoops; }
  const Ref<devices::MMControl>& player() const { return vMIDI; }

 private:
  void onDone();

  Ref<frm_MediaMCI> vPlayer;
  Ref<devices::MMControl> vMIDI;
  ScopedConnection vMIDIDone;
  int32_t vLoops = 0;
};

// Starts the movie player ZRV_Wendry from the core folder with the command line
// "\"" + pFile + "\" " + pArgs (split by the platform's rules, never through a shell).
class cls_MediaMovie : public Object {
  ZRV_OBJECT(cls_MediaMovie)
 public:
  // False when the program is missing or cannot start.
  bool PLAY(const std::string& pFile, const std::string& pArgs = "", int32_t pFlags = 0);
};

class cls_Media : public Object {
  ZRV_OBJECT(cls_Media)
 public:
  Ref<cls_MediaWave> WAVE();
  void setWAVE(const Ref<cls_MediaWave>& pValue) { wave_ = pValue; }
  Ref<cls_MediaMIDI> MIDI();
  void setMIDI(const Ref<cls_MediaMIDI>& pValue) { midi_ = pValue; }
  Ref<cls_MediaMovie> MOVIE();
  void setMOVIE(const Ref<cls_MediaMovie>& pValue) { movie_ = pValue; }

 private:
  Ref<cls_MediaWave> wave_;
  Ref<cls_MediaMIDI> midi_;
  Ref<cls_MediaMovie> movie_;
};

}  // namespace zrv::stavik
