// Compiles the program's resource sources (resources/data/*.r) into classic resource files and
// XLIFF files. The source language and the XLIFF convention are described in README.md beside.
//
// Usage: rescompile [--append <file name>]... <Resources folder> <source>...
//   Classic files are written in the Resources folder through the Resource Manager (data fork);
//   a file named with --append is opened as it is (its existing resources count for the
//   duplicate check), every other one is made afresh. XLIFF goes to <Resources>/<lang>.lproj/.
// Errors name the source line ("file:line: message") and make the exit status 1.
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Resource layouts

enum class Kind { Int8, Int16, Int32, Code, Text, Raw, Chars };
struct Field {
  const char* name;
  Kind kind;
  int size;  // bytes; Text: whole field size with its length byte (0: as long as the text);
             // Chars: characters without length byte, padded with zero bytes
};
// A layout: head fields, an optional 16-bit record count, fields after the count, records.
struct Layout {
  const char* type;
  bool bigEndian;  // false: host order, for a type that no flipper turns around on loading
  std::vector<Field> head;
  bool counted;  // records with their 16-bit count
  std::vector<Field> afterCount;
  std::vector<Field> record;
  bool uncounted = false;  // records without a count
  int fixedSize = 0;       // when set: the resource is padded with zero bytes to this size
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"XKEY", true, {}, true, {}, {{"command", Kind::Int32, 4}, {"key", Kind::Int8, 1}, {"flags", Kind::Int8, 1}}},
      {"FMAP", true, {}, true, {},
       {{"type", Kind::Code, 4}, {"mactype", Kind::Code, 4}, {"extension", Kind::Code, 4}, {"flags", Kind::Int16, 2}}},
      {"FPUT", true,
       {{"flags", Kind::Int16, 2}, {"left", Kind::Int16, 2}, {"top", Kind::Int16, 2}, {"message", Kind::Text, 32},
        {"current", Kind::Int16, 2}},
       true, {},
       {{"name", Kind::Text, 32}, {"default", Kind::Code, 4}, {"type", Kind::Code, 4}, {"creator", Kind::Code, 4}}},
      // Palettes: the colour readers take them in host order.
      {"pltt", false, {}, true, {{"reserved", Kind::Raw, 14}},
       {{"red", Kind::Int16, 2}, {"green", Kind::Int16, 2}, {"blue", Kind::Int16, 2}, {"usage", Kind::Int16, 2},
        {"tolerance", Kind::Int16, 2}, {"reserved", Kind::Raw, 6}}},
      {"PAT#", true, {}, true, {}, {{"bits", Kind::Raw, 8}}},
      // Standard paper sizes in points: the first entry within 5 points of a page names it.
      {"SCD#", true, {}, true, {}, {{"width", Kind::Int16, 2}, {"height", Kind::Int16, 2}, {"name", Kind::Text, 32}}},
      // Transcriptions of the code lexer: 6-byte entries (result byte, reserved byte, length,
      // up to three characters), the table ending at the first entry whose result is 0.
      {"w2mT", true, {}, false, {},
       {{"result", Kind::Int8, 1}, {"reserved", Kind::Int8, 1}, {"length", Kind::Int8, 1}, {"chars", Kind::Chars, 3}},
       true, 256},
      // Format characters: ten single bytes.
      {"COM#", true, {{"chars", Kind::Raw, 10}}, false, {}, {}},
      // Legacy zero character settings: the zero character and the next one; the long-date switch.
      {"ZRNT", true, {{"zero", Kind::Int16, 2}, {"next", Kind::Int16, 2}}, false, {}, {}},
      {"SHDT", true, {{"noLongDate", Kind::Int16, 2}}, false, {}, {}},
      // The international settings given to a new structure: sixteen words.
      {"INZk", true, {{"words", Kind::Raw, 32}}, false, {}, {}},
      // Byte translation tables of the web server: 256 bytes.
      {"ISO ", true, {{"table", Kind::Raw, 256}}, false, {}, {}},
      // Default fonts and sizes of the class library: 17 words.
      {"INT4", true,
       {{"font", Kind::Int16, 2}, {"size", Kind::Int16, 2}, {"smallSize", Kind::Int16, 2},
        {"listFont", Kind::Int16, 2}, {"listSize", Kind::Int16, 2}, {"titleFont", Kind::Int16, 2},
        {"titleSize", Kind::Int16, 2}, {"titleSmallSize", Kind::Int16, 2}, {"labelFont", Kind::Int16, 2},
        {"labelSize", Kind::Int16, 2}, {"w10", Kind::Int16, 2}, {"w11", Kind::Int16, 2}, {"w12", Kind::Int16, 2},
        {"w13", Kind::Int16, 2}, {"databaseFont", Kind::Int16, 2}, {"databaseSize", Kind::Int16, 2},
        {"w16", Kind::Int16, 2}},
       false, {}, {}},
      {"XMNU", true, {{"title", Kind::Text, 32}, {"command", Kind::Int32, 4}}, true, {},
       {{"text", Kind::Text, 32}, {"icon", Kind::Int16, 2}, {"unused", Kind::Int16, 2}, {"command", Kind::Int32, 4},
        {"kind", Kind::Code, 4}, {"flags", Kind::Int16, 2}, {"tag", Kind::Int16, 2}}},
      // Controls: the common 20-byte header (command, place and size), then the button.
      {"XBUT", true,
       {{"command", Kind::Int32, 4}, {"x", Kind::Int32, 4}, {"y", Kind::Int32, 4}, {"width", Kind::Int32, 4},
        {"height", Kind::Int32, 4}, {"title", Kind::Text, 32}, {"icon", Kind::Int16, 2}, {"reserved", Kind::Int16, 2},
        {"flags", Kind::Int16, 2}},
       false, {}, {}},
  };
  return layouts;
}

