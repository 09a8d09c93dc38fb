// The byte-swap rule manager: parsing "ByteSwap.txt" and walking rules.
#include "resources/swap/VSwapMgr.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/base/streams/CHandleBuffer.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/swap/ByteSwap.h"

namespace {

constexpr int16_t kEndOfText = -39;
constexpr size_t kMaxLine = 255;

enum Kind : int32_t {
  kBytes = 1, kWords = 2, kLongs = 3, kPString = 4, kSkip = 5, kRepeatField = 6, kRepeat = 7, kEndRule = 8,
  kRule = 9, kEndText = 10, kReals = 11, kSwitch = 12, kCase = 13, kEndSwitch = 14, kEndCase = 15,
  kAlign2 = 16, kAlign4 = 17,
};

// Decimal number with an optional sign, up to the first other character (wraps at 32 bits).
int32_t StringToNum(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + uint32_t(s[i] - '0');
  return int32_t(negative ? 0u - v : v);
}

}  // namespace

// One pass over the text: lines, tokens and entries.
class SwapRuleParser {
 public:
  SwapRuleParser(VSwapMgr& mgr, const uint8_t* text, size_t size) : fMgr(mgr), fText(text), fSize(size) {}

  int16_t Run() {
    for (;;) {
      auto entry = std::make_unique<SwapRuleEntry>();
      int16_t err = ParseEntry(*entry);
      if (entry->kind == kRule) Register(std::move(entry));
      if (err == kEndOfText) return 0;
      if (err != 0) return err;
    }
  }

 private:
  struct Line {
    std::string text;
    size_t at = 0;
  };
  struct Token {
    std::string text;
    bool bracketed = false;
  };

  // The next line; kEndOfText when no byte follows its break.
  int16_t ReadLine(std::string& out) {
    size_t start = fPos, i = fPos;
    while (i < fSize && fText[i] != '\r' && fText[i] != '\n') ++i;
    if (i >= fSize) return kEndOfText;
    size_t next = i + 1;
    if (next < fSize && ((fText[i] == '\r' && fText[next] == '\n') || (fText[i] == '\n' && fText[next] == '\r')))
      ++next;
    if (next >= fSize) return kEndOfText;
    if (i - start > kMaxLine) return kSwapRulesBadText;
    out.assign(reinterpret_cast<const char*>(fText + start), i - start);
    fPos = next;
    return 0;
  }

  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '[' || c == ']'; }

  static Token NextToken(Line& line) {
    Token t;
    const std::string& s = line.text;
    while (line.at < s.size() && IsSeparator(s[line.at])) t.bracketed |= s[line.at++] == '[';
    size_t start = line.at;
    while (line.at < s.size() && !IsSeparator(s[line.at])) ++line.at;
    t.text = s.substr(start, line.at - start);
    return t;
  }

  // A field name among the entries read so far, innermost container first.
  void ResolveField(SwapRuleEntry& e, const std::string& name) {
    e.number = -1;
    e.level = 0;
    for (size_t up = 0; up < fOpen.size(); ++up) {
      const SwapRuleEntry* c = fOpen[fOpen.size() - 1 - up];
      for (size_t i = 0; i < c->entries.size(); ++i) {
        const SwapRuleEntry& f = *c->entries[i];
        if ((f.kind == kWords || f.kind == kLongs) && f.hasName && f.name == name) {
          e.number = int32_t(i);
          e.level = int32_t(up);
          return;
        }
      }
    }
  }

  std::shared_ptr<const SwapRuleEntry> FindRule(const std::string& name) const {
    for (const auto& [number, rule] : fMgr.fRules)
      if (number >= 1 && number <= fMgr.fHighest && rule->name == name) return rule;
    return nullptr;
  }

  // Entries of a container up to (not keeping) the closing kind.
  int16_t ParseBody(SwapRuleEntry& container, int32_t closing) {
    fOpen.push_back(&container);
    int16_t err = 0;
    for (;;) {
      auto entry = std::make_unique<SwapRuleEntry>();
      err = ParseEntry(*entry);
      if (entry->kind == closing || entry->kind == kEndText) break;
      if (container.entries.size() >= size_t(kSwapMaxEntries)) {
        err = kSwapRulesBadText;
        break;
      }
      container.entries.push_back(std::move(entry));
      if (err != 0) break;
    }
    fOpen.pop_back();
    container.entries.shrink_to_fit();
    return err;
  }

  int16_t ParseEntry(SwapRuleEntry& e) {
    Line line;
    for (;;) {
      int16_t err = ReadLine(line.text);
      if (err == kEndOfText) {
        e.kind = kEndText;
        return err;
      }
      if (err != 0) return err;
      line.at = 0;
      // A line of separators only counts as empty.
      Token first = NextToken(line);
      if (!first.text.empty()) {
        e.kind = fMgr.KindOf(first.text);
        if (e.kind == 0) {
          e.kind = kRule;
          e.hasName = true;
          e.name = first.text;
          e.number = StringToNum(NextToken(line).text);
          return ParseBody(e, kEndRule);
        }
        break;
      }
    }
    switch (e.kind) {
      case kBytes: case kWords: case kLongs: case kReals: {
        Token t = NextToken(line);
        e.number = 1;
        if (t.bracketed) {
          e.number = StringToNum(t.text);
        } else if (!t.text.empty()) {
          e.hasName = true;
          e.name = t.text;
        }
        return 0;
      }
      case kSkip:
        e.number = StringToNum(NextToken(line).text);
        return 0;
      case kRepeatField:
        ResolveField(e, NextToken(line).text);
        e.subRule = FindRule(NextToken(line).text);
        return 0;
      case kRepeat:
        e.number = StringToNum(NextToken(line).text);
        e.subRule = FindRule(NextToken(line).text);
        return 0;
      case kSwitch:
        ResolveField(e, NextToken(line).text);
        return ParseBody(e, kEndSwitch);
      case kCase:
        e.number = StringToNum(NextToken(line).text);
        return ParseBody(e, kEndCase);
      default:
        return 0;
    }
  }

  void Register(std::unique_ptr<SwapRuleEntry> rule) {
    const int32_t r = rule->number;
    if (r < 0) return;  // no slot can hold it
    if (r > fMgr.fHighest) fMgr.fHighest = r;
    fMgr.fRules[r] = std::shared_ptr<const SwapRuleEntry>(std::move(rule));
  }

  VSwapMgr& fMgr;
  const uint8_t* fText;
  size_t fSize;
  size_t fPos = 0;
  std::vector<const SwapRuleEntry*> fOpen;  // containers being parsed, outermost first
};

