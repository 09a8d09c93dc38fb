#include "language/runtime/syntax/SyntaxAnalyser.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int32_t kNone = -1;

bool IsBlank(uint8_t c) { return c <= 32 && c != 0; }

struct TokenCodes {
  int16_t gram;
  int16_t synt;
};

TokenCodes SingleCode(uint8_t c) {
  switch (c) {
    case 'L': return {6, 1};
    case 'l': return {4, 1};
    case 'R': return {3, 2};
    case 'a': return {14, 3};
    case 'A': return {11, 4};
    case 'D': return {15, 5};
    case 'B': return {10, 6};
    case 'T': return {8, 7};
    case 'U': return {17, 8};
    case 'e': return {36, 9};
    case 'E': return {36, 10};
    case 'V': return {37, 11};
    case 'C': return {21, 12};
    case 'Y': return {38, 13};
    case 'F': return {23, 14};
    case 'f': return {23, 15};
    case '$': return {37, 16};
    case 'W': return {32, 17};
    case 'y': return {38, 18};
    case 'v': return {37, 19};
    case '*': return {39, 20};
    case '>': return {40, 21};
    case '<': return {41, 22};
    case 0xB3: return {42, 23};
    case 0xB2: return {43, 24};
    case '#': return {44, 25};
    case '&': return {45, 26};
    case '!': return {46, 27};
    case '=': return {47, 28};
    case 0xB1: return {48, 29};
    case 0xC7: return {49, 30};
    case 'Z': return {50, 31};
    case '%':
    case 0xA4: return {54, 32};
    case 'S': return {14, 0};
    case 'u': return {33, 0};
    case 'X': return {34, 0};
    default: return {0, 0};
  }
}

void Put16(std::vector<uint8_t>& out, size_t at, int16_t v) { std::memcpy(out.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& out, size_t at, int32_t v) { std::memcpy(out.data() + at, &v, 4); }

void Log(const char* what) { std::fprintf(stderr, "gram.zksyntax: %s\n", what); }

}  // namespace

VListSyntaxAnalyser::VListSyntaxAnalyser(std::string bytes) : fBytes(std::move(bytes)) {}

bool VListSyntaxAnalyser::ReadLine() {
  if (fEnd) return false;
  fLine.clear();
  fLineEndedByStream = false;
  for (;;) {
    if (fPos >= fBytes.size()) {
      // The end of the stream reads as a zero byte; it is not kept in the line.
      fEnd = true;
      fLineEndedByStream = true;
      return true;
    }
    const uint8_t c = uint8_t(fBytes[fPos++]);
    if (c == '\n') {
      if (fLastCR) {
        fLastCR = false;
        continue;
      }
      fLastLF = true;
      return true;
    }
    if (c == '\r') {
      if (fLastLF) {
        fLastLF = false;
        continue;
      }
      fLastCR = true;
      return true;
    }
    fLastLF = fLastCR = false;
    if (fLine.size() < 255) fLine.push_back(char(c));
  }
}

int32_t VListSyntaxAnalyser::PeekNonBlank() {
  while (fAt < fText->size() && IsBlank(uint8_t((*fText)[fAt]))) ++fAt;
  if (fAt >= fText->size()) return -1;
  return uint8_t((*fText)[fAt]);
}

int32_t VListSyntaxAnalyser::TokenCode(uint8_t c) {
  // Two-character tokens (blanks allowed between the characters).
  auto second = [&](uint8_t want) {
    size_t p = fAt;
    while (p < fText->size() && IsBlank(uint8_t((*fText)[p]))) ++p;
    if (p < fText->size() && uint8_t((*fText)[p]) == want) {
      fAt = p + 1;
      return true;
    }
    return false;
  };
  TokenCodes codes = SingleCode(c);
  if (c == '>' && second('=')) codes = SingleCode(0xB3);
  else if (c == '>' && second('<')) codes = SingleCode(0xC7);
  else if (c == '<' && second('=')) codes = SingleCode(0xB2);
  else if (c == '+' && second('-')) codes = SingleCode(0xB1);
  return fGrammar ? codes.gram : codes.synt;
}

