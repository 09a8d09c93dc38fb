// Code-page conversions: converter files, resource tables, UTF-8, Windows/Mac bytes, stepping.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlConverterData.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

using test::IntlEnvironmentScope;
using test::TempBundle;
using Bytes = std::vector<uint8_t>;

Bytes ToMac(VIntlMgr* mgr, std::u16string s, size_t room, bool win = false, bool* ok = nullptr,
            size_t* consumed = nullptr) {
  Bytes out(room);
  const char16_t* src = s.data();
  uint8_t* dst = out.data();
  bool r = win ? IntlUnicodeToWinBytes(mgr, src, dst, out.data() + room, int32_t(s.size()))
               : IntlUnicodeToBytes(mgr, src, dst, out.data() + room, int32_t(s.size()));
  if (ok) *ok = r;
  if (consumed) *consumed = size_t(src - s.data());
  out.resize(size_t(dst - out.data()));
  return out;
}

std::u16string FromMac(VIntlMgr* mgr, const Bytes& b, bool win = false) {
  std::u16string out(b.size() + 1, u'\0');
  const uint8_t* src = b.data();
  char16_t* dst = out.data();
  if (win) IntlWinBytesToUnicode(mgr, src, dst, out.data() + out.size(), int32_t(b.size()));
  else IntlBytesToUnicode(mgr, src, dst, out.data() + out.size(), int32_t(b.size()));
  out.resize(size_t(dst - out.data()));
  return out;
}

void PutBE16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void PutBE32(Bytes& b, uint32_t v) { PutBE16(b, uint16_t(v >> 16)); PutBE16(b, uint16_t(v)); }
void PutHost16(Bytes& b, uint16_t v) { uint8_t t[2]; std::memcpy(t, &v, 2); b.insert(b.end(), t, t + 2); }

// A single-byte converter file whose bytes map to byte + shift (so ASCII visibly goes through the table).
Bytes SingleByteFile(int32_t index, uint16_t shift) {
  Bytes toUni, fromUni;
  toUni.resize(12);
  toUni[9] = 1;
  for (int b = 0; b < 256; ++b) PutBE16(toUni, uint16_t(b + shift));
  fromUni.resize(12);
  fromUni[9] = 1;
  fromUni.resize(12 + 65536);
  for (int b = 0; b < 256; ++b) fromUni[12 + size_t(b + shift)] = uint8_t(b);
  Bytes f = {'U', 'C', 'V', 'T'};
  PutBE32(f, 1);
  PutBE32(f, uint32_t(index));
  uint32_t off = 44;
  PutBE32(f, off);                                          // Mac -> UTF-16
  PutBE32(f, off + uint32_t(toUni.size()));                 // UTF-16 -> Mac
  PutBE32(f, off);                                          // Windows -> UTF-16
  PutBE32(f, off + uint32_t(toUni.size()));                 // UTF-16 -> Windows
  f.resize(44);
  f.insert(f.end(), toUni.begin(), toUni.end());
  f.insert(f.end(), fromUni.begin(), fromUni.end());
  return f;
}

void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class ConverterFileTest : public ::testing::Test {
protected:
  IntlEnvironmentScope fScope;
  void SetUp() override { ASSERT_NE(IntlInit(1033), nullptr); }
};

TEST_F(ConverterFileTest, LineSeparatorsAndUnmappedUnits) {
  struct Case {
    int32_t lcid;
    std::u16string text;
    bool win;
    Bytes expected;
  };
  const Case cases[] = {
      {1033, u"a\u2028b", false, {'a', 0x0D, 'b'}},
      {1033, u"a\u2029b", true, {'a', 0x0D, 0x0A, 'b'}},
      {1041, u"\u2028", false, {0x0D}},
      {1041, u"\u2028", true, {0x0D, 0x0A}},
      {1033, u"x\u4E00y", false, {'x', '?', 'y'}},   // unmapped through a file: "?"
      {1041, u"\uFFFE", false, {'?'}},                // two-byte file: still one "?"
      {1033, std::u16string(1, u'\0'), false, {0}},  // U+0000 is a mapping, not "?"
      {1033, u"\u00E9\u20AC", false, {0x8E, 0xDB}},
      {1033, u"\u00E9\u20AC", true, {0xE9, 0x80}},
  };
  for (const Case& c : cases) {
    VIntlMgr* mgr = GetIntlMgr(c.lcid);
    bool ok = false;
    EXPECT_EQ(ToMac(mgr, c.text, 16, c.win, &ok), c.expected) << c.lcid;
    EXPECT_TRUE(ok);
    mgr->Release();
  }
}

