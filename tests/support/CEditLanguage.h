// A C language definition for the code editor, shared by its tests, its fuzz target and its
// benchmark: keywords as whole words, block and line comments, strings, characters, the
// preprocessor and single-character operators, each with a format of its own colour.
#pragma once

#include <initializer_list>
#include <string>

#include "classlib/text/cls_CEdit.h"

namespace zrv::stavik::cedit_lang {

// Windows colour values (0x00BBGGRR).
inline constexpr int32_t kKeywordColour = 0x00FFFF;   // yellow
inline constexpr int32_t kCommentColour = 0x00C000;   // green
inline constexpr int32_t kStringColour = 0x0080FF;    // orange
inline constexpr int32_t kPreprocColour = 0xFF80FF;   // pink
inline constexpr int32_t kOperatorColour = 0xFFFF00;  // cyan
inline constexpr int32_t kDefaultColour = 0xFFFFFF;   // white, the default format's

inline Ref<cls_CEditStyle> addStyle(cls_CEditStyles& set, const std::string& id, const std::string& format,
                                    int32_t duration, bool standalone, std::initializer_list<const char*> codes,
                                    const std::string& codeEnd = "") {
  auto s = set.CREATE(Variant(id));
  s->FORMAT = format;
  s->DURATION = duration;
  s->STANDALONE = standalone;
  s->CODEEND = codeEnd;
  for (const char* c : codes) s->CODE()->add(c);
  return s;
}

inline void addFormat(cls_CEditFormats& formats, const std::string& id, int32_t colour, bool bold = false,
                      bool italic = false) {
  auto f = formats.CREATE(id);
  f->COLOR = colour;
  f->BOLD = bold;
  f->ITALIC = italic;
}

// Gives the editor the C style set and the formats its styles name.
inline void useC(cls_CEdit& edit) {
  auto set = make<cls_CEditStyles>();
  set->NAME = "C";
  addStyle(*set, "KEYWORD", "KEYWORD", ID_StyleDura_This, true,
           {"auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
            "extern", "float", "for", "goto", "if", "int", "long", "register", "return", "short", "signed",
            "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while"});
  addStyle(*set, "COMMENT", "COMMENT", ID_StyleDura_EndCode, false, {"/*"}, "*/");
  addStyle(*set, "LINECOMMENT", "COMMENT", ID_StyleDura_EndOfLine, false, {"//"});
  addStyle(*set, "STRING", "STRING", ID_StyleDura_EndCodeOrLineEnd, false, {"\""}, "\"");
  addStyle(*set, "CHARACTER", "STRING", ID_StyleDura_EndCodeOrLineEnd, false, {"'"}, "'");
  addStyle(*set, "PREPROCESSOR", "PREPROC", ID_StyleDura_EndOfLine, false, {"#"});
  addStyle(*set, "OPERATOR", "OPERATOR", ID_StyleDura_This, false,
           {"{", "}", "(", ")", "[", "]", ";", ",", "=", "+", "-", "*", "/", "<", ">", "!", "&", "|", "%"});
  edit.setSTYLES(set);
  auto formats = edit.FORMATS();
  addFormat(*formats, "KEYWORD", kKeywordColour, true);
  addFormat(*formats, "COMMENT", kCommentColour, false, true);
  addFormat(*formats, "STRING", kStringColour);
  addFormat(*formats, "PREPROC", kPreprocColour);
  addFormat(*formats, "OPERATOR", kOperatorColour);
}

// A C source of about `rows` lines: functions with comments, strings and a block comment.
inline std::string sampleC(int rows) {
  std::string out = "#include <stdio.h>\r\n/* A generated sample:\r\n   every kind of token. */\r\n";
  int written = 3;
  for (int f = 0; written < rows; ++f) {
    const std::string n = std::to_string(f);
    out += "static int count" + n + "(const char *text, int limit) {\r\n";
    out += "\tint total = 0; // the running sum\r\n";
    out += "\tfor (int i = 0; i < limit && text[i] != '\\0'; ++i) {\r\n";
    out += "\t\tif (text[i] == '\"') total += " + n + ";\r\n";
    out += "\t\telse total -= i % 7; /* odd */\r\n";
    out += "\t}\r\n";
    out += "\tprintf(\"count" + n + " = %d\\n\", total);\r\n";
    out += "\treturn total;\r\n";
    out += "}\r\n";
    out += "\r\n";
    written += 10;
  }
  return out;
}

}  // namespace zrv::stavik::cedit_lang
