// The help hypertext engine: a document of named pages and text definitions, taken from the brace
// markup, from source files or from compiled files, drawn page by page on a picture box (the
// device) with fonts, colours, justified lines, in-line pictures and live links, navigated with a
// history and a generated index.
//
// Markup. A source text is a list of statements cut at every ";": "DEFINE name value",
// "PAGE id title [indexpath] [header] body", "REM"/"COMMENT" ...; words are cut at blanks outside
// brace groups and quotes. A page text holds command groups in braces ("{B+}", "{LINK {text}
// {command} {description}}", "{IMAGE {name} w h}" ...) and references "{name}" to definitions,
// "{HISTORY}", "{INDEX}" and "{CR}", which are expanded before rendering.
//
// Expansion always ends: each pass replaces every reference once, searching on after each
// replacement, and passes repeat until nothing changes, at most kMaxExpandPasses times and while
// the text stays within kMaxExpandedLength bytes (or the page's own size, when that is larger). Reaching either bound raises ERROR "Definition
// loop" once with the page's name, and the text renders as it stands.
//
// Rendering runs twice: a measuring pass that records every line's width, height and word count,
// and a drawing pass that uses them for centred, right and block lines. Between them the device is
// made as high as the content (never lower than one blank line). Page text is 1252 bytes: the byte
// 0xB5 marks the place of an in-line picture that a picture command put there, and only there; a
// 0xB5 written in the page prints like any character. Link texts have their blanks made 0xA0 so a
// link is one word for the layout.
//
// Pictures and pointers come from the resource lookup without its default icon: a missing picture
// raises ERROR "Image not found", draws nothing and is measured with the size the command gives
// (0 x 0 where it gives 0); a missing hand pointer leaves the default pointer. A picture name with
// "@" may name only a package file of the core resource folder; page markup never makes the
// lookup open other local files.
//
// Files (docs/FORMATS.md, "Compiled hypertext"): "THT", "ZRV-HLP" and "HLP" are source text, read
// whole; "ZRV-TQX" is the compiled document in the record file, optionally with a password. LOAD
// reads a compiled file into scratch tables and takes them over only when the file held them
// whole: a file that ends inside its tables, or whose counts are negative, fails with "Wrong file
// format in '...'" and leaves the document as CLEAR left it. SAVE writes through the record file's
// output mode, which replaces the target only once the whole file has been written out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Declare.h"
#include "platform/Events.h"
#include "platform/draw/Picture.h"
#include "platform/forms/PictureBox.h"

namespace zrv::stavik {

struct typ_HypertextPage {
  std::string ID;
  std::string TITLE;
  std::string HEADER;
  std::string BODY;
  std::string INDEXPATH;
};

struct typ_HypertextDefine {
  std::string NAME;
  std::string VALUE;
};

struct typ_HypertextLink {
  int32_t LEFT = 0;
  int32_t TOP = 0;
  int32_t HEIGHT = 0;
  int32_t WIDTH = 0;
  std::string COMMAND;
  int32_t COLOR = 0;
  std::string DESCRIPTION;
};

class cls_Hypertext : public Object {
  ZRV_OBJECT(cls_Hypertext)
 public:
  static constexpr int kMaxExpandPasses = 64;
  static constexpr size_t kMaxExpandedLength = size_t{1} << 20;

  cls_Hypertext();
  ~cls_Hypertext() override;
  cls_Hypertext(const cls_Hypertext&) = delete;
  cls_Hypertext& operator=(const cls_Hypertext&) = delete;

  bool NOUPDATE = false;

  void CLEAR();
  // Any picture box; another object (or Nothing) leaves the device as it was.
  ObjectRef DEVICE() const { return out_; }
  void setDEVICE(const ObjectRef& vOutDevice);
  void INCLUDE(const std::string& pData);
  std::string PAGE() const;
  void letPAGE(const std::string& pPage);
  void EXECUTE(const std::string& pCommand);
  void REDRAW();
  std::string TITLE() const { return title_; }
  std::string ID() const { return pageId_; }
  bool FIRSTPAGE() const;
  bool LASTPAGE() const;
  void SAVE(const std::string& pFilename, const std::string& pPassword);
  void LOAD(const std::string& pFilename, const std::string& pPassword);

  Event<const std::string&> ExecuteEvent;  // "EXECUTE": a link was clicked
  Event<const std::string&> DESCRIPTION;
  Event<> DONE;
  Event<const std::string&, const std::string&> ERROR;
  Event<const std::string&> JUMP;

