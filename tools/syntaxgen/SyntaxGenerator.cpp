// syntaxgen <Commands.txt> <output gram.zksyntax> [<output command-names .r>]
//
// Reads the command table (one row per command: number, name, theme, result type, parameter
// syntax, grammar, and optionally the syntax shown to the developer and a description;
// tab-separated, "-" for an empty column, "#" starts a comment line) and writes the syntax file:
// one line per command number from 1 to 1215, unused numbers as "@" lines, every line ended by a
// line feed. With a third path it also writes the resource source of the localised command
// texts: string list 8 of the application's file, item k the name of command k (unused numbers
// empty), and the keys "cmd" k (the shown syntax, else the name) and "desc" k (the description,
// when given), compiled with the other resource sources. Refuses (exit status 1) what the
// readers cannot take; nothing is written then.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCommandCount = 1215;
constexpr int kMaxLines = 2000;
constexpr size_t kMaxLineBytes = 255;
constexpr int kMaxDepth = 10;
constexpr int kMaxEntries = 254;

struct Row {
  std::string name, theme, result, parameters, grammar, syntax, description;
  int line = 0;
};

std::string gSource;
bool gFailed = false;

void Fail(int line, const std::string& what) {
  std::cerr << gSource << ":" << line << ": error: " << what << "\n";
  gFailed = true;
}

