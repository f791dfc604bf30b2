// The rich-text box (class "RichTextBox", also "RichTextLib.RichTextBox"): a multi-line text box
// whose characters carry fonts, sizes, colours, bold, italic and underline, whose paragraphs carry
// an indent, an alignment and a bullet, and which holds pictures. Text reads the plain text with CR
// LF paragraph ends; TextRTF reads and writes the whole as RTF (RichText.h), and a TextRTF let of
// a text that is not RTF takes it as plain text.
//
// The Sel* attribute members describe the selection: they read Null when the selection mixes
// values and refuse a let of Null (94). With an empty selection the character attributes are those
// the next typed character gets; a let changes them for that character. Editing by keyboard and
// mouse is the multi-line text box's, with Ctrl+Z undoing the last edit and Ctrl+V pasting rich
// text, a picture (kept as PNG) or plain text from the clipboard.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Variant.h"
#include "platform/draw/Picture.h"
#include "platform/forms/Control.h"
#include "platform/forms/RichText.h"

namespace zrv::forms {

class RichTextBox : public Control {
  ZRV_OBJECT(RichTextBox)
 public:
  RichTextBox();
  ~RichTextBox() override;

  std::string Text() const;
  void setText(const std::string& value);
  std::string TextRTF() const;
  void setTextRTF(const std::string& value);
  int32_t SelStart() const;
  void setSelStart(int32_t value);
  int32_t SelLength() const;
  void setSelLength(int32_t value);
  std::string SelText() const;
  void setSelText(const std::string& value);
  std::string SelRTF() const;
  void setSelRTF(const std::string& value);

  Variant SelBold() const;
  void setSelBold(const Variant& value);
  Variant SelItalic() const;
  void setSelItalic(const Variant& value);
  Variant SelUnderline() const;
  void setSelUnderline(const Variant& value);
  Variant SelBullet() const;
  void setSelBullet(const Variant& value);
  Variant SelFontName() const;
  void setSelFontName(const Variant& value);
  // Points.
  Variant SelFontSize() const;
  void setSelFontSize(const Variant& value);
  // An RGB colour (red in the low byte); a system colour let is resolved.
  Variant SelColor() const;
  void setSelColor(const Variant& value);
  // Twips from the left edge to the first line of the selected paragraphs; not below 0.
  Variant SelIndent() const;
  void setSelIndent(const Variant& value);
  // 0 left, 1 right, 2 centre.
  Variant SelAlignment() const;
  void setSelAlignment(const Variant& value);

  bool Locked() const { return locked_; }
  void setLocked(bool value) { locked_ = value; }
  bool MultiLine() const { return true; }
  void setMultiLine(bool value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);

  Event<> SelChange;

  const rich::Document& document() const { return doc_; }
  // Undoes the last edit (Ctrl+Z); false when there is nothing to undo.
  bool undo();

  const char* windowClassName() const override { return "ZrvRichTextBox"; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  std::string windowText() const override { return doc_.text(); }

 private:
  struct Snapshot {
    rich::Document doc;
    size_t selStart = 0;
    size_t selLength = 0;
  };
  struct Metrics {
    gdi::HFONT font = 0;
    int widths[256] = {};
    int height = 0;
    int ascent = 0;
  };
  struct LineBox {
    size_t start = 0;
    size_t end = 0;  // before the paragraph end or the next line
    int y = 0;
    int height = 0;
    int ascent = 0;
    int x = 0;  // pixels from the text area's left
    size_t para = 0;
    bool firstOfPara = false;
  };

  rich::CharFormat baseFormat(rich::Document& in);
  rich::CharFormat insertionFormat() const;
  void setDocument(rich::Document doc);
  void remember();
  void edited();
  void select(size_t start, size_t length, bool caretFirst = false);
  void replaceSelection(const rich::Document* with, std::string_view text, bool typed);
  void insertPicture(const draw::Picture& picture);
  template <class F>
  void changeCharacters(const Variant& value, F change);
  template <class F>
  void changeParagraphs(F change);
  template <class G>
  Variant charAttribute(G get) const;
  template <class G>
  Variant paraAttribute(G get) const;

  void moveCaret(UINT key, bool extend, bool ctrl);
  void clipboardKey(char key);
  size_t lineStart(size_t at) const;
  size_t lineEnd(size_t at) const;

  const Metrics& metrics(const rich::CharFormat& f);
  int charWidth(size_t pos, const rich::Run& run);
  const draw::Picture& pictureOf(int32_t index);
  void pictureSize(int32_t index, int& w, int& h);
  void layout(int width);
  RECT textArea(const RECT& client) const;
  size_t hitTest(int x, int y);
  bool caretPoint(size_t pos, int& x, int& y, int& h);
  int lineX(const LineBox& line, size_t pos);

  rich::Document doc_;
  size_t selStart_ = 0;
  size_t selLength_ = 0;
  bool caretFirst_ = false;
  std::optional<rich::CharFormat> typing_;
  std::vector<Snapshot> undo_;
  bool typingRun_ = false;  // the last edit was typing, which undo takes back as one
  bool tracking_ = false;
  size_t anchor_ = 0;
  bool locked_ = false;
  int16_t borderStyle_ = 1;

  std::map<std::tuple<std::string, int32_t, bool, bool, bool>, Metrics> metrics_;
  gdi::HDC measureDC_ = 0;
  std::map<const rich::PictureData*, draw::Picture> shown_;
  std::vector<LineBox> lines_;
  int layoutWidth_ = -1;
  bool layoutDirty_ = true;
  int scrollY_ = 0;
  int caretHeight_ = 0;  // of the window layer's caret while the box has the focus
};

}  // namespace zrv::forms
