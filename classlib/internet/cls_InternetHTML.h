// The HTML tool of the internet service (cls_Internet.HTML): conversions between plain text and
// the small HTML subset the framework writes, rich text to HTML, and a page packed with the local
// files it references into one package archive (and unpacked again). The tool has no state.
//
// Texts are code page 1252, one byte per character: the umlauts, sharp s and the euro sign (byte
// 0x80) are single bytes.
//
// Packed page: the archive holds the page under its internal name (default "index.html") and each
// referenced local file under "_FilesFor_" + internal name + "\" + a new GUID (without braces) +
// "." + the file's extension in lower case; inside the packed page each such reference is the new
// name alone, so page and files work when they lie in one folder. COMPRESS packs whatever local
// files the page names, wherever they lie: pack only pages you trust, or an untrusted page can
// carry any readable file of yours into the archive. DECOMPRESS writes only into its destination
// folder: an entry whose name would lead elsewhere refuses the whole unpacking.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_InternetHTML : public Object {
  ZRV_OBJECT(cls_InternetHTML)
 public:
  // Unpacks the page pFileToDecompress of the archive pHTCFile, with its packed files, into the
  // folder pDestPath (used as a prefix: it ends with "\"). False when the archive or the folder
  // does not exist, the archive lacks the page, or an entry name would leave the folder (nothing
  // is written then). Errors of the archive and of the files are raised.
  bool DECOMPRESS(const std::string& pHTCFile, const std::string& pDestPath,
                  const std::string& pFileToDecompress = "index.html", bool pRaiseErrors = true,
                  const ObjectRef& pProcess = nullptr);
  // Packs the page pHTMLFile with the local files it references into the archive pDestHTCFile
  // (opened, or created) under pInternalFile. False when the page does not exist or the internal
  // name is empty. Errors of the archive and of the files are raised.
  bool COMPRESS(const std::string& pHTMLFile, const std::string& pDestHTCFile = "",
                const std::string& pInternalFile = "index.html", bool pRaiseErrors = true,
                const ObjectRef& pProcess = nullptr);
  // "<BR>" and "<br>" become CR LF; "&Auml;" ... "&uuml;", "&lt;", "&gt;", "&amp;", "&euro;",
  // "&szlig;" and "&quot;" become their characters. Case matters; other tags and entities stay.
  // The text is read once from left to right, so what decoding produced is never decoded again
  // ("&amp;lt;" gives "&lt;", "&amp;quot;" gives "&quot;").
  std::string HTML2TEXT(const std::string& pHTML);
  // CR becomes "<br>", LF is dropped; "<", ">", "&", the umlauts, sharp s, the euro sign and the
  // double quote become their entities. A text with CR LF line ends comes back exactly through
  // HTML2TEXT.
  std::string TEXT2HTML(const std::string& pText);
  // The rich text as HTML: a FONT tag per colour, B, I, U and bulleted lists (UL/LI) where those
  // attributes change, line ends as "<BR>" (in a list "</LI><LI>"), characters as TEXT2HTML.
  std::string RTF2HTML(const std::string& pRTF);

  // For C++ callers.
  static std::string decode(std::string_view html);
  static std::string encode(std::string_view text);

  // The page transformation of COMPRESS: line ends outside double quotes are normalised, runs of
  // blanks and "/* */" comments outside quotes go, and each quoted literal is replaced by what
  // packReference answers for it. A literal whose quote never closes keeps the rest of the page as
  // it stands.
  using ReferencePacker = std::function<std::string(const std::string& literal)>;
  static std::string packPage(std::string_view page, const ReferencePacker& packReference);
};

}  // namespace zrv::stavik