  // ---- for tests and tools ----------------------------------------------------------------------
  const std::vector<typ_HypertextPage>& pages() const { return pages_; }      // element 0 unused
  const std::vector<typ_HypertextDefine>& defines() const { return defines_; }  // element 0 unused
  const std::vector<typ_HypertextLink>& links() const { return links_; }      // element 0 unused
  const std::vector<int32_t>& history() const { return history_; }          // element 0 unused
  int32_t historyPos() const { return historyPos_; }
  int32_t pageIndex() const { return pageIndex_; }
  // The last rendering's lines as the measuring pass left them (index 0 unused).
  const std::vector<int32_t>& measuredWidths() const { return measuredWidths_; }
  const std::vector<int32_t>& lineHeights() const { return lineHeights_; }
  // The content height the measuring pass found (the drawing pass counts it again).
  int32_t totalHeight() const { return measuredTotal_; }
  // The generated lists and the expansion, as the renderer uses them.
  std::string historyText() const;
  std::string indexText() const;
  std::string expand(std::string_view text);
  // Words of a statement or command group: cut at blanks outside brace groups and double quotes,
  // runs of blanks one separator, braces and quotes kept.
  static std::vector<std::string> splitWords(std::string_view text);
  // Appends a page as a PAGE statement would (tools that build documents without markup).
  void appendPage(typ_HypertextPage page);
  // The pointer handlers, as the device's events call them.
  void mouseMove(double x, double y);
  void mouseDown();
  void mouseUp();

 private:
  struct Render;
  void hReset();
  int32_t hFindPage(std::string_view name) const;
  void render(int32_t k);
  void renderPass(Render& r, const std::string& text);
  void runGroup(Render& r, const std::string& group);
  void hPrintText(Render& r, const std::string& text, bool lineEnd);
  void hNewLine(Render& r);
  double lineStart(int32_t align, int32_t line);
  void imageCommand(Render& r, const std::vector<std::string>& w);
  void linkCommand(Render& r, const std::vector<std::string>& w);
  void setPointer(const char* resource);
  int32_t hFindLink(int32_t x, int32_t y) const;
  void drawUnderline(int32_t link);
  draw::Picture lookUpPicture(const std::string& name, bool& found);
  // Word metrics in the device's current font, kept per font: both passes measure the same words,
  // and pages repeat theirs. fontChanged() follows every font change the renderer makes.
  struct FontMetrics {
    int32_t height = -1;  // of one line (any single-line text), rounded
    double marker = -1;   // width of the picture marker
    std::unordered_map<std::string, int32_t> widths;
  };
  void fontChanged();
  int32_t wordWidth(const std::string& word);
  int32_t lineHeight();
  double markerWidth();

  Ref<forms::PictureBox> out_;
  std::vector<ScopedConnection> outEvents_;
  std::vector<typ_HypertextLink> links_{1};
  std::vector<typ_HypertextDefine> defines_{1};
  std::vector<typ_HypertextPage> pages_{1};
  std::vector<std::string> pageKeys_{1};                     // IDENT of each page's ID
  std::unordered_map<std::string, int32_t> firstPageByKey_;  // IDENT -> first page with it
  std::vector<int32_t> history_{1};
  int32_t historyPos_ = 0;
  int32_t pageIndex_ = 0;
  std::string pageId_;
  std::string title_;

  // Renderer state that outlives a rendering.
  int32_t align_ = 3;
  std::vector<int32_t> lineWidths_, lineHeights_, lineWords_;
  std::vector<int32_t> measuredWidths_, measuredWords_;
  int32_t lineLeft_ = 0;
  int32_t line_ = 1;
  int32_t totalHeight_ = 0;
  int32_t measuredTotal_ = 0;
  bool measuring_ = false;
  int32_t hoverLink_ = -1;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  bool imageInline_ = false;
  bool imageMissing_ = false;      // the last picture command found no picture: nothing to draw
  draw::Picture clipImage_;        // pic_Clip's picture flattened onto its back colour
  std::string clipKey_;            // picture name and back colour that clipImage_ stands for
  struct Flattened {
    draw::Picture image;
    double width = 0, height = 0;  // the picture's own size
    bool missing = false;          // the lookup found no picture
  };
  // Pictures already flattened in this rendering, by name and back colour: an index alternates
  // between a few pictures, and each goes through pic_Clip once. A name that found no picture is
  // kept too, so a missing picture repeated on every index line is looked for once.
  std::unordered_map<std::string, Flattened> flattened_;
  double clipWidth_ = 0, clipHeight_ = 0;
  std::unordered_map<std::string, FontMetrics> metrics_;  // by font description
  FontMetrics* font_ = nullptr;                           // the current font's
};

// The ident form of a page name: NUL characters and blanks removed, upper case.
std::string hypertextIdent(std::string_view name);

}  // namespace zrv::stavik