const Layout* FindLayout(const std::string& type) {
  for (const Layout& l : Layouts())
    if (type == l.type) return &l;
  return nullptr;
}

// ---- Source reading

struct Where {
  std::string file;
  int line = 0;
};

bool gFailed = false;

void Fail(const Where& at, const std::string& message) {
  std::fprintf(stderr, "%s:%d: error: %s\n", at.file.c_str(), at.line, message.c_str());
  gFailed = true;
}

// Words of a line: bare words, "quoted texts" (\" \\ \n \t \xHH escapes), 'CODE' literals,
// name=value pairs (the value quoted or bare). A '#' outside quotes starts a comment.
struct Token {
  std::string key;   // name of a name=value pair, else empty
  std::string text;  // the word or value, escapes resolved
  char quote = 0;    // '"' or '\'' when quoted
};

bool ReadQuoted(const std::string& s, size_t& i, char q, std::string& out) {
  ++i;
  while (i < s.size() && s[i] != q) {
    char c = s[i++];
    if (c == '\\' && i < s.size()) {
      char e = s[i++];
      if (e == 'n') c = '\n';
      else if (e == 't') c = '\t';
      else if (e == 'r') c = '\r';
      else if (e == 'x' && i + 1 < s.size() && std::isxdigit(uint8_t(s[i])) && std::isxdigit(uint8_t(s[i + 1]))) {
        c = char(std::stoi(s.substr(i, 2), nullptr, 16));
        i += 2;
      } else c = e;
    }
    out.push_back(c);
  }
  if (i >= s.size()) return false;
  ++i;
  return true;
}

bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') { ++i; continue; }
    if (s[i] == '#') break;
    Token t;
    if (s[i] != '"' && s[i] != '\'') {
      size_t start = i;
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '=' && s[i] != '\r') ++i;
      std::string word = s.substr(start, i - start);
      if (i < s.size() && s[i] == '=') {
        t.key = word;
        ++i;
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
          t.quote = s[i];
          if (!ReadQuoted(s, i, s[i], t.text)) { error = "unterminated quote"; return false; }
        } else {
          size_t vs = i;
          while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
          t.text = s.substr(vs, i - vs);
        }
      } else {
        t.text = word;
      }
    } else {
      t.quote = s[i];
      if (!ReadQuoted(s, i, s[i], t.text)) { error = "unterminated quote"; return false; }
    }
    out.push_back(t);
  }
  return true;
}

std::optional<int64_t> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != 0) return std::nullopt;
  return v;
}

// ---- Text conversion: UTF-8 sources, Mac Roman classic strings

UConverter* gMac = nullptr;

bool ToMac(const std::string& utf8, Bytes& out) {
  out.clear();
  std::vector<UChar> u(utf8.size() + 1);
  int32_t n = 0;
  UErrorCode e = U_ZERO_ERROR;
  u_strFromUTF8(u.data(), int32_t(u.size()), &n, utf8.data(), int32_t(utf8.size()), &e);
  if (U_FAILURE(e)) return false;
  std::vector<char> b(size_t(n) * 4 + 4);
  e = U_ZERO_ERROR;
  int32_t m = ucnv_fromUChars(gMac, b.data(), int32_t(b.size()), u.data(), n, &e);
  if (U_FAILURE(e)) return false;
  out.assign(b.begin(), b.begin() + m);
  return true;
}

// ---- What the sources define

struct Resource {
  Where at;
  std::string file;  // classic file name
  uint32_t type = 0;
  std::string typeText;
  int16_t id = 0;
  std::string name;
  Bytes data;
  // String lists also go to the XLIFF: item number -> UTF-8 text.
  bool isList = false;
  std::map<int, std::string> items;
};

struct XliffKey {
  Where at;
  std::string key, text;
};
struct XliffGroup {
  Where at;
  std::string name;
  std::vector<std::string> texts;
};

struct Program {
  std::vector<Resource> resources;
  std::vector<XliffKey> keys;
  std::vector<XliffGroup> groups;
};

uint32_t Code(const std::string& s) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(i < int(s.size()) ? s[i] : ' ');
  return v;
}

void Put(Bytes& b, uint64_t v, int size, bool big) {
  for (int i = 0; i < size; ++i) {
    int shift = big ? (size - 1 - i) * 8 : i * 8;
    b.push_back(uint8_t(v >> shift));
  }
}

