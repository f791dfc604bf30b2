/*
 * Records drawing commands and replays them on a surface reached by member name. GET_STYLE copies
 * a surface's state into a command, COMMAND_IMPORT takes the command into the job and tracks the
 * highest page, and JOB_EXECUTE walks the pages and calls DO_RENDER for the commands of each.
 * DO_RENDER applies the style through SET_STYLE before it draws, so a command brings its own font,
 * colours and position instead of inheriting them from the one before.
 */
#include "classlib/resources/cls_GraphicCommand.h"

#include <string>
#include <type_traits>

#include "classlib/Library.h"
#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicCommand, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GraphicCommand;
  c.field("COMMAND", &C::COMMAND);
  c.field("POS_R", &C::POS_R);
  c.field("POS_X1", &C::POS_X1);
  c.field("POS_Y1", &C::POS_Y1);
  c.field("POS_X2", &C::POS_X2);
  c.field("POS_Y2", &C::POS_Y2);
  c.field("SCALE_LEFT", &C::SCALE_LEFT);
  c.field("SCALE_TOP", &C::SCALE_TOP);
  c.field("SCALE_WIDTH", &C::SCALE_WIDTH);
  c.field("SCALE_HEIGHT", &C::SCALE_HEIGHT);
  c.field("SCALE_MODE", &C::SCALE_MODE);
  c.field("POS_PAGE", &C::POS_PAGE);
  c.field("FONT_NAME", &C::FONT_NAME);
  c.field("FONT_SIZE", &C::FONT_SIZE);
  c.field("FONT_BOLD", &C::FONT_BOLD);
  c.field("FONT_ITALIC", &C::FONT_ITALIC);
  c.field("FONT_UNDERLINE", &C::FONT_UNDERLINE);
  c.field("FONT_STRIKETHRU", &C::FONT_STRIKETHRU);
  c.field("FONT_TRANSPARENT", &C::FONT_TRANSPARENT);
  c.field("COLOR_OBJECT", &C::COLOR_OBJECT);
  c.field("COLOR_FILL", &C::COLOR_FILL);
  c.field("COLOR_FORE", &C::COLOR_FORE);
  c.field("DRAW_MODE", &C::DRAW_MODE);
  c.field("DRAW_STYLE", &C::DRAW_STYLE);
  c.field("DRAW_WIDTH", &C::DRAW_WIDTH);
  c.field("DRAW_FILL", &C::DRAW_FILL);
  c.field("EXTRA_TEXT", &C::EXTRA_TEXT);
  c.field("EXTRA_CR", &C::EXTRA_CR);
  c.field("EXTRA_BORDER", &C::EXTRA_BORDER);
  c.field("EXTRA_FILL", &C::EXTRA_FILL);
  c.field("EXTRA_V1", &C::EXTRA_V1);
  c.field("EXTRA_V2", &C::EXTRA_V2);
  c.field("EXTRA_V3", &C::EXTRA_V3);
  c.field("EXTRA_V4", &C::EXTRA_V4);
  c.method("GET_STYLE", &C::GET_STYLE, {"pDevice"});
  c.method("SET_STYLE", &C::SET_STYLE, {"pDevice"});
  c.method("DO_RENDER", &C::DO_RENDER, {"pDevice"});
}

ZRV_CLASS(cls_GraphicJob, kLibrary, ClassKind::Creatable, "") {
  c.method("COMMAND_IMPORT", &cls_GraphicJob::COMMAND_IMPORT, {"rCommand"});
  c.method("JOB_CLEAR", &cls_GraphicJob::JOB_CLEAR);
  c.method("JOB_EXECUTE", &cls_GraphicJob::JOB_EXECUTE,
           {"pDevice", opt("pFromPage", int32_t{1}), opt("pToPage", int32_t{-1})});
}