TEST_F(ConverterFileTest, TwoByteCharacterNeedsTwoBytesOfRoom) {
  VIntlMgr* ja = GetIntlMgr(1041);
  ASSERT_TRUE(ja->fConverterData->IsDoubleByte());
  bool ok = true;
  size_t consumed = 0;
  // "a" fits, the two-byte hiragana does not: nothing of it is written and the cursor stays on it.
  Bytes out = ToMac(ja, u"a\u3042", 2, false, &ok, &consumed);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, Bytes({'a'}));
  EXPECT_EQ(consumed, 1u);
  // A single-byte character (half-width katakana) still fills the last byte; then the output is full.
  out = ToMac(ja, u"a\uFF71b", 2, false, &ok, &consumed);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, Bytes({'a', 0xB1}));
  EXPECT_EQ(consumed, 2u);
  // A Windows line separator needs two bytes even with a single-byte converter.
  VIntlMgr* en = GetIntlMgr(1033);
  out = ToMac(en, u"a\u2028", 2, true, &ok, &consumed);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, Bytes({'a'}));
  EXPECT_EQ(consumed, 1u);
  ja->Release();
  en->Release();
}

TEST_F(ConverterFileTest, EveryConverterRoundTripsItsLanguage) {
  struct Case {
    int32_t lcid;
    std::u16string text;
  };
  const Case cases[] = {
      {1036, u"Ça coûte 5 €"},  {1041, u"日本語のテキスト"}, {1028, u"中文字"},   {2052, u"中文简体"},
      {1042, u"한국어"},         {1025, u"عربي"},           {1037, u"עברית"},   {1032, u"Ελληνικά"},
      {1049, u"Русский"},       {1045, u"Zażółć"},         {1054, u"ภาษาไทย"}, {1055, u"Türkçe ığş"},
      {1050, u"Čačak šuma"},   {1066, u"Vi\u00EA\u0323t"},         {1039, u"Ísland"},
  };
  for (const Case& c : cases) {
    VIntlMgr* mgr = GetIntlMgr(c.lcid);
    for (bool win : {false, true}) {
      bool ok = false;
      Bytes b = ToMac(mgr, c.text, 64, win, &ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(FromMac(mgr, b, win), c.text) << c.lcid << (win ? " windows" : " mac");
    }
    mgr->Release();
  }
}

TEST_F(ConverterFileTest, SingleBytePagesConvertAsTheirCharacterRoutines) {
  // Whole buffers give what the per-character routines give, for every byte and every unit.
  Bytes allBytes(256);
  for (int b = 0; b < 256; ++b) allBytes[size_t(b)] = uint8_t(b);
  std::u16string allUnits(65535, u'\0');
  for (size_t u = 0; u < allUnits.size(); ++u) allUnits[u] = char16_t(u + 1);
  for (int32_t lcid : {1033, 1049, 1032}) {
    VIntlMgr* mgr = GetIntlMgr(lcid);
    VIntlConverterData* cd = mgr->fConverterData;
    ASSERT_TRUE(cd && cd->IsSingleByte()) << lcid;
    for (bool win : {false, true}) {
      SCOPED_TRACE(testing::Message() << lcid << (win ? " windows" : " mac"));
      const uint8_t* toUni = cd->GetTable(win ? VIntlConverterData::kWinToUni : VIntlConverterData::kMacToUni);
      std::u16string expected;
      for (uint8_t b : allBytes) {
        const uint8_t* src = &b;
        char16_t u = 0, *dst = &u;
        SingleByteToUni(toUni, src, src + 1, dst);
        expected.push_back(u);
      }
      EXPECT_EQ(FromMac(mgr, allBytes, win), expected);

      const uint8_t* fromUni = cd->GetTable(win ? VIntlConverterData::kUniToWin : VIntlConverterData::kUniToMac);
      Bytes expectedBytes;
      for (char16_t u : allUnits) {
        if (u == 0x2028 || u == 0x2029) {
          expectedBytes.push_back(0x0D);
          if (win) expectedBytes.push_back(0x0A);
          continue;
        }
        const char16_t* src = &u;
        uint8_t b = 0, *dst = &b;
        UniToSingleByte(fromUni, src, dst);
        expectedBytes.push_back(b);
      }
      bool ok = false;
      EXPECT_EQ(ToMac(mgr, allUnits, allUnits.size() + 2, win, &ok), expectedBytes);
      EXPECT_TRUE(ok);
    }
    mgr->Release();
  }
}

TEST_F(ConverterFileTest, SingleBytePagesStopAtTheEndOfEitherBuffer) {
  VIntlMgr* mgr = GetIntlMgr(1033);
  const Bytes text = {'c', 'a', 'f', 0x8E, ' ', 'o', 'k'};  // "café ok" in Mac Roman
  for (size_t room = 0; room <= text.size() + 1; ++room) {
    std::u16string out(room, u'\0');
    const uint8_t* src = text.data();
    char16_t* dst = out.data();
    const bool done = IntlBytesToUnicode(mgr, src, dst, out.data() + room, int32_t(text.size()));
    const size_t n = std::min(room, text.size());
    EXPECT_EQ(done, room >= text.size()) << room;
    EXPECT_EQ(size_t(src - text.data()), n) << room;
    EXPECT_EQ(std::u16string(out.data(), dst), std::u16string(u"café ok").substr(0, n)) << room;
  }
  // A line separator needs two bytes in the Windows set: with one left, nothing is written.
  for (size_t room = 0; room <= 5; ++room) {
    bool ok = true;
    size_t consumed = 0;
    const Bytes out = ToMac(mgr, u"ab\u2028c", room, true, &ok, &consumed);
    const Bytes full = {'a', 'b', 0x0D, 0x0A, 'c'};
    const size_t written = room < 4 ? std::min<size_t>(room, 2) : room;
    EXPECT_EQ(out, Bytes(full.begin(), full.begin() + long(written))) << room;
    EXPECT_EQ(consumed, room < 2 ? room : room < 4 ? 2u : room == 4 ? 3u : 4u) << room;
    EXPECT_EQ(ok, room >= 5) << room;
  }
  mgr->Release();
}

TEST_F(ConverterFileTest, FullDestinationStopsBeforeACharacter) {
  VIntlMgr* ja = GetIntlMgr(1041);
  Bytes sjis = {'a', 0x82, 0xA0, 'b'};  // a, hiragana a, b
  std::u16string out(2, u'\0');
  const uint8_t* src = sjis.data();
  char16_t* dst = out.data();
  EXPECT_FALSE(IntlBytesToUnicode(ja, src, dst, out.data() + 2, 4));
  EXPECT_EQ(out, u"a\u3042");
  EXPECT_EQ(src - sjis.data(), 3);
  // A lead byte with nothing after it converts as a byte alone, without reading past the input.
  Bytes lead = {0x82};
  std::u16string one = FromMac(ja, lead);
  EXPECT_EQ(one.size(), 1u);
  ja->Release();
}

TEST_F(ConverterFileTest, UntilNullStopsAtTheZeroUnit) {
  uint8_t buf[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  const char16_t* empty = u"";
  uint8_t* dst = buf;
  EXPECT_TRUE(IntlUnicodeToBytesUntilNull(nullptr, empty, dst, buf + 4));
  EXPECT_EQ(dst, buf);
  const char16_t* text = u"abcdef";
  EXPECT_FALSE(IntlUnicodeToWinBytesUntilNull(nullptr, text, dst, buf + 4));
  EXPECT_EQ(std::string(buf, buf + 4), "abcd");
}

TEST_F(ConverterFileTest, SingleCharacters) {
  EXPECT_EQ(IntlByteToUniChar(nullptr, 0xDB), u'\u20AC');
  char16_t u = 0x2028;
  const char16_t* src = &u;
  uint8_t out[8];
  uint8_t* dst = out;
  IntlUniCharToBytes(nullptr, src, dst);
  EXPECT_EQ(dst - out, 1);
  EXPECT_EQ(out[0], 0x0D);
}

TEST_F(ConverterFileTest, ConverterTablesLentToPlugins) {
  VIntlManagerRoot* root = GetIntlManagerRoot();
  IntlConverterTableBlock block{};
  EXPECT_FALSE(IntlGetConverterTables(root, -1, &block));
  EXPECT_FALSE(IntlGetConverterTables(root, 17, &block));
  ASSERT_TRUE(IntlGetConverterTables(root, 7, &block));
  EXPECT_EQ(block.fromFile, 1);
  EXPECT_NE(block.macToUni, nullptr);
  EXPECT_NE(block.uniToWin, nullptr);
  VIntlConverterData* cd = root->fConverters[7];
  int32_t held = cd->GetRefCount();
  IntlReleaseConverterData(root, 7);
  EXPECT_EQ(cd->GetRefCount(), held - 1);
  // Releasing more than was lent never drops the root's own reference.
  for (int i = 0; i < 5; ++i) IntlReleaseConverterData(root, 7);
  EXPECT_EQ(cd->GetRefCount(), 1);
  EXPECT_EQ(root->fConverters[7], cd);
}

TEST(ConverterFileSearch, PrefersMacFilesAndSkipsDamagedOnes) {
  TempBundle bundle;
  IntlEnvironmentScope scope(bundle.ApplicationFile());
  // Two candidates for index 0: the one named "mac_..." wins although it sorts later.
  WriteFile(bundle.SupportDir() + "/a_other.ucvt", SingleByteFile(0, 0));
  WriteFile(bundle.SupportDir() + "/mac_shift.ucvt", SingleByteFile(0, 0x100));
  // Index 3: a header whose offsets point past the end of the file.
  Bytes damaged = SingleByteFile(3, 0);
  damaged[12] = 0x7F;
  WriteFile(bundle.SupportDir() + "/mac_damaged.ucvt", damaged);
  WriteFile(bundle.SupportDir() + "/short.ucvt", Bytes{'U', 'C', 'V', 'T', 0, 0});

  EXPECT_EQ(VIntlConverterData::FindConverterFile(0), bundle.SupportDir() + "/mac_shift.ucvt");
  // An index without a file in "Resources" is looked for in "Zk Extensions".
  std::string extensions = bundle.Contents() + "/Zk Extensions/Language Support";
  std::filesystem::create_directories(extensions);
  WriteFile(extensions + "/win_9.ucvt", SingleByteFile(9, 0));
  EXPECT_EQ(VIntlConverterData::FindConverterFile(9), extensions + "/win_9.ucvt");
  EXPECT_EQ(VIntlConverterData::FindConverterFile(4), "");
  VIntlConverterData shifted(0);
  ASSERT_TRUE(shifted.fFromFile);
  EXPECT_EQ(shifted.fFormat, 1);
  VIntlConverterData broken(3);
  EXPECT_FALSE(broken.fFromFile);
  EXPECT_TRUE(broken.fFromResources);
  EXPECT_EQ(broken.GetTable(VIntlConverterData::kMacToUni), nullptr);

  // Format 1: ASCII goes through the table too.
  VIntlMgr mgr;
  mgr.fConverterData = &shifted;
  mgr.fBytesToUni = shifted.GetBytesToUniProc();
  mgr.fUniToBytes = shifted.GetUniToBytesProc();
  EXPECT_EQ(FromMac(&mgr, Bytes{'A', 0}), std::u16string({char16_t(0x141), char16_t(0x100)}));
  EXPECT_EQ(ToMac(&mgr, std::u16string({char16_t(0x141), u'A'}), 4), Bytes({'A', '?'}));
  mgr.fConverterData = nullptr;
}

// ---- resource tables ----

// 'macu'/'winu' with N = 2: sorted entries; 'umac'/'uwin' with ranges.
Bytes BytesToUniResource() {
  Bytes t;
  PutHost16(t, 2);
  struct E { uint16_t value; uint8_t b0, b1; };
  const E entries[] = {{0x00C4, 0x80, 0}, {0x3042, 0x81, 0x40}, {0x3044, 0x81, 0x42}, {0x00E9, 0x8E, 0},
                       {0x4E00, 0x88, 0xEA}, {0x20AC, 0xDB, 0}};
  std::vector<E> sorted(std::begin(entries), std::end(entries));
  std::sort(sorted.begin(), sorted.end(), [](const E& a, const E& b) {
    return a.b0 != b.b0 ? a.b0 < b.b0 : a.b1 < b.b1;
  });
  PutHost16(t, uint16_t(sorted.size()));
  for (const E& e : sorted) {
    PutHost16(t, e.value);
    t.push_back(e.b0);
    t.push_back(e.b1);
  }
  return t;
}

Bytes UniToBytesResource() {
  Bytes t;
  PutHost16(t, 2);
  PutHost16(t, 3);
  auto range = [&](uint16_t first, std::vector<std::pair<uint8_t, uint8_t>> seqs) {
    PutHost16(t, first);
    PutHost16(t, uint16_t(first + seqs.size() - 1));
    for (auto [a, b] : seqs) { t.push_back(a); t.push_back(b); }
  };
  range(0x00C4, {{0x80, 0}});
  range(0x3042, {{0x81, 0x40}, {0, 0}, {0x81, 0x42}});
  range(0x4E00, {{0x88, 0xEA}});
  return t;
}

class ResourceConverterTest : public ::testing::Test {
protected:
  TempBundle fBundle;  // no converter files: every index loads resource tables
  IntlEnvironmentScope fScope{fBundle.ApplicationFile()};
  void SetUp() override {
    for (const char* type : {"macu", "winu"}) fScope.fSource.fExtra[{IntlResType(type), 0}] = BytesToUniResource();
    for (const char* type : {"umac", "uwin"}) fScope.fSource.fExtra[{IntlResType(type), 0}] = UniToBytesResource();
    ASSERT_NE(IntlInit(1033), nullptr);
  }
};

TEST_F(ResourceConverterTest, EveryEntryIsFoundAndUnmappedGivesNothing) {
  VIntlMgr* mgr = GetCurrentIntlMgr();
  ASSERT_TRUE(mgr->fConverterData->fFromResources);
  EXPECT_TRUE(mgr->fConverterData->IsDoubleByte());
  // Every entry of the sorted table, the first and the last included.
  Bytes in = {0x80, 0x81, 0x40, 0x81, 0x42, 0x88, 0xEA, 0x8E, 0xDB, 'z'};
  EXPECT_EQ(FromMac(mgr, in), u"\u00C4\u3042\u3044\u4E00\u00E9\u20ACz");
  // Bytes that match no entry produce nothing; one byte is skipped.
  EXPECT_EQ(FromMac(mgr, Bytes{0xFF, 0x81, 'a'}), u"a");
  // A unit with no mapping, or a zero field, writes nothing; line separators still convert.
  bool ok = false;
  EXPECT_EQ(ToMac(mgr, u"\u3042\u3043\u00FF\u4E00\u2028", 16, false, &ok),
            Bytes({0x81, 0x40, 0x88, 0xEA, 0x0D}));
  EXPECT_TRUE(ok);
  size_t consumed = 0;
  EXPECT_EQ(ToMac(mgr, u"a\u3042", 2, false, &ok, &consumed), Bytes({'a'}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(consumed, 1u);
}

TEST_F(ResourceConverterTest, OneByteTableConvertsAsItsCharacterRoutine) {
  Bytes table;
  PutHost16(table, 1);
  for (int b = 0; b < 256; ++b) PutHost16(table, uint16_t(0x0400 + b));  // ASCII stays ASCII all the same
  fScope.fSource.fExtra[{IntlResType("macu"), 6}] = table;
  VIntlMgr* mgr = GetIntlMgr(1037);
  ASSERT_TRUE(mgr->fConverterData && mgr->fConverterData->fFromResources);
  Bytes all(256);
  std::u16string expected;
  for (int b = 0; b < 256; ++b) {
    all[size_t(b)] = uint8_t(b);
    const uint8_t* src = &all[size_t(b)];
    char16_t u = 0, *dst = &u;
    TableBytesToUni(table.data(), src, src + 1, dst);
    expected.push_back(u);
  }
  EXPECT_EQ(expected[0x41], u'A');
  EXPECT_EQ(expected[0x80], u'\u0480');
  EXPECT_EQ(FromMac(mgr, all), expected);
  mgr->Release();
}

TEST_F(ResourceConverterTest, DamagedTablesCountAsMissing) {
  struct Case {
    const char* type;
    Bytes data;
  };
  Bytes tooManyEntries = BytesToUniResource();
  tooManyEntries[2] = 0x40;  // count far beyond the data
  Bytes rangeOverrun = UniToBytesResource();
  rangeOverrun.resize(rangeOverrun.size() - 1);
  Bytes backwards;
  PutHost16(backwards, 1);
  PutHost16(backwards, 1);
  PutHost16(backwards, 0x200);
  PutHost16(backwards, 0x100);
  const Case cases[] = {{"macu", tooManyEntries}, {"umac", rangeOverrun}, {"umac", backwards}, {"macu", Bytes{1}},
                        {"macu", Bytes{9, 0}}};
  for (const Case& c : cases) {
    fScope.fSource.fExtra[{IntlResType(c.type), 5}] = c.data;
    VIntlConverterData cd(5);
    int t = std::string(c.type) == "macu" ? VIntlConverterData::kMacToUni : VIntlConverterData::kUniToMac;
    EXPECT_EQ(cd.GetTable(VIntlConverterData::Table(t)), nullptr) << c.type;
    fScope.fSource.fExtra.erase({IntlResType(c.type), 5});
  }
}

// ---- UTF-8 ----

TEST(Utf8, DecodingEdgeCases) {
  struct Case {
    const char* name;
    Bytes in;
    int32_t capacity;
    bool ok;
    int32_t consumed;
    std::u16string out;
  };
  const Case cases[] = {
      {"lone lead byte", {0xC3}, 8, true, 0, u""},
      {"stray continuation", {0x80}, 8, true, 1, u"\u0080"},
      {"two-byte", {'a', 0xC3, 0xA9}, 8, true, 3, u"a\u00E9"},
      {"four-byte", {0xF0, 0x9F, 0x98, 0x80}, 8, true, 4, u"\U0001F600"},
      {"four-byte, room for one unit", {'a', 0xF0, 0x9F, 0x98, 0x80}, 2, true, 1, u"a"},
      {"above U+10FFFF", {'a', 0xF4, 0x90, 0x80, 0x80, 'b'}, 8, false, 5, u"a"},
      {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, 8, false, 5, u""},
      {"overlong slash", {'a', 0xC0, 0xAF}, 8, false, 3, u"a"},
      {"overlong three-byte", {0xE0, 0x80, 0xAF}, 8, false, 3, u""},
      {"encoded surrogate", {0xED, 0xA0, 0x80}, 8, false, 3, u""},
      {"output full", {'a', 'b', 'c'}, 2, true, 2, u"ab"},
      {"incomplete at end", {'a', 0xE2, 0x82}, 8, true, 1, u"a"},
  };
  for (const Case& c : cases) {
    char16_t out[8] = {};
    int32_t consumed = -1, produced = -1;
    bool ok = IntlUtf8ToUtf16(c.in.data(), int32_t(c.in.size()), &consumed, out, c.capacity, &produced);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(std::u16string(out, size_t(produced)), c.out) << c.name;
  }
}

TEST(Utf8, EncodingEdgeCases) {
  struct Case {
    const char* name;
    std::u16string in;
    int32_t capacity;
    int32_t consumed;
    Bytes out;
  };
  const Case cases[] = {
      {"high surrogate at the end", u"a\xD83D", 8, 1, {'a'}},
      {"lone low surrogate", u"\xDC00", 8, 1, {0xED, 0xB0, 0x80}},
      {"pair", u"\U0001F600", 8, 2, {0xF0, 0x9F, 0x98, 0x80}},
      {"no room for three bytes", u"a\u20AC", 3, 1, {'a'}},
      {"widths", u"a\u00E9\u20AC", 8, 3, {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
  };
  for (const Case& c : cases) {
    uint8_t out[8] = {};
    int32_t consumed = -1, produced = -1;
    EXPECT_TRUE(IntlUtf16ToUtf8(c.in.data(), int32_t(c.in.size()), &consumed, out, c.capacity, &produced));
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(Bytes(out, out + produced), c.out) << c.name;
  }
}

// ---- Windows <-> Mac bytes ----

int Decode(UConverter* c, uint8_t b) {
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  char x = char(b);
  UChar u[2];
  int n = ucnv_toUChars(c, u, 2, &x, 1, &e);
  return U_SUCCESS(e) && n == 1 ? u[0] : -1;
}

TEST(WinMacBytes, TablesFollowTheTwoCodePages) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* win = ucnv_open("windows-1252", &e);
  UConverter* mac = ucnv_open("macintosh", &e);
  ASSERT_TRUE(U_SUCCESS(e));
  const std::pair<uint8_t, uint8_t> winExtra[] = {
      {0x81, 0xB0}, {0x8A, 0xDE}, {0x8D, 0xB2}, {0x8E, 0xB3}, {0x8F, 0xB6}, {0x90, 0xB7}, {0x9A, 0xDF},
      {0x9D, 0xBA}, {0x9E, 0xFD}, {0xA4, 0xDB}, {0xA6, 0xBD}, {0xAD, 0xF0}, {0xB2, 0xC3}, {0xB3, 0xC5},
      {0xB9, 0xC6}, {0xBC, 0xF9}, {0xBD, 0xDA}, {0xBE, 0xD7}, {0xD0, 0xF5}, {0xD7, 0xFB}, {0xDD, 0xFA},
      {0xDE, 0xB8}, {0xF0, 0xFE}, {0xFD, 0xFF}, {0xFE, 0xB9}};
  const std::pair<uint8_t, uint8_t> macExtra[] = {
      {0xAD, 0x80}, {0xB0, 0x81}, {0xB2, 0x8D}, {0xB3, 0x8E}, {0xB6, 0x8F}, {0xB7, 0x90}, {0xB8, 0xDE},
      {0xB9, 0xFE}, {0xBA, 0x9D}, {0xBD, 0xA6}, {0xC3, 0xB2}, {0xC5, 0xB3}, {0xC6, 0xB9}, {0xD7, 0xBE},
      {0xDA, 0xBD}, {0xDE, 0x8A}, {0xDF, 0x9A}, {0xF0, 0xAD}, {0xF5, 0xD0}, {0xF9, 0xBC}, {0xFA, 0xDD},
      {0xFB, 0xD7}, {0xFD, 0x9E}, {0xFE, 0xF0}, {0xFF, 0xFD}};
  auto expected = [&](UConverter* from, UConverter* to, const auto& extra, int b) -> int {
    if (b < 0x80) return b;
    for (auto [s, t] : extra)
      if (s == b) return t;
    int u = Decode(from, uint8_t(b));
    for (int t = 0x80; t < 256; ++t)
      if (u >= 0 && Decode(to, uint8_t(t)) == u) return t;
    return -1;
  };
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(kWinToMacBytes[b], expected(win, mac, winExtra, b)) << "windows byte " << b;
    EXPECT_EQ(kMacToWinBytes[b], expected(mac, win, macExtra, b)) << "mac byte " << b;
  }
  ucnv_close(win);
  ucnv_close(mac);
}

TEST(WinMacBytes, ModeFollowsTheCurrentLanguage) {
  struct Case {
    int32_t lcid;
    Bytes win;
    Bytes mac;
  };
  const Case cases[] = {
      {1033, {'a', 0x80, 0xE9}, {'a', 0xDB, 0x8E}},
      {1041, {'a', 0x80, 0xE9}, {'a', 0x80, 0xE9}},
      {1049, {0xC0, 0xE0}, {0x80, 0xE0}},  // through UTF-16: Cyrillic А а in each set
  };
  for (const Case& c : cases) {
    IntlEnvironmentScope scope;
    IntlInit(c.lcid);
    Bytes out(c.win.size());
    const uint8_t* src = c.win.data();
    uint8_t* dst = out.data();
    EXPECT_TRUE(IntlWinToMacBytes(src, dst, out.data() + out.size(), int32_t(c.win.size())));
    EXPECT_EQ(out, c.mac) << c.lcid;
    Bytes back(c.mac.size());
    src = c.mac.data();
    dst = back.data();
    EXPECT_TRUE(IntlMacToWinBytes(src, dst, back.data() + back.size(), int32_t(c.mac.size())));
    EXPECT_EQ(back, c.win) << c.lcid;
  }
  // A short destination leaves the source unfinished.
  IntlEnvironmentScope scope;
  IntlInit(1033);
  Bytes in = {'a', 'b', 'c'}, out(2);
  const uint8_t* src = in.data();
  uint8_t* dst = out.data();
  EXPECT_FALSE(IntlWinToMacBytes(src, dst, out.data() + 2, 3));
  EXPECT_EQ(src - in.data(), 2);
}

// ---- composition and stepping ----

TEST_F(ConverterFileTest, ComposeUnicode) {
  std::u16string text = u"e\u0301te\u0301";
  int32_t n = IntlComposeUnicode(GetIntlManagerRoot(), text.data(), int32_t(text.size() * 2));
  EXPECT_EQ(n, 6);
  EXPECT_EQ(text.substr(0, 3), u"\u00E9t\u00E9");
  std::u16string plain = u"abc";
  EXPECT_EQ(IntlComposeUnicode(GetIntlManagerRoot(), plain.data(), 6), 6);
  EXPECT_EQ(IntlComposeUnicode(GetIntlManagerRoot(), plain.data(), 0), 0);
}

TEST_F(ConverterFileTest, SteppingOverTwoByteText) {
  VIntlMgr* ja = GetIntlMgr(1041);
  const uint8_t text[] = {'a', 0x82, 0xA0, 'b', 0x82, 0xA2};  // a, two-byte, b, two-byte
  VTextStepper it;
  ASSERT_TRUE(InitTextStepping(it, text, 6, false, ja));
  ASSERT_EQ(it.fStep, &StepDoubleByteChar);
  struct Case {
    int32_t offset;
    bool ok;
    int32_t index;
  };
  const Case cases[] = {{0, true, 0}, {1, true, 1}, {2, false, 0}, {3, true, 2}, {4, true, 3},
                        {5, false, 0}, {6, true, 4}, {7, false, 0}, {-1, false, 0}};
  for (const Case& c : cases) {
    int32_t index = -9;
    EXPECT_EQ(ByteOffsetToCharIndex(it, c.offset, &index), c.ok) << c.offset;
    if (c.ok) {
      EXPECT_EQ(index, c.index) << c.offset;
    }
  }
  // Single-byte text: the offset is the index; the iterator ends after the last byte.
  VTextStepper single;
  InitTextStepping(single, text, 3, false, nullptr);
  EXPECT_EQ(single.fStep, &StepSingleByteChar);
  EXPECT_TRUE(StepSingleByteChar(single));
  EXPECT_TRUE(StepSingleByteChar(single));
  EXPECT_FALSE(StepSingleByteChar(single));
  EXPECT_EQ(single.fPosition, nullptr);
  EXPECT_EQ(single.fCharIndex, -1);
  int32_t index = 0;
  EXPECT_TRUE(ByteOffsetToCharIndex(single, 2, &index));
  EXPECT_EQ(index, 2);
  ja->Release();
}

}  // namespace
}  // namespace oldmosa
