// The rich-text box's document and its RTF reader and writer.
//
// The text is framework text (1252, one byte a character) in which a paragraph end is CR LF, so a
// character position counts a paragraph end as two, as the box's Text does; attributes are kept on
// those same positions and never drift from them. Character attributes are runs (a sorted list of
// run starts), paragraph attributes one entry per paragraph, so asking for the attributes of one
// character costs two binary searches. A picture is one character of its own run; it reads as "?"
// in the text, as every character 1252 lacks does.
//
// The reader takes a documented subset of RTF: the font and colour tables, \b \i \ul \f \fs \cf
// \plain, \pard \li \fi \ql \qr \qc, bullets (\pn with \pnlvlblt, \ls), \par \line \tab and the
// named punctuation, \'hh and \u with \uc, ignorable destinations (\*) and PNG, JPEG and bitmap
// pictures. Bytes of text (\'hh and plain ones) are in the code page the document declares
// (\ansicpg, \mac, \pc, \pca) or that the current font's \fcharset or \cpg gives, double-byte code
// pages included; they are decoded by that code page and become framework text, "?" standing for
// every character 1252 lacks. A code page the host cannot convert reads as 1252. RTF comes from outside: group depth is bounded, \bin and picture data are bounded by
// the input, and an \object is never acted on (its result, when it has one, reads as content).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"

namespace zrv::forms::rich {

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint16_t font = 0;          // index into the document's font names
  int32_t sizeTwips = 240;    // 12 points
  uint32_t colour = 0;        // RGB as 0x00BBGGRR
  bool operator==(const CharFormat&) const = default;
};

struct ParaFormat {
  int32_t indent = 0;   // twips from the left edge to the first line
  int32_t hanging = 0;  // twips the following lines start right of the first one
  int16_t alignment = 0;  // 0 left, 1 right, 2 centre
  bool bullet = false;
  bool operator==(const ParaFormat&) const = default;
};

enum class PictureKind : uint8_t { Png, Jpeg, Dib };

struct PictureData {
  PictureKind kind = PictureKind::Png;
  std::vector<uint8_t> bytes;  // the file (PNG, JPEG) or the packed bitmap (DIB, no file header)
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t goalWidth = 0;   // shown size in twips; 0: from the pixels
  int32_t goalHeight = 0;
};

struct Run {
  size_t start = 0;
  CharFormat format;
  int32_t picture = -1;  // index into the document's pictures; such a run is one character long
};

// The character a picture stands on in the text.
inline constexpr char kPictureChar = '?';

class Document {
 public:
  Document();

  const std::string& text() const { return text_; }
  size_t size() const { return text_.size(); }
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<ParaFormat>& paragraphs() const { return paras_; }
  const std::vector<std::string>& fonts() const { return fonts_; }
  const std::vector<std::shared_ptr<const PictureData>>& pictures() const { return pictures_; }

  // The font index of a name (added when new).
  uint16_t fontIndex(std::string_view name);
  const std::string& fontName(uint16_t index) const;
  int32_t addPicture(PictureData picture);

  // The run holding position pos (the last run for pos at or past the end).
  size_t runAt(size_t pos) const;
  // End of run i.
  size_t runEnd(size_t i) const { return i + 1 < runs_.size() ? runs_[i + 1].start : text_.size(); }
  // The paragraph holding position pos (a paragraph end belongs to the paragraph it ends).
  size_t paragraphAt(size_t pos) const;
  size_t paragraphStart(size_t index) const;

  // Replaces [start, start + length) by text in one format. Line ends of any kind become CR LF; a
  // range edge inside a CR LF moves to take it whole. New paragraphs take the format of the one
  // the edit starts in. Answers the position after the inserted text.
  size_t replace(size_t start, size_t length, std::string_view text, const CharFormat& format);
  // Replaces [start, start + length) by another document's content with its formats.
  size_t replace(size_t start, size_t length, const Document& with);
  // A document of the characters in [start, end) with their formats.
  Document slice(size_t start, size_t end) const;
  // One picture character at pos.
  size_t insertPicture(size_t pos, PictureData picture, const CharFormat& format);

  // Calls change(format) for every run piece in [start, end).
  template <class F>
  void formatCharacters(size_t start, size_t end, F change) {
    start = snapStart(start);
    end = snapEnd(end);
    if (start >= end) return;
    const size_t first = split(start);
    const size_t last = split(end);
    for (size_t i = first; i < last; ++i) change(runs_[i].format);
    normalise();
  }
  template <class F>
  void formatParagraphs(size_t first, size_t last, F change) {
    for (size_t i = first; i <= last && i < paras_.size(); ++i) change(paras_[i]);
  }

  // A position inside a CR LF moved to the pair's start or end.
  size_t snapStart(size_t pos) const;
  size_t snapEnd(size_t pos) const;

  // Builders for readers: text at the end in a format; a paragraph end that closes the last
  // paragraph with its format.
  void append(std::string_view text, const CharFormat& format);
  void endParagraph(const CharFormat& format, const ParaFormat& paragraph);
  void appendPicture(PictureData picture, const CharFormat& format);
  void setLastParagraph(const ParaFormat& paragraph) { paras_.back() = paragraph; }
  // Drops a final empty paragraph (RTF ends its last paragraph with \par as well).
  void dropFinalParagraphEnd();

  bool operator==(const Document& other) const;

 private:
  size_t split(size_t pos);
  void normalise();
  void indexParagraphs() const;
  std::string text_;
  std::vector<Run> runs_;
  std::vector<ParaFormat> paras_;
  std::vector<std::string> fonts_;
  std::unordered_map<std::string, uint16_t, NoCaseHash, NoCaseEqual> fontIndex_;  // name -> position
  std::vector<std::shared_ptr<const PictureData>> pictures_;
  mutable std::vector<size_t> paraStarts_;  // built on demand, dropped by edits
  mutable bool paraStartsValid_ = false;
  mutable size_t runHint_ = 0;   // the last run and paragraph found
  mutable size_t paraHint_ = 0;
};

// Whether a text is RTF (it starts with "{\rtf").
bool isRtf(std::string_view text);

struct ReadDefaults {
  std::string fontName = "Arial";
  int32_t sizeTwips = 240;
  uint32_t colour = 0;
};

// Reads RTF into a document. Never fails: what it does not know it leaves out.
Document readRtf(std::string_view rtf, const ReadDefaults& defaults = {});
// Writes a document as RTF that readRtf reads back to the same text and runs.
std::string writeRtf(const Document& document);
// The packed bitmap of a DIB picture as a bitmap file, for the picture decoders.
std::vector<uint8_t> dibAsFile(const std::vector<uint8_t>& dib);

}  // namespace zrv::forms::rich