int32_t VListSyntaxAnalyser::Compile(bool cont) {
  if (fFailed || fStopped) return kNone;
  const int32_t c = PeekNonBlank();
  if (c <= 0) return kNone;
  if (c == '(' || c == '{') {
    ++fAt;
    if (fDepth >= kMaxSyntaxDepth) {
      fFailed = true;
      return kNone;
    }
    const int32_t depth = fDepth;
    fSavedCont[depth] = cont;
    fDepth = depth + 1;
    fInRepeat[fDepth] = fInRepeat[depth] || c == '{';
    fPendingAlt[fDepth] = kNone;
    fGroupLink[fDepth] = 0;
    if (c == '{') fOpenRepeat = true;
    Compile(true);
    const int32_t link = fGroupLink[depth + 1];
    fDepth = depth;
    return link;
  }
  if (c == ')' || c == '}') {
    const int32_t d = fDepth;
    ++fAt;
    if (d == 0 || fEntries->empty()) {
      fStopped = true;
      return kNone;
    }
    const int32_t last = int32_t(fEntries->size());
    if (c == '}' && fRepeatFirst[d] > 0) {
      (*fEntries)[last - 1].loop = fRepeatFirst[d];
      (*fEntries)[fRepeatFirst[d] - 1].firstOfRepeat = true;
    }
    int32_t result;
    const int32_t n = PeekNonBlank();
    if (n < 0 || n == 0) {
      fPendingAlt[d] = kNone;
      result = kNone;
    } else if (n == ')' || n == '}') {
      fDepth = d - 1;
      result = Compile(cont);
      fPendingAlt[d] = fPendingAlt[d - 1];
    } else if (n == ';') {
      ++fAt;
      fDepth = d - 1;
      Compile(false);
      result = last + 1;
      fPendingAlt[d] = kNone;
    } else if (n == '|') {
      ++fAt;
      fDepth = d - 1;
      result = Compile(fSavedCont[d - 1]);
      fPendingAlt[d] = last + 1;
    } else {
      result = (*fEntries)[last - 1].next == kNone ? 0 : (*fEntries)[last - 1].next;
      fStopped = true;
    }
    fDepth = d;
    fGroupLink[d] = result;
    Entry& e = (*fEntries)[last - 1];
    e.next = result;
    if (c == '}') {
      if (e.repeatMark == 1) {
        e.repeatMark = 3;
        return 0;
      }
      e.repeatMark = 2;
      if (fRepeatFirst[d] > 0) (*fEntries)[fRepeatFirst[d] - 1].loop = result;
    }
    return result;
  }
  // A token.
  ++fAt;
  if (int32_t(fEntries->size()) >= kMaxSyntaxEntries) {
    fFailed = true;
    return kNone;
  }
  Entry entry;
  entry.code = TokenCode(uint8_t(c));
  for (;;) {
    if (fAt < fText->size() && (*fText)[fAt] == '\'') {
      entry.apostrophe = true;
      ++fAt;
    } else if (fAt < fText->size() && ((*fText)[fAt] == '"' || uint8_t((*fText)[fAt]) == 0xA1)) {
      entry.quote = true;
      ++fAt;
    } else {
      break;
    }
  }
  entry.repeatMark = fInRepeat[fDepth] ? 1 : 0;
  fEntries->push_back(entry);
  const int32_t self = int32_t(fEntries->size());
  if (fOpenRepeat) {
    fRepeatFirst[fDepth] = self;
    fOpenRepeat = false;
  }
  auto pendingAlt = [&] { return cont && fDepth > 0 ? fPendingAlt[fDepth] : kNone; };
  const int32_t n = PeekNonBlank();
  int32_t result = kNone;
  if (n <= 0) {
    (*fEntries)[self - 1].alternative = kNone;
    (*fEntries)[self - 1].next = kNone;
  } else if (n == ')' || n == '}') {
    const int32_t next = Compile(cont);
    (*fEntries)[self - 1].next = next;
    (*fEntries)[self - 1].alternative = pendingAlt();
    result = next;
  } else if (n == ';') {
    ++fAt;
    Compile(false);
    (*fEntries)[self - 1].next = self + 1;
    (*fEntries)[self - 1].alternative = pendingAlt();
    result = self + 1;
  } else if (n == '|') {
    ++fAt;
    const int32_t next = Compile(cont);
    (*fEntries)[self - 1].next = next;
    (*fEntries)[self - 1].alternative = self + 1;
    result = next;
  } else {
    // Two tokens with nothing between them: the line stops here (links none).
    fStopped = true;
  }
  return result;
}

