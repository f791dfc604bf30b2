// The movie script interpreter: a text of lines, each a comment, a label, or a command (GOTO, ON RES,
// RES, SIMPLE, END; anything else is ignored). It keeps the player's script state (the coordinate
// base, the pending label and the pointer path) and hands every SIMPLE line to its stage as one
// step; the stage shows it (the player's window) or records it (tests, the fuzz target).
//
// Lines end with CR LF, CR or LF and are trimmed of blanks. Jumps go forward only: while a label is
// pending every line up to "label:" (compared without regard to case) is dropped, so a label above
// its GOTO is never reached and the show runs to the end of the text. Words are cut at blanks
// outside "[" ... "]" and double quotes, which stay part of the word; numbers read their leading
// numeric part ("." as the decimal point, 0 when there is none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::wendry {

struct MoviePoint {
  double x = 0;
  double y = 0;
  bool operator==(const MoviePoint&) const = default;
};

// One SIMPLE line: the picture (script folder + name), the sound (empty for none), the seconds and
// the pointer's glide, in the base's coordinates.
struct MovieStep {
  double seconds = 5;
  std::string picture;
  std::string sound;
  MoviePoint from;
  MoviePoint to;
  int32_t baseX = 800;
  int32_t baseY = 600;
  bool operator==(const MovieStep&) const = default;
};

// What plays the steps.
class MovieStage {
 public:
  virtual ~MovieStage() = default;
  // The screen in pixels, for ON RES.
  virtual int32_t screenWidth() const = 0;
  virtual int32_t screenHeight() const = 0;
  // Plays one step; false when the user stopped the show during it.
  virtual bool playStep(const MovieStep& step) = 0;
};

enum class ShowEnd { EndOfScript, EndCommand, Stopped };

struct MovieState {
  int32_t baseX = 800;
  int32_t baseY = 600;
  std::string pendingLabel;
  MoviePoint from;
  MoviePoint to;
};

// The leading numeric part of a word: optional sign, digits, decimal point, exponent; 0 when there
// is none or the number is too large for a double.
double plainNumber(std::string_view word);
// A number rounded (half to even) to a 32-bit integer, held inside that range.
int32_t wholeNumber(double value);

// The words of a command line (numbered from 1 in the Part's sense: words[0] is the command).
std::vector<std::string> commandWords(std::string_view line);

// Runs one line against the state; Stopped or EndCommand end the show, EndOfScript goes on.
ShowEnd runLine(std::string_view line, const std::string& folder, MovieState& state, MovieStage& stage);
// Runs a whole script text line by line.
ShowEnd runScript(std::string_view text, const std::string& folder, MovieState& state, MovieStage& stage);

// A stage that records the steps without playing them.
class RecordingStage : public MovieStage {
 public:
  RecordingStage(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t screenWidth() const override { return width_; }
  int32_t screenHeight() const override { return height_; }
  bool playStep(const MovieStep& step) override {
    steps.push_back(step);
    return true;
  }
  std::vector<MovieStep> steps;

 private:
  int32_t width_;
  int32_t height_;
};

}  // namespace zrv::wendry