namespace {

// The state of one walk.
struct Walk {
  uint8_t* base;
  size_t p = 0;
  bool limited = false;
  size_t end = 0;
  bool fileToNative = true;
  bool overrun = false;
  bool Done() const { return overrun || (limited && p >= end); }
  // Whether n more bytes fit; an item that begins before the end and does not fit is an
  // overrun, one that begins at the end stops the walk quietly.
  bool Fits(size_t n) {
    if (!limited || n <= end - p) return true;
    if (p < end) overrun = true;
    return false;
  }
};

// Values recorded by the entries of one container during one walk.
struct Frame {
  const Frame* outer = nullptr;
  std::array<int32_t, kSwapMaxEntries> values{};
};

int32_t FieldValue(const SwapRuleEntry& e, const Frame& frame) {
  const Frame* f = &frame;
  for (int32_t up = 0; up < e.level && f != nullptr; ++up) f = f->outer;
  if (f == nullptr || e.number < 0 || e.number >= kSwapMaxEntries) return 0;
  return f->values[size_t(e.number)];
}

void WalkContainer(const SwapRuleEntry& c, Walk& w, const Frame* outer);

void WalkEntry(const SwapRuleEntry& e, size_t index, Walk& w, Frame& frame) {
  switch (e.kind) {
    case kBytes: case kSkip: case kReals: {
      if (e.number <= 0) return;
      const size_t n = size_t(e.number) * (e.kind == kReals ? 10 : 1);
      if (w.Fits(n)) w.p += n;
      return;
    }
    case kWords: case kLongs: {
      const size_t size = e.kind == kWords ? 2 : 4;
      for (int32_t i = 0; i < e.number; ++i) {
        if (!w.Fits(size)) return;
        uint8_t* at = w.base + w.p;
        frame.values[index] = size == 2 ? int32_t(swapdetail::Swap16(at, w.fileToNative))
                                        : swapdetail::Swap32(at, w.fileToNative);
        w.p += size;
      }
      return;
    }
    case kPString: {
      if (!w.Fits(1)) return;
      const size_t n = size_t(w.base[w.p]) + 1;
      if (w.Fits(n)) w.p += n;
      return;
    }
    case kRepeatField: case kRepeat: {
      const int32_t count = e.kind == kRepeat ? e.number : FieldValue(e, frame);
      if (e.subRule == nullptr) return;
      for (int32_t i = 0; i < count && !w.Done(); ++i) {
        const size_t before = w.p;
        WalkContainer(*e.subRule, w, nullptr);
        if (w.p == before) break;  // every further pass would walk the same nothing
      }
      return;
    }
    case kRule: case kCase:
      WalkContainer(e, w, &frame);
      return;
    case kSwitch: {
      const int32_t value = FieldValue(e, frame);
      for (const auto& c : e.entries) {
        if (c->kind == kCase && c->number == value) {
          WalkContainer(*c, w, &frame);
          return;
        }
      }
      return;
    }
    case kAlign2: case kAlign4: {
      const uintptr_t address = reinterpret_cast<uintptr_t>(w.base + w.p);
      const size_t n = e.kind == kAlign2 ? (address & 1) : (address % 4);
      if (w.Fits(n)) w.p += n;
      return;
    }
    default:
      return;
  }
}

void WalkContainer(const SwapRuleEntry& c, Walk& w, const Frame* outer) {
  Frame frame;
  frame.outer = outer;
  for (size_t i = 0; i < c.entries.size() && !w.Done(); ++i) WalkEntry(*c.entries[i], i, w, frame);
}

std::mutex gMgrLock;
std::shared_ptr<const VSwapMgr> gMgr;

int16_t SwapWithProgramRules(bool fileToNative, int32_t rule, void* data, int16_t mode, int32_t* used,
                             int32_t length) {
  std::shared_ptr<const VSwapMgr> mgr = GetSwapMgr();
  if (mgr == nullptr) {
    SwapOverrunFlag() = 0;
    if (used != nullptr) *used = 0;
    return 0;
  }
  return mgr->Swap(rule, data, mode, used, length, fileToNative);
}

// The handle-buffer reader's swapper: data read from a stream in file order.
int16_t BufferRuleSwapper(void* data, int32_t n, int32_t rule) { return SwapDataByRule(rule, data, 0, nullptr, n); }

}  // namespace