bool VListSyntaxAnalyser::CompileRule(const std::string& text, bool grammar, std::vector<Entry>& entries) {
  entries.clear();
  fText = &text;
  fAt = 0;
  fGrammar = grammar;
  fFailed = fStopped = false;
  fEntries = &entries;
  fDepth = 0;
  fOpenRepeat = false;
  for (int32_t i = 0; i <= kMaxSyntaxDepth + 1; ++i) {
    fSavedCont[i] = false;
    fRepeatFirst[i] = 0;
    fPendingAlt[i] = kNone;
    fGroupLink[i] = 0;
    fInRepeat[i] = false;
  }
  Compile(true);
  fText = nullptr;
  fEntries = nullptr;
  if (fFailed) {
    entries.clear();
    Log(fDepth >= kMaxSyntaxDepth ? "a line nests groups past 10 levels; its table is empty"
                                  : "a line holds more than 254 entries; its table is empty");
    return false;
  }
  // Entries whose links were left unset by a stop end the line.
  for (Entry& e : entries) {
    if (e.next > int32_t(entries.size())) e.next = kNone;
    if (e.alternative > int32_t(entries.size())) e.alternative = kNone;
  }
  return true;
}

namespace syntaxfile {

std::string CutComment(const std::string& line) {
  const size_t at = line.find("//");
  return at == std::string::npos ? line : line.substr(0, at);
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= 32) ++b;
  while (e > b && uint8_t(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string LineName(const std::string& line) {
  std::string name = line.substr(0, line.find(':'));
  const size_t lt = name.find('<');
  if (lt != std::string::npos) {
    size_t p = lt + 1;
    while (p < name.size() && uint8_t(name[p]) <= 32) ++p;
    if (p + 1 < name.size() && name[p] == '=' && name[p + 1] == '=') name = name.substr(p + 2);
  }
  name = Trim(name);
  if (!name.empty() && name[0] == '@') name.clear();
  return name;
}

// A number after blanks (blanks between digits skipped); false when no digit is there.
bool ReadNumber(const std::string& s, size_t& at, int32_t& value) {
  size_t p = at;
  bool any = false;
  int64_t v = 0;
  while (p < s.size()) {
    const uint8_t c = uint8_t(s[p]);
    if (c >= '0' && c <= '9') {
      any = true;
      if (v < 100000000) v = v * 10 + (c - '0');
      ++p;
    } else if (c <= 32 && c != 0) {
      ++p;
    } else {
      break;
    }
  }
  if (!any) return false;
  at = p;
  value = int32_t(v);
  return true;
}

}  // namespace syntaxfile

std::vector<uint8_t> VMakeSYNT::Build(VListSyntaxAnalyser& analyser, std::vector<SyntaxCommandRecord>& names) {
  names.clear();
  std::vector<std::vector<uint8_t>> tables;
  std::vector<VListSyntaxAnalyser::Entry> entries;
  bool logged = false;
  while (analyser.ReadLine()) {
    const std::string& raw = analyser.Line();
    if (raw.empty()) continue;
    if (int32_t(tables.size()) >= kMaxSyntaxLines) {
      if (!logged) Log("more than 2000 command lines; the rest is dropped");
      logged = true;
      break;
    }
    const std::string line = syntaxfile::CutComment(raw);
    const std::string name = syntaxfile::LineName(line);
    int32_t theme = 0;
    std::string rule;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t at = colon + 1;
      if (syntaxfile::ReadNumber(line, at, theme)) {
        const size_t next = line.find(':', at);
        at = next == std::string::npos ? line.size() : next + 1;
      }
      const size_t end = line.find(':', at);
      rule = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    analyser.CompileRule(rule, false, entries);
    std::vector<uint8_t> table(4 + 12 * entries.size(), 0);
    Put16(table, 0, int16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      const size_t at = 4 + 12 * i;
      table[at] = uint8_t(e.code);
      Put16(table, at + 2, int16_t(e.alternative < 0 ? -1 : e.alternative));
      table[at + 4] = e.apostrophe ? 1 : 0;
      table[at + 5] = uint8_t(e.repeatMark);
      table[at + 6] = e.quote ? 0 : 1;
      Put16(table, at + 8, int16_t(e.next < 0 ? -1 : e.next));
      Put16(table, at + 10, int16_t(uint16_t(e.loop)));
    }
    tables.push_back(std::move(table));
    if (!(name.empty() && analyser.EndedByStream()))
      names.push_back({mosa::VString(name.data(), name.size(), mosa::VTC_MacOSAnsi), theme});
  }
  size_t total = 4 + 4 * tables.size();
  for (const auto& t : tables) total += t.size();
  std::vector<uint8_t> out(total, 0);
  Put32(out, 0, int32_t(tables.size()));
  size_t at = 4 + 4 * tables.size();
  for (size_t i = 0; i < tables.size(); ++i) {
    Put32(out, 4 + 4 * i, int32_t(at));
    std::memcpy(out.data() + at, tables[i].data(), tables[i].size());
    at += tables[i].size();
  }
  return out;
}

void VMakeGRAM::RuleKind(const std::string& line, int16_t& kind, int16_t& parameter) {
  kind = 2;
  parameter = 0;
  size_t p = 0;
  auto skip = [&] {
    while (p < line.size() && IsBlank(uint8_t(line[p]))) ++p;
  };
  skip();
  if (p >= line.size()) return;
  const uint8_t first = uint8_t(line[p++]);
  skip();
  if (p >= line.size()) return;
  if (first == 'a' && line[p] >= '0' && line[p] <= '9') {
    int32_t value = line[p++] - '0';
    if (p < line.size() && line[p] >= '0' && line[p] <= '9') value = value * 10 + (line[p++] - '0');
    skip();
    if (p < line.size() && line[p] == '<') {
      kind = 13;
      parameter = int16_t(value);
    }
    return;
  }
  if (line[p] != '<') return;
  if (first == 'L') {
    kind = 4;
    return;
  }
  kind = SingleCode(first).gram;
}

std::vector<uint8_t> VMakeGRAM::Build(VListSyntaxAnalyser& analyser) {
  std::vector<uint8_t> out(4, 0);
  int16_t rules = 0;
  std::vector<VListSyntaxAnalyser::Entry> entries;
  while (analyser.ReadLine()) {
    // A last line ended by the end of the stream, not by a line break, is not used.
    if (analyser.EndedByStream()) break;
    const std::string& raw = analyser.Line();
    if (raw.empty()) continue;
    if (rules >= kMaxSyntaxLines) break;
    const std::string line = syntaxfile::CutComment(raw);
    int16_t kind, parameter;
    RuleKind(line, kind, parameter);
    const size_t colon = line.rfind(':');
    std::string rule = colon == std::string::npos ? line : line.substr(colon + 1);
    size_t at = 0;
    int32_t number = 0;
    if (syntaxfile::ReadNumber(rule, at, number) && syntaxfile::Trim(rule.substr(at)).empty()) rule.clear();
    analyser.CompileRule(rule, true, entries);
    ++rules;
    const int32_t count = int32_t(entries.size());
    // Whether the end of the rule can be reached from entry c.
    std::vector<int8_t> seen;
    std::function<bool(int32_t)> reach = [&](int32_t c) -> bool {
      if (c < 1 || c > count) return true;
      if (seen[c] != 0) return false;  // a loop that never ends the rule
      seen[c] = 1;
      const auto& e = entries[c - 1];
      bool result = false;
      if (e.code == 34) result = true;
      else if (e.apostrophe && reach(e.next)) result = true;
      else if (e.alternative > 0 && reach(e.alternative)) result = true;
      else if (e.repeatMark == 1) result = e.loop != 0xAAAA && reach(e.loop);
      else if (e.repeatMark == 3) result = reach(e.next);
      seen[c] = 0;
      return result;
    };
    std::vector<bool> cannotEnd(count + 1, false);
    for (int32_t j = 1; j < count; ++j) {
      seen.assign(count + 2, 0);
      const auto& e = entries[j - 1];
      bool ok = reach(e.next);
      if (!ok && e.next >= 1 && e.next <= count) {
        const auto& n = entries[e.next - 1];
        if (n.alternative > 0) ok = reach(n.alternative);
        if (!ok && n.firstOfRepeat && n.loop != 0xAAAA) ok = reach(n.loop);
      }
      cannotEnd[j] = !ok;
    }
    const size_t base = out.size();
    out.resize(base + 6 + 8 * entries.size(), 0);
    Put16(out, base, int16_t(count));
    Put16(out, base + 2, kind);
    Put16(out, base + 4, parameter);
    for (int32_t i = 0; i < count; ++i) {
      const auto& e = entries[i];
      const size_t at = base + 6 + 8 * i;
      Put16(out, at, int16_t(e.code));
      out[at + 2] = uint8_t(e.alternative < 0 ? 255 : e.alternative);
      out[at + 3] = uint8_t(e.next < 0 ? 255 : e.next);
      Put16(out, at + 4, int16_t(uint16_t(e.loop)));
      int16_t flags = int16_t(e.repeatMark & 3);
      if (e.firstOfRepeat) flags |= 0x10;
      if (cannotEnd[i + 1]) flags |= 0x20;
      if (!e.quote) flags |= 0x40;
      if (e.apostrophe) flags |= 0x80;
      Put16(out, at + 6, flags);
    }
  }
  Put16(out, 2, rules);
  return out;
}