// Appends one field from a name=value map; false on a bad value (reported).
bool PutField(Bytes& b, const Field& f, const std::map<std::string, Token>& values, bool big, const Where& at) {
  auto it = values.find(f.name);
  const Token* t = it == values.end() ? nullptr : &it->second;
  switch (f.kind) {
    case Kind::Int8: case Kind::Int16: case Kind::Int32: {
      int64_t v = 0;
      if (t != nullptr) {
        if (t->quote == '\'' && t->text.size() == 1 && f.kind == Kind::Int8) v = uint8_t(t->text[0]);
        else if (auto n = Number(t->text)) v = *n;
        else { Fail(at, std::string("field ") + f.name + ": not a number: " + t->text); return false; }
      }
      int64_t lo = -(int64_t(1) << (f.size * 8 - 1)), hi = (int64_t(1) << (f.size * 8)) - 1;
      if (v < lo || v > hi) { Fail(at, std::string("field ") + f.name + ": out of range"); return false; }
      Put(b, uint64_t(v), f.size, big);
      return true;
    }
    case Kind::Code: {
      std::string s = t != nullptr ? t->text : std::string(4, '\0');
      if (t != nullptr && (s.size() > 4 || s.empty())) {
        Fail(at, std::string("field ") + f.name + ": a code has 1 to 4 characters");
        return false;
      }
      while (s.size() < 4) s.push_back(t != nullptr ? ' ' : '\0');
      // An extension keeps its short form padded with zero bytes, first character first.
      if (std::strcmp(f.name, "extension") == 0 && t != nullptr)
        for (size_t i = t->text.size(); i < 4; ++i) s[i] = '\0';
      for (char c : s) b.push_back(uint8_t(c));
      return true;
    }
    case Kind::Text: {
      Bytes mac;
      if (t != nullptr && !ToMac(t->text, mac)) { Fail(at, std::string("field ") + f.name + ": not convertible"); return false; }
      size_t room = f.size == 0 ? 255 : size_t(f.size - 1);
      if (mac.size() > room) {
        Fail(at, std::string("field ") + f.name + ": text of " + std::to_string(mac.size()) + " bytes, at most " +
                     std::to_string(room));
        return false;
      }
      b.push_back(uint8_t(mac.size()));
      b.insert(b.end(), mac.begin(), mac.end());
      if (f.size != 0) b.insert(b.end(), size_t(f.size) - 1 - mac.size(), 0);
      return true;
    }
    case Kind::Chars: {
      Bytes mac;
      if (t != nullptr && !ToMac(t->text, mac)) { Fail(at, std::string("field ") + f.name + ": not convertible"); return false; }
      if (mac.size() > size_t(f.size)) {
        Fail(at, std::string("field ") + f.name + ": at most " + std::to_string(f.size) + " characters");
        return false;
      }
      b.insert(b.end(), mac.begin(), mac.end());
      b.insert(b.end(), size_t(f.size) - mac.size(), 0);
      return true;
    }
    case Kind::Raw: {
      std::string hex = t != nullptr ? t->text : std::string();
      if (hex.size() != (t != nullptr ? size_t(f.size) * 2 : 0)) {
        Fail(at, std::string("field ") + f.name + ": " + std::to_string(f.size * 2) + " hexadecimal digits expected");
        return false;
      }
      if (t == nullptr) { b.insert(b.end(), size_t(f.size), 0); return true; }
      for (size_t i = 0; i < hex.size(); i += 2) {
        if (!std::isxdigit(uint8_t(hex[i])) || !std::isxdigit(uint8_t(hex[i + 1]))) {
          Fail(at, std::string("field ") + f.name + ": not hexadecimal");
          return false;
        }
        b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      return true;
    }
  }
  return false;
}

// name=value tokens of a line into a map; refuses unknown names and repeated ones.
bool Values(const std::vector<Token>& toks, size_t from, const std::vector<Field>& fields,
            std::map<std::string, Token>& out, const Where& at) {
  for (size_t i = from; i < toks.size(); ++i) {
    const Token& t = toks[i];
    if (t.key.empty()) { Fail(at, "expected name=value, found " + t.text); return false; }
    bool known = false;
    for (const Field& f : fields) known = known || t.key == f.name;
    if (!known) { Fail(at, "unknown field " + t.key); return false; }
    if (!out.emplace(t.key, t).second) { Fail(at, "field " + t.key + " given twice"); return false; }
  }
  return true;
}

class Parser {
 public:
  explicit Parser(Program& p) : fProgram(p) {}

  void ParseFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) { Fail({path, 0}, "cannot read the source"); return; }
    std::string line;
    Where at{path, 0};
    fFile.clear();
    while (std::getline(in, line)) {
      ++at.line;
      std::vector<Token> toks;
      std::string error;
      if (!Tokenize(line, toks, error)) { Fail(at, error); continue; }
      if (toks.empty()) continue;
      Line(at, toks);
    }
    if (fMode != Mode::Top) Fail(at, "missing end");
    fMode = Mode::Top;
  }

 private:
  enum class Mode { Top, List, Text, Fields, Group, Image, Bytes };

  void Line(const Where& at, const std::vector<Token>& toks) {
    const Token& first = toks[0];
    if (fMode != Mode::Top && first.quote == 0 && first.key.empty() && first.text == "end") {
      if (toks.size() != 1) Fail(at, "end takes nothing");
      Finish(at);
      fMode = Mode::Top;
      return;
    }
    switch (fMode) {
      case Mode::Top: return Top(at, toks);
      case Mode::List: return ListItem(at, toks);
      case Mode::Text: return TextLine(at, toks);
      case Mode::Bytes: return BytesLine(at, toks);
      case Mode::Fields: return FieldLine(at, toks);
      case Mode::Group: return GroupLine(at, toks);
      case Mode::Image: return ImageLine(at, toks);
    }
  }

  void Top(const Where& at, const std::vector<Token>& toks) {
    const Token& first = toks[0];
    if (first.quote == 0 && first.text == "file") {
      if (toks.size() != 2 || toks[1].quote != '"' || toks[1].text.empty() ||
          toks[1].text.find('/') != std::string::npos || toks[1].text[0] == '.') {
        Fail(at, "file takes one plain file name in quotes");
        return;
      }
      fFile = toks[1].text;
      return;
    }
    if (first.quote == 0 && first.text == "key") {
      if (toks.size() != 3 || toks[1].quote != 0 || !toks[1].key.empty() || toks[2].quote != '"') {
        Fail(at, "key takes a name and a quoted text");
        return;
      }
      fProgram.keys.push_back({at, toks[1].text, toks[2].text});
      return;
    }
    if (first.quote == 0 && first.text == "group") {
      if (toks.size() != 2 || toks[1].quote != 0) { Fail(at, "group takes a name"); return; }
      fGroup = XliffGroup{at, toks[1].text, {}};
      fMode = Mode::Group;
      return;
    }
    if (first.quote == '\'') {
      if (first.text.size() != 4) { Fail(at, "a resource type has 4 characters"); return; }
      if (fFile.empty()) { Fail(at, "no file named before the resource"); return; }
      auto id = toks.size() >= 2 && toks[1].quote == 0 ? Number(toks[1].text) : std::nullopt;
      if (!id || *id < -32768 || *id > 32767) { Fail(at, "resource id missing or out of range"); return; }
      if (toks.size() > 3 || (toks.size() == 3 && toks[2].quote != '"')) { Fail(at, "expected 'TYPE' id \"name\""); return; }
      fResource = Resource();
      fResource.at = at;
      fResource.file = fFile;
      fResource.typeText = first.text;
      fResource.type = Code(first.text);
      fResource.id = int16_t(*id);
      if (toks.size() == 3) {
        Bytes name;
        if (!ToMac(toks[2].text, name) || name.size() > 255) { Fail(at, "resource name over 255 bytes"); return; }
        fResource.name = toks[2].text;
      }
      fLastItem = 0;
      fRecords.clear();
      fHead.reset();
      fTextSet = false;
      if (first.text == "STR#") {
        fResource.isList = true;
        fMode = Mode::List;
      } else if (first.text == "STR ") {
        fMode = Mode::Text;
      } else if (first.text == "Html") {
        fMode = Mode::Bytes;
      } else if (first.text == "CURS" || first.text == "cicn") {
        fImage = Image();
        if (first.text == "CURS") fImage.colours = {{'.', {}}, {'k', {0, 0, 0}}, {'w', {0xFFFF, 0xFFFF, 0xFFFF}}};
        else fImage.colours = {{'.', {}}};
        fMode = Mode::Image;
      } else if ((fLayout = FindLayout(first.text)) != nullptr) {
        fMode = Mode::Fields;
      } else {
        Fail(at, "unknown resource type '" + first.text + "'");
      }
      return;
    }
    Fail(at, "unknown statement " + first.text);
  }

  void ListItem(const Where& at, const std::vector<Token>& toks) {
    int number = fLastItem + 1;
    size_t t = 0;
    if (toks[0].quote == 0 && toks[0].key.empty()) {
      auto n = Number(toks[0].text);
      if (!n || *n <= fLastItem || *n > 32767) { Fail(at, "item number missing, out of order or too large"); return; }
      number = int(*n);
      t = 1;
    }
    if (toks.size() != t + 1 || toks[t].quote != '"') { Fail(at, "expected [item number] \"text\""); return; }
    Bytes mac;
    if (!ToMac(toks[t].text, mac)) { Fail(at, "text not convertible to the Mac code page"); return; }
    if (mac.size() > 255) { Fail(at, "string of " + std::to_string(mac.size()) + " bytes, at most 255"); return; }
    fResource.items[number] = toks[t].text;
    fLastItem = number;
  }

  void TextLine(const Where& at, const std::vector<Token>& toks) {
    if (fTextSet || toks.size() != 1 || toks[0].quote != '"') { Fail(at, "a 'STR ' resource holds one quoted text"); return; }
    Bytes mac;
    if (!ToMac(toks[0].text, mac)) { Fail(at, "text not convertible to the Mac code page"); return; }
    if (mac.size() > 255) { Fail(at, "string of " + std::to_string(mac.size()) + " bytes, at most 255"); return; }
    fResource.data.push_back(uint8_t(mac.size()));
    fResource.data.insert(fResource.data.end(), mac.begin(), mac.end());
    fTextSet = true;
  }

  // A page's bytes: each quoted text's UTF-8 bytes, in order.
  void BytesLine(const Where& at, const std::vector<Token>& toks) {
    if (toks.size() != 1 || toks[0].quote != '"') { Fail(at, "an 'Html' resource holds quoted texts"); return; }
    fResource.data.insert(fResource.data.end(), toks[0].text.begin(), toks[0].text.end());
    fTextSet = true;
  }

  void FieldLine(const Where& at, const std::vector<Token>& toks) {
    if (fLayout == nullptr) return;
    const Token& first = toks[0];
    if (first.quote == 0 && first.key.empty() && first.text == "head") {
      if (fHead) { Fail(at, "head given twice"); return; }
      std::vector<Field> fields = fLayout->head;
      fields.insert(fields.end(), fLayout->afterCount.begin(), fLayout->afterCount.end());
      std::map<std::string, Token> values;
      if (!Values(toks, 1, fields, values, at)) return;
      fHead = values;
      fHeadAt = at;
      return;
    }
    if (first.quote == 0 && first.key.empty() && first.text == "record" &&
        (fLayout->counted || fLayout->uncounted)) {
      std::map<std::string, Token> values;
      if (!Values(toks, 1, fLayout->record, values, at)) return;
      fRecords.push_back({at, values});
      return;
    }
    Fail(at, "unknown field line " + first.text + (fLayout->counted || fLayout->uncounted ? " (head or record)" : " (head)"));
  }

  // Image resources: pixel rows of one character per pixel ('.' transparent), colours by
  // character ('CURS': 'k' black and 'w' white; 'cicn': "colour C red green blue" lines),
  // the hot spot of a cursor ("hotspot v h").
  void ImageLine(const Where& at, const std::vector<Token>& toks) {
    const bool cursor = fResource.typeText == "CURS";
    const Token& first = toks[0];
    if (first.quote == '"') {
      if (toks.size() != 1) { Fail(at, "a pixel row is one quoted text"); return; }
      if (!fImage.rows.empty() && first.text.size() != fImage.rows[0].size()) {
        Fail(at, "pixel row of " + std::to_string(first.text.size()) + " pixels, the first has " +
                     std::to_string(fImage.rows[0].size()));
        return;
      }
      for (char c : first.text)
        if (fImage.colours.count(c) == 0) { Fail(at, std::string("pixel '") + c + "' has no colour"); return; }
      if (first.text.empty() || first.text.size() > 64) { Fail(at, "a pixel row has 1 to 64 pixels"); return; }
      fImage.rows.push_back(first.text);
      return;
    }
    if (first.quote == 0 && first.key.empty() && first.text == "hotspot" && cursor) {
      auto v = toks.size() == 3 ? Number(toks[1].text) : std::nullopt;
      auto h = toks.size() == 3 ? Number(toks[2].text) : std::nullopt;
      if (!v || !h || *v < 0 || *v > 15 || *h < 0 || *h > 15) { Fail(at, "hotspot takes v and h from 0 to 15"); return; }
      fImage.hotV = int(*v);
      fImage.hotH = int(*h);
      return;
    }
    if (first.quote == 0 && first.key.empty() && first.text == "colour" && !cursor) {
      if (toks.size() != 5 || toks[1].quote != 0 || toks[1].text.size() != 1 || toks[1].text[0] == '.') {
        Fail(at, "colour takes one character (not '.') and red, green, blue");
        return;
      }
      std::array<uint16_t, 3> rgb{};
      for (int i = 0; i < 3; ++i) {
        auto n = Number(toks[size_t(2 + i)].text);
        if (!n || *n < 0 || *n > 0xFFFF) { Fail(at, "colour components are 0 to 0xFFFF"); return; }
        rgb[size_t(i)] = uint16_t(*n);
      }
      if (!fImage.colours.emplace(toks[1].text[0], rgb).second) { Fail(at, "colour " + toks[1].text + " given twice"); return; }
      fImage.order.push_back(toks[1].text[0]);
      return;
    }
    Fail(at, "unknown image line " + first.text);
  }

  // 'CURS': 16 rows of data bits, 16 rows of mask bits, hot spot v and h (68 bytes).
  bool BuildCursor(Bytes& b) {
    if (fImage.rows.size() != 16 || fImage.rows[0].size() != 16) {
      Fail(fResource.at, "a cursor has 16 rows of 16 pixels");
      return false;
    }
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& row : fImage.rows) {
        uint16_t bits = 0;
        for (int x = 0; x < 16; ++x) {
          const char c = row[size_t(x)];
          if (pass == 0 ? c == 'k' : c != '.') bits = uint16_t(bits | 0x8000 >> x);
        }
        Put(b, bits, 2, true);
      }
    Put(b, uint64_t(fImage.hotV), 2, true);
    Put(b, uint64_t(fImage.hotH), 2, true);
    return true;
  }

  // 'cicn' as stored: pixel map (50 bytes), mask and one-bit bit maps (14 each), the icon data
  // handle (4), mask bits, one-bit icon bits, colour table, then the indexed pixels.
  bool BuildColourIcon(Bytes& b) {
    if (fImage.rows.empty()) { Fail(fResource.at, "a colour icon needs its pixel rows"); return false; }
    if (fImage.order.empty()) { Fail(fResource.at, "a colour icon needs a colour"); return false; }
    // Transparent pixels take entry 0, white: the colour an icon's transparent copy leaves out.
    bool hasTransparent = false;
    for (const std::string& row : fImage.rows) hasTransparent = hasTransparent || row.find('.') != std::string::npos;
    if (hasTransparent && fImage.order.front() != '.') {
      fImage.order.insert(fImage.order.begin(), '.');
      fImage.colours['.'] = {0xFFFF, 0xFFFF, 0xFFFF};
    }
    if (fImage.order.size() > 256) { Fail(fResource.at, "a colour icon has at most 256 colours"); return false; }
    const int w = int(fImage.rows[0].size()), h = int(fImage.rows.size());
    if (h > 64) { Fail(fResource.at, "a colour icon has at most 64 rows"); return false; }
    const int count = int(fImage.order.size());
    const int depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    const int bitRowBytes = (w + 15) / 16 * 2, pixRowBytes = (w * depth + 15) / 16 * 2;
    std::map<char, int> index;
    for (int i = 0; i < count; ++i) index[fImage.order[size_t(i)]] = i;
    auto bounds = [&] {
      Put(b, 0, 2, true);
      Put(b, 0, 2, true);
      Put(b, uint64_t(h), 2, true);
      Put(b, uint64_t(w), 2, true);
    };
    // Pixel map.
    Put(b, 0, 4, true);
    Put(b, uint64_t(0x8000 | pixRowBytes), 2, true);
    bounds();
    Put(b, 0, 2, true);           // version
    Put(b, 0, 2, true);           // pack type
    Put(b, 0, 4, true);           // pack size
    Put(b, 0x00480000, 4, true);  // 72 dpi
    Put(b, 0x00480000, 4, true);
    Put(b, 0, 2, true);  // indexed
    Put(b, uint64_t(depth), 2, true);
    Put(b, 1, 2, true);
    Put(b, uint64_t(depth), 2, true);
    Put(b, 0, 4, true);  // plane bytes
    Put(b, 0, 4, true);  // colour table handle
    Put(b, 0, 4, true);  // reserved
    // Mask and one-bit icon bit maps, the icon data handle.
    for (int map = 0; map < 2; ++map) {
      Put(b, 0, 4, true);
      Put(b, uint64_t(bitRowBytes), 2, true);
      bounds();
    }
    Put(b, 0, 4, true);
    // Mask bits (opaque pixels), then the one-bit form (opaque pixels darker than mid-grey).
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& row : fImage.rows) {
        Bytes bits(size_t(bitRowBytes), 0);
        for (int x = 0; x < w; ++x) {
          const char c = row[size_t(x)];
          bool set = c != '.';
          if (pass == 1 && set) {
            const auto& rgb = fImage.colours[c];
            set = 299L * rgb[0] + 587L * rgb[1] + 114L * rgb[2] < 1000L * 0x8000;
          }
          if (set) bits[size_t(x / 8)] = uint8_t(bits[size_t(x / 8)] | 0x80 >> (x % 8));
        }
        b.insert(b.end(), bits.begin(), bits.end());
      }
    // Colour table: seed, flags, entry count - 1, entries (value, red, green, blue).
    Put(b, 0, 4, true);
    Put(b, 0, 2, true);
    Put(b, uint64_t(count - 1), 2, true);
    for (int i = 0; i < count; ++i) {
      const auto& rgb = fImage.colours[fImage.order[size_t(i)]];
      Put(b, uint64_t(i), 2, true);
      for (uint16_t c : rgb) Put(b, c, 2, true);
    }
    // Indexed pixels, most significant bits first; transparent pixels take index 0.
    for (const std::string& row : fImage.rows) {
      Bytes pixels(size_t(pixRowBytes), 0);
      for (int x = 0; x < w; ++x) {
        const char c = row[size_t(x)];
        const int v = c == '.' ? 0 : index[c];
        const int bit = x * depth;
        pixels[size_t(bit / 8)] = uint8_t(pixels[size_t(bit / 8)] | v << (8 - depth - bit % 8));
      }
      b.insert(b.end(), pixels.begin(), pixels.end());
    }
    return true;
  }

  void GroupLine(const Where& at, const std::vector<Token>& toks) {
    if (toks.size() != 1 || toks[0].quote != '"') { Fail(at, "a group holds quoted texts"); return; }
    fGroup.texts.push_back(toks[0].text);
  }

  void Finish(const Where& at) {
    switch (fMode) {
      case Mode::Group:
        fProgram.groups.push_back(fGroup);
        return;
      case Mode::List: {
        Bytes& b = fResource.data;
        // Host order: the Resource Manager flips a string list's count when it writes it.
        Put(b, uint64_t(fLastItem), 2, false);
        for (int i = 1; i <= fLastItem; ++i) {
          Bytes mac;
          auto it = fResource.items.find(i);
          if (it != fResource.items.end()) ToMac(it->second, mac);
          b.push_back(uint8_t(mac.size()));
          b.insert(b.end(), mac.begin(), mac.end());
        }
        fProgram.resources.push_back(fResource);
        return;
      }
      case Mode::Image: {
        const bool ok = fResource.typeText == "CURS" ? BuildCursor(fResource.data) : BuildColourIcon(fResource.data);
        if (ok) fProgram.resources.push_back(fResource);
        return;
      }
      case Mode::Text:
        if (!fTextSet) { Fail(at, "a 'STR ' resource needs its text"); return; }
        fProgram.resources.push_back(fResource);
        return;
      case Mode::Bytes:
        if (!fTextSet) { Fail(at, "an 'Html' resource needs its text"); return; }
        fProgram.resources.push_back(fResource);
        return;
      case Mode::Fields: {
        if (fLayout == nullptr) return;
        const bool big = fLayout->bigEndian;
        std::map<std::string, Token> head = fHead ? *fHead : std::map<std::string, Token>();
        Where headAt = fHead ? fHeadAt : fResource.at;
        Bytes& b = fResource.data;
        bool ok = true;
        for (const Field& f : fLayout->head) ok = PutField(b, f, head, big, headAt) && ok;
        if (fLayout->counted) Put(b, fRecords.size(), 2, big);
        for (const Field& f : fLayout->afterCount) ok = PutField(b, f, head, big, headAt) && ok;
        for (auto& [rat, values] : fRecords)
          for (const Field& f : fLayout->record) ok = PutField(b, f, values, big, rat) && ok;
        if (ok && fLayout->fixedSize > 0) {
          if (b.size() > size_t(fLayout->fixedSize)) {
            Fail(fResource.at, "'" + fResource.typeText + "' of " + std::to_string(b.size()) + " bytes, at most " +
                                   std::to_string(fLayout->fixedSize));
            ok = false;
          } else {
            b.resize(size_t(fLayout->fixedSize), 0);
          }
        }
        if (ok) fProgram.resources.push_back(fResource);
        return;
      }
      case Mode::Top:
        return;
    }
  }

  Program& fProgram;
  Mode fMode = Mode::Top;
  std::string fFile;
  Resource fResource;
  const Layout* fLayout = nullptr;
  int fLastItem = 0;
  bool fTextSet = false;
  std::optional<std::map<std::string, Token>> fHead;
  Where fHeadAt;
  std::vector<std::pair<Where, std::map<std::string, Token>>> fRecords;
  XliffGroup fGroup;
  struct Image {
    std::map<char, std::array<uint16_t, 3>> colours;
    std::vector<char> order;  // colour characters in table order
    std::vector<std::string> rows;
    int hotV = 0, hotH = 0;
  } fImage;
};