VSwapMgr::VSwapMgr(std::vector<std::string> keywords) : fKeywords(std::move(keywords)) {
  for (std::string& k : fKeywords)
    if (k.size() > 33) k.resize(33);
}

int32_t VSwapMgr::KindOf(const std::string& token) const {
  for (size_t k = 1; k < fKeywords.size(); ++k)
    if (fKeywords[k] == token) return int32_t(k);
  return 0;
}

int16_t VSwapMgr::LoadRules(const void* text, size_t size) {
  SwapRuleParser parser(*this, static_cast<const uint8_t*>(text), size);
  return parser.Run();
}

bool VSwapMgr::HasRule(int32_t rule) const { return GetRule(rule) != nullptr; }

const SwapRuleEntry* VSwapMgr::GetRule(int32_t rule) const {
  auto it = fRules.find(rule);
  return it == fRules.end() ? nullptr : it->second.get();
}

int16_t VSwapMgr::Swap(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length,
                       bool fileToNative) const {
  SwapOverrunFlag() = 0;
  if (used != nullptr) *used = 0;
  if (rule == 0 || mode == -1 || rule > fHighest || data == nullptr) return 0;
  const SwapRuleEntry* r = GetRule(rule);
  if (r == nullptr) return 0;
  Walk w{static_cast<uint8_t*>(data)};
  w.limited = length >= 0;
  w.end = w.limited ? size_t(length) : 0;
  w.fileToNative = fileToNative;
  WalkContainer(*r, w, nullptr);
  if (used != nullptr) *used = int32_t(std::min<size_t>(w.p, INT32_MAX));
  if (w.overrun) {
    SwapOverrunFlag() = 1;
    return kSwapRuleOverrun;
  }
  return 0;
}

std::shared_ptr<const VSwapMgr> GetSwapMgr() {
  std::lock_guard<std::mutex> lock(gMgrLock);
  return gMgr;
}

void SetSwapMgr(std::shared_ptr<const VSwapMgr> manager) {
  std::lock_guard<std::mutex> lock(gMgrLock);
  gMgr = std::move(manager);
}

int16_t LoadByteSwapRules(const std::string& resourcesFolder) {
  std::string path = resourcesFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "ByteSwap.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) return kSwapRulesFolderFileMissing;
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    return kSwapRulesMemory;
  }
  if (in.bad()) return kSwapRulesFolderFileMissing;

  // The keywords: every item of the list, item 1 in slot 0.
  Handle list = GetResource(0x53545223 /* 'STR#' */, kSwapKeywordList);
  if (list == nullptr || *list == nullptr || GetHandleSize(list) < 2) return kSwapRulesNoKeywords;
  const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
  const size_t size = size_t(GetHandleSize(list));
  const int16_t count = swapdetail::Get16(bytes);
  std::vector<std::string> keywords;
  size_t at = 2;
  for (int16_t i = 0; i < count && at < size; ++i) {
    const size_t n = bytes[at];
    if (n + 1 > size - at) break;
    keywords.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), n);
    at += n + 1;
  }
  auto mgr = std::make_shared<VSwapMgr>(std::move(keywords));
  int16_t err = mgr->LoadRules(text.data(), text.size());
  if (err != 0) return err;
  SetSwapMgr(std::move(mgr));
  oldmosa::SetSwapDataByRuleProc(BufferRuleSwapper);
  return 0;
}

int16_t SwapDataByRule(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length) {
  return SwapWithProgramRules(true, rule, data, mode, used, length);
}

int16_t SwapNativeDataByRule(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length) {
  return SwapWithProgramRules(false, rule, data, mode, used, length);
}

int16_t SwapByRule(bool fileToNative, int32_t rule, void* data, int32_t* used, int32_t length) {
  return SwapWithProgramRules(fileToNative, rule, data, 0, used, length);
}