std::vector<std::string> SplitTabs(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string Column(const std::string& s) { return s == "-" ? std::string() : s; }

// A character that ends a word of the language, or separates the syntax file's fields.
bool BreaksName(unsigned char c, unsigned char next) {
  static const std::string breaks = "\"#$%&()*+-/;<=>?\\^`{|}~";
  if (c < 32 || c == 0x7F) return true;
  if (breaks.find(char(c)) != std::string::npos) return true;
  if (c == ':') return true;  // field separator of the file
  if ((c == '[' && next == '[') || (c == ']' && next == ']')) return true;
  return false;
}

bool CheckName(int line, const std::string& name) {
  if (name.empty()) {
    Fail(line, "empty command name");
    return false;
  }
  if (name.front() == ' ' || name.back() == ' ' || name.front() == '@') {
    Fail(line, "command name \"" + name + "\" starts or ends with a blank or starts with @");
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = name[i];
    if (c > 127) {
      Fail(line, "command name \"" + name + "\" is not ASCII");
      return false;
    }
    const unsigned char next = i + 1 < name.size() ? name[i + 1] : 0;
    if (BreaksName(c, next)) {
      Fail(line, "command name \"" + name + "\" is not one word");
      return false;
    }
  }
  return true;
}

bool IsTokenChar(unsigned char c) {
  static const std::string tokens = "LlRaADBTUeEVCYF f$WyvZSuX*><#&!=+-%";
  return c != ' ' && tokens.find(char(c)) != std::string::npos;
}

// Parameter syntax and grammar: known notation characters only, nesting of at most 10 levels,
// at most 254 entries.
bool CheckRule(int line, const std::string& what, const std::string& rule) {
  int depth = 0, entries = 0;
  for (size_t i = 0; i < rule.size(); ++i) {
    const unsigned char c = rule[i];
    if (c == ' ' || c == ';' || c == '|' || c == '\'' || c == '"') continue;
    if (c == '(' || c == '{') {
      if (++depth > kMaxDepth) {
        Fail(line, what + " nests groups deeper than 10 levels");
        return false;
      }
      continue;
    }
    if (c == ')' || c == '}') {
      if (--depth < 0) {
        Fail(line, what + " closes a group it did not open");
        return false;
      }
      continue;
    }
    if (c == ':' || !IsTokenChar(c)) {
      Fail(line, what + std::string(" holds the unknown notation character '") + char(c) + "'");
      return false;
    }
    ++entries;
    // Two-character tokens: ">=", "<=", "><", "+-".
    if ((c == '>' || c == '<' || c == '+') && i + 1 < rule.size() &&
        (rule[i + 1] == '=' || (c == '>' && rule[i + 1] == '<') || (c == '+' && rule[i + 1] == '-')))
      ++i;
  }
  if (depth != 0) {
    Fail(line, what + " leaves a group open");
    return false;
  }
  if (entries > kMaxEntries) {
    Fail(line, what + " holds more than 254 entries");
    return false;
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A quoted text of the resource compiler's language.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// String list 8 of the application's file in the resource compiler's language, then the keys
// of the syntax and description texts. Names are ASCII words without a double quote or a
// backslash (CheckName), so they need no escapes.
std::string NameListSource(const std::map<int, Row>& rows) {
  std::ostringstream out;
  out << "# Generated by syntaxgen from the command table: do not edit.\n"
      << "file \"zkapp.rsrc\"\n\n"
      << "# Localised command names: item k is the name of command k (unused numbers empty).\n"
      << "'STR#' 8 \"Command names\"\n";
  for (const auto& [number, row] : rows) out << "  " << number << " \"" << row.name << "\"\n";
  out << "end\n\n# Syntax (\"cmd\" number) and description (\"desc\" number) of each command.\n";
  for (const auto& [number, row] : rows) {
    out << "key cmd" << number << " " << Quoted(row.syntax.empty() ? row.name : row.syntax) << "\n";
    if (!row.description.empty()) out << "key desc" << number << " " << Quoted(row.description) << "\n";
  }
  return out.str();
}

bool WriteFile(const char* path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  if (!file) {
    std::cerr << path << ": error: cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: syntaxgen <Commands.txt> <gram.zksyntax> [<CommandNames.r>]\n";
    return 2;
  }
  gSource = argv[1];
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << gSource << ": error: cannot be read\n";
    return 1;
  }
  std::map<int, Row> rows;
  std::map<std::string, int> names;  // letter case ignored (names are ASCII)
  std::string text;
  int lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> cols = SplitTabs(text);
    if (cols.size() < 6 || cols.size() > 8) {
      Fail(lineNumber,
           "a row needs 6 to 8 columns: number, name, theme, result, parameters, grammar[, syntax[, description]]");
      continue;
    }
    int number = 0;
    try {
      size_t used = 0;
      number = std::stoi(cols[0], &used);
      if (used != cols[0].size()) number = 0;
    } catch (...) {
      number = 0;
    }
    if (number < 1 || number > kCommandCount) {
      Fail(lineNumber, "command number out of 1 to 1215: " + cols[0]);
      continue;
    }
    if (rows.count(number) != 0) {
      Fail(lineNumber, "command " + cols[0] + " given twice");
      continue;
    }
    Row row{cols[1],
            Column(cols[2]),
            Column(cols[3]),
            Column(cols[4]),
            Column(cols[5]),
            cols.size() > 6 ? Column(cols[6]) : std::string(),
            cols.size() > 7 ? Column(cols[7]) : std::string(),
            lineNumber};
    if (!CheckName(lineNumber, row.name)) continue;
    const auto known = names.find(Lower(row.name));
    if (known != names.end()) {
      Fail(lineNumber, "command name \"" + row.name + "\" equals that of command " + std::to_string(known->second));
      continue;
    }
    names[Lower(row.name)] = number;
    for (char c : row.theme)
      if (!std::isdigit(static_cast<unsigned char>(c))) Fail(lineNumber, "theme is not a number");
    if (row.result.size() > 3 || (row.result.size() == 1 && !IsTokenChar(row.result[0])))
      Fail(lineNumber, "unknown result type \"" + row.result + "\"");
    CheckRule(lineNumber, "parameter syntax", row.parameters);
    CheckRule(lineNumber, "grammar", row.grammar);
    rows[number] = row;
  }
  if (kCommandCount > kMaxLines) Fail(0, "more than 2000 lines");
  std::ostringstream out;
  for (int n = 1; n <= kCommandCount; ++n) {
    const auto it = rows.find(n);
    std::string line;
    if (it == rows.end()) {
      line = "@";
    } else {
      const Row& r = it->second;
      if (!r.result.empty()) line = r.result + "<==";
      line += r.name + ":" + (r.theme.empty() ? "0" : r.theme);
      if (!r.parameters.empty() || !r.grammar.empty()) line += ":" + r.parameters + ":" + r.grammar;
      if (line.size() > kMaxLineBytes) Fail(r.line, "line of command " + std::to_string(n) + " is over 255 bytes");
    }
    out << line << "\n";
  }
  if (gFailed) return 1;
  if (!WriteFile(argv[2], out.str())) return 1;
  if (argc == 4 && !WriteFile(argv[3], NameListSource(rows))) return 1;
  return 0;
}