// ---- Checks

void CheckDuplicates(const Program& p) {
  std::map<std::tuple<std::string, uint32_t, int16_t>, Where> seen;
  for (const Resource& r : p.resources) {
    auto [it, fresh] = seen.emplace(std::make_tuple(r.file, r.type, r.id), r.at);
    if (!fresh)
      Fail(r.at, "duplicate resource '" + r.typeText + "' " + std::to_string(r.id) + " in " + r.file +
                     " (first at " + it->second.file + ":" + std::to_string(it->second.line) + ")");
  }
  // Resources are also found by name: a name is given once per type and file.
  std::map<std::tuple<std::string, uint32_t, std::string>, Where> names;
  for (const Resource& r : p.resources) {
    if (r.name.empty()) continue;
    auto [it, fresh] = names.emplace(std::make_tuple(r.file, r.type, r.name), r.at);
    if (!fresh)
      Fail(r.at, "resource name \"" + r.name + "\" of '" + r.typeText + "' used twice in " + r.file + " (first at " +
                     it->second.file + ":" + std::to_string(it->second.line) + ")");
  }
  // The XLIFF holds every string list once, whatever classic file it lies in.
  std::map<int16_t, Where> lists;
  for (const Resource& r : p.resources) {
    if (!r.isList) continue;
    auto [it, fresh] = lists.emplace(r.id, r.at);
    if (!fresh)
      Fail(r.at, "string list " + std::to_string(r.id) + " has a second source (first at " + it->second.file +
                     ":" + std::to_string(it->second.line) + ")");
  }
  std::map<std::string, Where> keys;
  for (const XliffKey& k : p.keys) {
    auto [it, fresh] = keys.emplace(k.key, k.at);
    if (!fresh)
      Fail(k.at, "duplicate key " + k.key + " (first at " + it->second.file + ":" + std::to_string(it->second.line) + ")");
  }
  std::map<std::string, Where> groups;
  for (const XliffGroup& g : p.groups) {
    auto [it, fresh] = groups.emplace(g.name, g.at);
    if (!fresh)
      Fail(g.at, "duplicate group " + g.name + " (first at " + it->second.file + ":" + std::to_string(it->second.line) + ")");
  }
}

