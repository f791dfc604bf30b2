// The parser of cls_Script: source text into statement entries of CODE.
#include <cmath>
#include <string>
#include <string_view>

#include "classlib/script/ScriptDepth.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"

namespace zrv::stavik {

namespace {

// Array macros declare at most this many variables each.
constexpr double kParseMaxMacro = 1000;

// Whether a text that classifies as a number reads as exactly one number: an optional minus, digits
// and at most one decimal separator ("10-3" does not; the runner solves such a text as a term).
bool parsePlainNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  bool digits = false, separator = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if ((t[i] == '.' || t[i] == ',') && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  // The last test turns down a lone "-", a lone separator and an empty text, none of which holds a
  // digit.
  return digits;
}

// A number of the text's class when it reads as one, else the text itself.
Variant parseValueOf(std::string_view t, enm_VarSort kind) {
  if (kind == ID_VarSort_Long && parsePlainNumber(t)) {
    const double d = scriptNumber(t);
    // A whole number outside the 32-bit range, such as 3000000000, falls through to the last
    // return and stays text, which the runner then solves as a term.
    if (d >= -2147483648.0 && d <= 2147483647.0) return Variant(static_cast<int32_t>(d));
  } else if (kind == ID_VarSort_Double && parsePlainNumber(t)) {
    std::string s(t);
    // The separator becomes a point before the text is read, so "1,5" gives 1.5.
    for (char& ch : s)
      if (ch == ',') ch = '.';
    return Variant(scriptNumber(s));
  }
  return Variant(std::string(t));
}

// Splits a parameter text at ";" and "," outside quotes and round brackets.
std::vector<std::string> parseSplitParams(std::string_view text) {
  // The list starts with one empty part, so the result has at least one element even for an empty
  // text. addStatement relies on that when it reads split[0].
  std::vector<std::string> out(1);
  bool quoted = false;
  int depth = 0;
  for (char ch : text) {
    if (ch == '"' && depth == 0) quoted = !quoted;
    if (!quoted) {
      if (ch == '(') ++depth;
      if (ch == ')') --depth;
    }
    // Only a separator at depth 0 outside quotes splits: f(1;2);"a;b" gives the two parts f(1;2)
    // and "a;b". A trailing separator leaves an empty last part.
    if ((ch == ';' || ch == ',') && !quoted && depth == 0) {
      out.emplace_back();
      continue;
    }
    out.back() += ch;
  }
  return out;
}

}  // namespace

void cls_Script::PARSE(const std::string& pSource) {
  // The reference keeps this script alive until the scan is over, even if its other owners let go
  // meanwhile.
  Ref<cls_Script> keep = me();
  parseAt(pSource, 0);
}

// The scan. Errors of its own stop it and name the line; a body nested too deeply stops every
// enclosing scan as well.
void cls_Script::parseAt(const std::string& pSource, int nesting) {
  std::string text(cls_ScriptTool::trim(pSource));
  // The added separator lets the last statement end through the same switch case as the others.
  if (!text.empty() && text.back() != ';' && text.back() != '\r' && text.back() != '\n') text += ';';
  std::string head, params, content;
  // level is 0 in code, the nesting count inside block comments and -1 inside a line comment.
  // depth counts round brackets and square tells whether an index is open. line starts at 1 for
  // each body, as every body has its own scan.
  int depth = 0, square = 0, level = 0, line = 1;
  bool inText = false;
  parseNesting_ = nesting;
  auto fail = [&](int32_t id, const std::string& msg = std::string()) {
    Ref<cls_ScriptControl> c = CONTROL();
    c->ERRORRAISE(ID_ScriptErrorLevel_Parser, id, msg);
    c->ERRORLINE = line;
    c->setERRORSCRIPT(me());
  };
  // Ends the statement; False when that failed and the scan stops.
  auto endStatement = [&]() -> bool {
    if (head.empty()) {
      fail(ID_ScriptError_EmptyCommandNotAllowed);
      return false;
    }
    const std::string h(cls_ScriptTool::trim(head));
    std::string type, name;
    const size_t space = h.find(' ');
    const size_t bracket = h.find('[');
    // Only a space before any "[" parts type and name: "Long x" gives Long and x, while in "x[a
    // b]" the space belongs to the index and the whole text is the name.
    if (space != std::string::npos && (bracket == std::string::npos || space < bracket)) {
      type = h.substr(0, space);
      name = h.substr(space + 1);
    } else {
      name = h;
    }
    bool ok = true;
    // "Long * 3" arrives here as type Long and name "* 3". It creates the three statements child1,
    // child2 and child3 with the same parameters and content.
    if (!name.empty() && name[0] == '*') {
      std::string amountText;
      for (char ch : name.substr(1))
        if (ch != ' ') amountText += ch;
      const double amount = scriptNumber(amountText);
      if (amount == 0 || amount > kParseMaxMacro) {
        fail(ID_ScriptError_InvalidArrayMacro, name + " is not a valid array macro. Use <type> * <amount>");
        return false;
      }
      const double n = std::nearbyint(amount);
      for (int i = 1; i <= static_cast<int>(n) && ok; ++i) {
        addStatement(type, "child" + std::to_string(i), params, content);
        // addStatement returns nothing; it reports a body nested too deeply by setting
        // parseNesting_ to -1.
        ok = parseNesting_ >= 0;
      }
    } else if (!cls_ScriptTool::isIdentifier(name)) {
      fail(ID_ScriptError_InvalidIdentifier, name + " is not a valid identifier!");
      return false;
    } else {
      addStatement(type, name, params, content);
      ok = parseNesting_ >= 0;
    }
    head.clear();
    params.clear();
    content.clear();
    if (!ok) {
      fail(ID_ScriptError_Unknown, "Scripts nest too deeply.");
      CONTROL()->ERRORLEVEL = ID_ScriptErrorLevel_Parser;
    }
    return ok;
  };

  const size_t n = text.size();
  for (size_t pos = 0; pos < n; ++pos) {
    // The cast keeps bytes above 127 positive. As signed characters they could equal -1, which
    // here means that there is no character to store.
    int cur = static_cast<unsigned char>(text[pos]);
    const int next = pos + 1 < n ? static_cast<unsigned char>(text[pos + 1]) : -1;
    const int prev = pos > 0 ? static_cast<unsigned char>(text[pos - 1]) : -1;
    if (cur == '/' && next == '*' && level != -1 && !inText && square == 0) ++level;
    if (prev == '*' && cur == '/' && level != -1 && !inText && square == 0) {
      cur = -1;
      if (--level == -1) {
        fail(ID_ScriptError_CommentNotOpened);
        return;
      }
    }
    if (level > 0) cur = -1;
    // This must come before the test of level below: the line break that ends a line comment then
    // still reaches the switch and is counted.
    if (level == -1 && (cur == '\r' || cur == '\n')) level = 0;
    if (cur == '/' && next == '/' && !inText && square == 0) {
      level = -1;
      cur = -1;
    }
    if (level == -1) cur = -1;
    bool add = inText || square > 0;
    // Inside quotes only the closing quote reaches the switch, and inside an index only "]".
    // Separators, "=" and round brackets found there are copied as they are.
    if ((cur == ']' || square == 0) && (cur == '"' || !inText)) {
      switch (cur) {
        case '"':
          inText = !inText;
          add = true;
          break;
        case '[':
          ++square;
          add = true;
          break;
        case ']':
          if (--square < 0) {
            fail(ID_ScriptError_BracketNotOpened);
            return;
          }
          add = true;
          break;
        case ';':
        case ',':
          // Within round brackets a separator belongs to the parameter list or the content, so the
          // statements of a body stay together until the body's own scan splits them.
          if (depth > 0) {
            add = true;
          } else {
            if (!endStatement()) return;
            add = false;
          }
          break;
        case '\r':
          ++line;
          // Breaks outside quotes and indexes are not stored, so a body gets its text without
          // them. Its line comments must therefore be dropped in this scan; later nothing would
          // mark their end.
          add = false;
          break;
        case '\n':
        case '\t':
        case 8:
          add = false;
          break;
        case '(':
          ++depth;
          // add is worked out before params is set, so the bracket that opens the list is not
          // stored. The single space marks the list as begun: "f(1;2)" leaves head "f" and params
          // " 1;2".
          add = !params.empty() || !content.empty();
          if (content.empty() && depth == 1) params = " ";
          break;
        case ')':
          if (--depth < 0) {
            fail(ID_ScriptError_BracketNotOpened);
            return;
          }
          // The bracket that closes the parameter list is left out; inner ones, and all those of
          // the content, are kept.
          add = !content.empty() || (!params.empty() && depth > 0);
          break;
        case '=':
          if (!content.empty()) {
            // A content of just the marker space means that "=" was the character before, so
            // "a==b" fails.
            if (content == " ") {
              fail(ID_ScriptError_InvalidOperator);
              return;
            }
            add = true;
          } else if (head.empty()) {
            fail(ID_ScriptError_LeftValueMissing);
            return;
          } else if (depth > 0) {
            add = true;
          } else {
            content = " ";
            add = false;
          }
          break;
        default:
          // Params filled, content empty and depth back at 0 mean that the list has just been
          // closed, so "a(1)b" stops here.
          if (cur != ' ' && content.empty() && !params.empty() && depth == 0) {
            fail(ID_ScriptError_InvalidIdentifier, "For arrays use [] instead of ().");
            return;
          }
          add = true;
          break;
      }
    }
    if (add && cur >= 0) {
      const char ch = static_cast<char>(cur);
      // The first field already begun, looking from the back, takes the character; this is why
      // params and content start with a marker space.
      if (!content.empty())
        content += ch;
      else if (!params.empty())
        params += ch;
      else
        head += ch;
    }
  }
  // A line comment that reaches the end of the text ends there like one ended by a line break.
  if (level == -1) level = 0;
  // This ends a statement that met no separator. In "a // note" the ";" added at the start lies
  // inside the comment, so "a" is still open here.
  if (level == 0 && !inText && square == 0 && depth == 0 &&
      !(cls_ScriptTool::trim(head).empty() && params.empty() && content.empty())) {
    if (!endStatement()) return;
  }
  if (level != 0) {
    fail(ID_ScriptError_CommentNotClosed);
  } else if (inText) {
    fail(ID_ScriptError_TextNotClosed);
  } else if (square > 0 || depth > 0) {
    fail(ID_ScriptError_BracketNotClosed);
  }
}

// Builds one entry: sort, then content and body, then parameters, and the name last. The body must
// exist before the parameters, because parameter definitions are stored in it. An early return for
// a failure leaves the created entry without the name being given.
void cls_Script::addStatement(const std::string& type, const std::string& name, const std::string& paramText,
                              const std::string& contentText) {
  Ref<cls_ScriptVar> e = CODE()->CREATE();
  makeCurrent();
  e->letSORT(e->GETSORT(type));
  // "f()" arrives as a single space and "f" as an empty text. After trimming both look alike, so
  // the difference is noted first.
  const bool hadParams = !paramText.empty();
  const std::vector<std::string> split = parseSplitParams(cls_ScriptTool::trim(paramText));
  const std::string contentTrim(cls_ScriptTool::trim(contentText));
  e->content() = Variant(contentTrim);
  makeCurrent();
  const enm_VarSort kind = cls_ScriptTool::classify(contentTrim);
  if (kind == ID_VarSort_Long || kind == ID_VarSort_Double) {
    e->content() = parseValueOf(contentTrim, kind);
  } else if (kind == ID_VarSort_Procedure) {
    auto body = make<cls_Script>();
    body->setPARENT(me());
    body->setLIBRARY(LIBRARY());
    body->letDEPTH(depth_ + 1);
    e->setSUBSCRIPT(body);
    scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxNesting);
    // The value -1 travels outward: this scan stops on it, and the addStatement that started this
    // scan copies it to its own script, until the outermost scan has stopped.
    if (!g.ok() || parseNesting_ + 1 > scriptdepth::kMaxNesting) {
      parseNesting_ = -1;
      return;
    }
    const int mine = parseNesting_;
    // The first and last characters of the content are its enclosing brackets, so the body scans
    // only what stands between them.
    body->parseAt(contentTrim.substr(1, contentTrim.size() - 2), mine + 1);
    parseNesting_ = body->parseNesting_ < 0 ? -1 : mine;
    if (parseNesting_ < 0) return;
  }
  // For a statement such as "x() = 5" the empty list is stored as one parameter holding a space.
  // The runner recognises it and calls x with the content instead of assigning to it.
  if (!contentTrim.empty() && split.size() == 1 && hadParams && split[0].empty()) {
    e->letPARAMETER(1, Variant(" "));
    e->letNAME(name);
    return;
  }
  if (!split[0].empty() || split.size() > 1) {
    for (size_t j = 0; j < split.size(); ++j) {
      const std::string p(cls_ScriptTool::trim(split[j]));
      // Parsing a body makes that body current through its own addStatement, so this script has to
      // be made current again.
      makeCurrent();
      const enm_VarSort pk = cls_ScriptTool::classify(p);
      const auto index = static_cast<int32_t>(j + 1);
      if (pk == ID_VarSort_Long || pk == ID_VarSort_Double) {
        e->letPARAMETER(index, parseValueOf(p, pk));
      } else if (pk == ID_VarSort_VarDef) {
        Ref<cls_Script> body = e->SUBSCRIPT();
        if (!body) {
          // Only this statement is given up here: parseNesting_ stays as it was, so the scan goes
          // on with the next one.
          CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Parser, ID_ScriptError_DefinitionNotAllowedHere,
                                "Parameter var definition only allowed in procedures and calls.");
          return;
        }
        // "Long x = 5" gives the type Long, the name x and the default 5.
        const size_t space = p.find(' ');
        const std::string ptype(cls_ScriptTool::trim(p.substr(0, space)));
        std::string pname(p.substr(space + 1));
        std::string def;
        if (const size_t eq = pname.find('='); eq != std::string::npos) {
          def = std::string(cls_ScriptTool::trim(pname.substr(eq + 1)));
          pname = pname.substr(0, eq);
        }
        pname = std::string(cls_ScriptTool::trim(pname));
        const enm_VarSort dk = cls_ScriptTool::classify(def);
        // Without a default the value is an empty text, which runFrame takes to mean that the
        // caller must give this parameter.
        Variant defValue = (dk == ID_VarSort_Long || dk == ID_VarSort_Double) ? parseValueOf(def, dk) : Variant(def);
        makeCurrent();
        const int32_t sort = e->GETSORT(ptype);
        body->PARAMETERS()->DEFINE(sort, pname, defValue);
      } else {
        // Other parameters stay text; a term among them is solved each time the statement runs.
        e->letPARAMETER(index, Variant(p));
      }
    }
  }
  e->letNAME(name);
}

}  // namespace zrv::stavik