namespace {

// Runs one step and drops a run-time Error, so the steps after it still run. Other exceptions pass
// through.
template <class F>
void commandStep(F&& f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

// A new command applies its initial style to nothing: with a printer at hand, applying it there
// would only reset the printer's position and font for no caller.

void cls_GraphicCommand::GET_STYLE(const ObjectRef& pDevice) {
  // The type of the field picks the conversion. Reading and converting come before the assignment,
  // so a member that cannot be read or a value that does not convert leaves the field as it was.
  const auto read = [&](const char* member, auto& into) {
    commandStep([&] {
      const Variant v = dispatch::get(pDevice, member);
      using T = std::decay_t<decltype(into)>;
      if constexpr (std::is_same_v<T, double>)
        into = v.toDouble();
      else if constexpr (std::is_same_v<T, bool>)
        into = v.toBool();
      else if constexpr (std::is_same_v<T, std::string>)
        into = v.toString();
      else
        into = v.toLong();
    });
  };
  read("CurrentX", POS_X1);
  read("CurrentY", POS_Y1);
  // A page set before the call stays; only 0 is filled from the surface.
  if (POS_PAGE == 0) read("Page", POS_PAGE);
  read("ScaleTop", SCALE_TOP);
  read("ScaleLeft", SCALE_LEFT);
  read("ScaleWidth", SCALE_WIDTH);
  read("ScaleHeight", SCALE_HEIGHT);
  read("ScaleMode", SCALE_MODE);
  read("FontName", FONT_NAME);
  read("FontSize", FONT_SIZE);
  read("FontBold", FONT_BOLD);
  read("FontItalic", FONT_ITALIC);
  read("FontUnderline", FONT_UNDERLINE);
  read("FontStrikethru", FONT_STRIKETHRU);
  read("FontTransparent", FONT_TRANSPARENT);
  read("FillColor", COLOR_FILL);
  read("ForeColor", COLOR_FORE);
  // The object colour starts out as the foreground colour. DO_RENDER passes it to Line, while
  // COLOR_FORE goes back to the surface in SET_STYLE.
  read("ForeColor", COLOR_OBJECT);
  read("DrawMode", DRAW_MODE);
  read("DrawStyle", DRAW_STYLE);
  read("DrawWidth", DRAW_WIDTH);
  read("FillStyle", DRAW_FILL);
}

void cls_GraphicCommand::SET_STYLE(const ObjectRef& pDevice) {
  dispatch::let(pDevice, "CurrentX", Variant(POS_X1));
  dispatch::let(pDevice, "CurrentY", Variant(POS_Y1));
  dispatch::let(pDevice, "FontName", Variant(FONT_NAME));
  dispatch::let(pDevice, "FontBold", Variant(FONT_BOLD));
  dispatch::let(pDevice, "FontItalic", Variant(FONT_ITALIC));
  dispatch::let(pDevice, "FontUnderline", Variant(FONT_UNDERLINE));
  dispatch::let(pDevice, "FontStrikethru", Variant(FONT_STRIKETHRU));
  dispatch::let(pDevice, "FontTransparent", Variant(FONT_TRANSPARENT));
  // The surface's own scale is saved here because the recorded mode replaces it for the
  // measurements below.
  const Variant top = dispatch::get(pDevice, "ScaleTop").toDouble();
  const Variant left = dispatch::get(pDevice, "ScaleLeft").toDouble();
  const Variant width = dispatch::get(pDevice, "ScaleWidth").toDouble();
  const Variant height = dispatch::get(pDevice, "ScaleHeight").toDouble();
  const Variant mode = dispatch::get(pDevice, "ScaleMode").toLong();
  // From here on ScaleHeight is read in the recorded mode, so it can be set against SCALE_HEIGHT.
  // This line is not a guarded step: without the right mode the ratios below would mix units.
  dispatch::let(pDevice, "ScaleMode", Variant(SCALE_MODE));

  double size = FONT_SIZE;
  commandStep([&] {
    // Raised by hand, since dividing a double by 0 gives infinity or NaN and no error. The step
    // then ends early and size keeps the recorded font size.
    if (SCALE_HEIGHT == 0) raise(err::DivisionByZero);
    // A font of 12 recorded at a height of 1000 becomes 500 * 12 / 1000 = 6 on a surface 500 high.
    size = dispatch::get(pDevice, "ScaleHeight").toDouble() * size / SCALE_HEIGHT;
  });
  commandStep([&] {
    if (SCALE_HEIGHT == 0) raise(err::DivisionByZero);
    dispatch::let(pDevice, "DrawWidth",
                  Variant(dispatch::get(pDevice, "ScaleHeight").toDouble() * DRAW_WIDTH / SCALE_HEIGHT));
  });
  commandStep([&] { dispatch::let(pDevice, "FontSize", Variant(size)); });
  // The saved scale goes back value by value, the mode last. Each value is a step of its own, so
  // one that the surface refuses does not keep the others from being restored.
  commandStep([&] { dispatch::let(pDevice, "ScaleTop", top); });
  commandStep([&] { dispatch::let(pDevice, "ScaleLeft", left); });
  commandStep([&] { dispatch::let(pDevice, "ScaleWidth", width); });
  commandStep([&] { dispatch::let(pDevice, "ScaleHeight", height); });
  commandStep([&] { dispatch::let(pDevice, "ScaleMode", mode); });
  commandStep([&] { dispatch::let(pDevice, "FillColor", Variant(COLOR_FILL)); });
  commandStep([&] { dispatch::let(pDevice, "ForeColor", Variant(COLOR_FORE)); });
  commandStep([&] { dispatch::let(pDevice, "DrawMode", Variant(DRAW_MODE)); });
  commandStep([&] { dispatch::let(pDevice, "DrawStyle", Variant(DRAW_STYLE)); });
  commandStep([&] { dispatch::let(pDevice, "FillStyle", Variant(DRAW_FILL)); });
}

// SET_STYLE runs outside any guarded step, so an error it raises keeps the command from drawing. A
// COMMAND other than text or line only applies the style.
void cls_GraphicCommand::DO_RENDER(const ObjectRef& pDevice) {
  SET_STYLE(pDevice);
  if (COMMAND == ID_GRAPHCMD_TEXT) {
    // Text without a line end goes through PrintOn; a caller's surface that offers only Print
    // prints it with its line end.
    const bool printOn = !EXTRA_CR && pDevice && pDevice->classInfo().member("PrintOn") != nullptr;
    dispatch::invoke(pDevice, printOn ? "PrintOn" : "Print", EXTRA_TEXT);
  } else if (COMMAND == ID_GRAPHCMD_LINE) {
    if (EXTRA_FILL && !EXTRA_BORDER) return;
    // B draws the outline of a rectangle, BF fills it, and the empty text draws a plain line
    // between the two points.
    const std::string box = !EXTRA_BORDER ? "" : EXTRA_FILL ? "BF" : "B";
    dispatch::invoke(pDevice, "Line", POS_X1, POS_Y1, POS_X2, POS_Y2, COLOR_OBJECT, box);
  }
}

cls_GraphicJob::cls_GraphicJob() { JOB_CLEAR(); }

// The entry is appended before it is checked, so after an error the list has already grown. The
// caller's variable is cleared only on success.
void cls_GraphicJob::COMMAND_IMPORT(ObjectRef& rCommand) {
  auto command = std::dynamic_pointer_cast<cls_GraphicCommand>(rCommand);
  commands_.push_back(command);
  if (!command) raise(rCommand ? err::TypeMismatch : err::ObjectNotSet);
  if (command->POS_PAGE > highest_) {
    // Halves go to the even page, so 2.5 counts as 2. The limit is tested before the cast, whose
    // result would be undefined for a larger value.
    const double page = numtext::roundHalfEven(command->POS_PAGE);
    if (page > 2147483647.0) raise(err::Overflow);
    highest_ = static_cast<int32_t>(page);
  }
  rCommand = nullptr;
}

void cls_GraphicJob::JOB_CLEAR() {
  // The placeholder at index 0 lets entries count from 1; count() and the loop in JOB_EXECUTE both
  // rely on it being there.
  commands_.assign(1, nullptr);
  highest_ = 0;
}

void cls_GraphicJob::JOB_EXECUTE(ObjectRef& pDevice, int32_t pFromPage, int32_t pToPage) {
  if (pToPage == -1) pToPage = highest_;
  bool rendered = false;
  // The counter has 64 bits so that a pToPage of 2147483647 still ends the loop; a 32-bit counter
  // would overflow after that page.
  for (int64_t page = pFromPage; page <= pToPage; ++page) {
    // Empty pages before the first content are skipped, later ones are not: with commands on pages
    // 2 and 4, pages 3 and 4 each start a new page, pages 1 and 2 do not.
    if (rendered) dispatch::invoke(pDevice, "NewPage");
    for (size_t i = 1; i < commands_.size(); ++i) {
      // Entries left empty by a failed import become blank commands. Their page and COMMAND are 0,
      // so they come up only when the range includes page 0, and then draw nothing.
      if (!commands_[i]) commands_[i] = make<cls_GraphicCommand>();
      if (commands_[i]->POS_PAGE == static_cast<double>(page)) {
        rendered = true;
        commands_[i]->DO_RENDER(pDevice);
      }
    }
  }
}

}  // namespace zrv::stavik