// ---- Classic files

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool WriteClassicFile(const fs::path& folder, const std::string& name, bool append, const Program& p) {
  fs::path path = folder / name;
  std::error_code ec;
  if (!append) fs::remove(path, ec);
  FSRef folderRef{}, fileRef{};
  std::string folderText = folder.string();
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folderText.c_str()), &folderRef, nullptr) != noErr) {
    std::fprintf(stderr, "rescompile: no folder %s\n", folderText.c_str());
    return false;
  }
  if (!append || !fs::exists(path)) {
    std::u16string n = U16(name);
    OSErr err = FSCreateResourceFile(&folderRef, n.size(), reinterpret_cast<const UniChar*>(n.data()), 0, nullptr, 0,
                                     nullptr, &fileRef, nullptr);
    if (err != noErr) {
      std::fprintf(stderr, "rescompile: cannot create %s (%d)\n", path.c_str(), int(err));
      return false;
    }
  } else {
    std::string pathText = path.string();
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(pathText.c_str()), &fileRef, nullptr) != noErr) return false;
  }
  ResFileRefNum ref = -1;
  if (FSOpenResourceFile(&fileRef, 0, nullptr, fsRdWrPerm, &ref) != noErr) {
    std::fprintf(stderr, "rescompile: cannot open %s\n", path.c_str());
    return false;
  }
  bool ok = true;
  for (const Resource& r : p.resources) {
    if (r.file != name) continue;
    UseResFile(ref);
    SetResLoad(false);
    Handle existing = Get1Resource(r.type, r.id);
    SetResLoad(true);
    if (existing != nullptr) {
      ReleaseResource(existing);
      Fail(r.at, "resource '" + r.typeText + "' " + std::to_string(r.id) + " is already in " + name);
      ok = false;
      continue;
    }
    Handle h = NewHandle(Size(r.data.size()));
    if (h == nullptr) { ok = false; break; }
    if (!r.data.empty()) std::memcpy(*h, r.data.data(), r.data.size());
    Bytes nameBytes;
    ToMac(r.name, nameBytes);
    uint8_t pname[256];
    pname[0] = uint8_t(nameBytes.size());
    if (!nameBytes.empty()) std::memcpy(pname + 1, nameBytes.data(), nameBytes.size());
    AddResource(h, r.type, r.id, pname);
    if (ResError() != noErr) {
      std::fprintf(stderr, "rescompile: cannot add '%s' %d to %s (%d)\n", r.typeText.c_str(), int(r.id), name.c_str(),
                   int(ResError()));
      DisposeHandle(h);
      ok = false;
    }
  }
  UpdateResFile(ref);
  if (ResError() != noErr) {
    std::fprintf(stderr, "rescompile: cannot write %s (%d)\n", path.c_str(), int(ResError()));
    ok = false;
  }
  CloseResFile(ref);
  return ok;
}

// ---- XLIFF

std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "&#%d;", c);
          out += buf;
        } else {
          out.push_back(char(c));
        }
    }
  }
  return out;
}

bool WriteXliff(const fs::path& folder, const Program& p) {
  fs::path dir = folder / "en.lproj";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
       "<file original=\"zkapp\" source-language=\"en-US\" target-language=\"en-US\" datatype=\"plaintext\">\n"
       "<body>\n";
  std::map<int16_t, const Resource*> lists;
  for (const Resource& r : p.resources)
    if (r.isList) lists.emplace(r.id, &r);
  for (auto& [id, r] : lists) {
    x << "<group restype=\"x-zk-strsharp\" resname=\"" << id << "\">\n";
    for (auto& [item, text] : r->items) {
      if (text.empty()) continue;
      x << "<trans-unit id=\"STR#" << id << "," << item << "\" resname=\"" << item << "\"><source>" << Escape(text)
        << "</source><target>" << Escape(text) << "</target></trans-unit>\n";
    }
    x << "</group>\n";
  }
  for (const XliffGroup& g : p.groups) {
    x << "<group restype=\"x-zk-ordered\" resname=\"" << Escape(g.name) << "\">\n";
    for (size_t i = 0; i < g.texts.size(); ++i)
      x << "<trans-unit id=\"" << Escape(g.name) << "#" << (i + 1) << "\"><source>" << Escape(g.texts[i])
        << "</source><target>" << Escape(g.texts[i]) << "</target></trans-unit>\n";
    x << "</group>\n";
  }
  x << "<group restype=\"x-zk-keys\">\n";
  for (const XliffKey& k : p.keys)
    x << "<trans-unit id=\"" << Escape(k.key) << "\" resname=\"" << Escape(k.key) << "\"><source>" << Escape(k.text)
      << "</source><target>" << Escape(k.text) << "</target></trans-unit>\n";
  x << "</group>\n</body>\n</file>\n</xliff>\n";
  std::ofstream out(dir / "zkapp.xlf", std::ios::binary | std::ios::trunc);
  out << x.str();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> append;
  int i = 1;
  while (i + 1 < argc && std::strcmp(argv[i], "--append") == 0) {
    append.insert(argv[i + 1]);
    i += 2;
  }
  if (argc - i < 2) {
    std::fprintf(stderr, "usage: rescompile [--append <file name>]... <Resources folder> <source>...\n");
    return 2;
  }
  fs::path folder = argv[i++];
  UErrorCode e = U_ZERO_ERROR;
  gMac = ucnv_open("macintosh", &e);
  if (U_FAILURE(e)) return 2;
  ucnv_setFromUCallBack(gMac, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);

  Program program;
  Parser parser(program);
  for (; i < argc; ++i) parser.ParseFile(argv[i]);
  CheckDuplicates(program);
  if (!gFailed) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<std::string> files;
    for (const Resource& r : program.resources) files.insert(r.file);
    for (const std::string& f : files)
      if (!WriteClassicFile(folder, f, append.count(f) != 0, program)) gFailed = true;
    if (!gFailed && !WriteXliff(folder, program)) {
      std::fprintf(stderr, "rescompile: cannot write the XLIFF file\n");
      gFailed = true;
    }
  }
  ucnv_close(gMac);
  return gFailed ? 1 : 0;
}
