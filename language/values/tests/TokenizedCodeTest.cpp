// Tokenised code: item sizes, writers, reader, peeker, the older form and damaged streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

struct CodeHolder {
  TokenizedCode code = NewTokenizedCode();
  ~CodeHolder() { DisposeHandle(code); }
  int16_t Used() const { return TokenizedCodeUsed(code); }
  uint8_t* Items() { return reinterpret_cast<uint8_t*>(*code) + kTokenizedCodeHeaderSize; }
  // Replaces the item area by raw bytes.
  void SetRaw(const std::vector<uint8_t>& bytes) {
    SetHandleSize(code, Size(kTokenizedCodeHeaderSize + bytes.size() + kTokenizedCodeSpare));
    std::memcpy(Items(), bytes.data(), bytes.size());
    int16_t used = int16_t(bytes.size());
    std::memcpy(*code + 2, &used, 2);
  }
};

TokenItem StringLiteral(const std::string& s) {
  ValueCell c;
  c.SetKind(kValueString);
  c.str.chars[0] = uint8_t(s.size());
  std::memcpy(c.str.chars + 1, s.data(), s.size());
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, c));
  return item;
}

TokenItem RealLiteral(double v) {
  ValueCell c;
  c.SetKind(kValueReal);
  c.real.value = v;
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, c));
  return item;
}

TokenItem Named(uint8_t type, const std::string& name) {
  TokenItem item = TokenItem::Make(type);
  item.SetName(name.data(), int32_t(name.size()));
  return item;
}

}  // namespace

TEST(TokenizedCode, EmptyStreamReadsTheEndAtOnce) {
  CodeHolder h;
  EXPECT_EQ(GetHandleSize(h.code), kTokenizedCodeHeaderSize);
  TokenItem item = TokenItem::Make(kTokenIf);
  int16_t position = 0;
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenEnd);
  EXPECT_EQ(position, 0);
  const TokenItem* peeked = nullptr;
  PeekTokenItem(h.code, peeked, position);
  EXPECT_EQ(peeked, &EndTokenItem());
  EXPECT_EQ(position, 0);
}

TEST(TokenizedCode, StoredSizesFollowTheTypeRules) {
  struct Case {
    TokenItem item;
    int16_t size;
  } cases[] = {
      {StringLiteral(""), 6},
      {StringLiteral("a"), 6},
      {StringLiteral("ab"), 8},
      {StringLiteral(std::string(255, 'x')), 260},
      {RealLiteral(1.5), 14},
      {Named(kTokenProcessVariable, std::string(31, 'v')), 34},
      {Named(kTokenMethodCall, "ab"), 6},
      {Named(kTokenPeriodName, "abc"), 6},
      {TokenItem::Make(kTokenOperator), 4},
      {TokenItem::Make(kTokenCommand), 4},
      {TokenItem::Make(kTokenParameter), 4},
      {TokenItem::Make(kTokenOpenParen), 2},
      {TokenItem::Make(kTokenEndSQL), 2},
      {TokenItem::Make(kTokenNeverStored), 0},
      {TokenItem::Make(kTokenNeverStored2), 0},
      {TokenItem::Make(42), 0},
      {TokenItem::Make(255), 0},
  };
  int i = 0;
  for (const Case& c : cases) EXPECT_EQ(TokenItemSize(c.item), c.size) << "case " << i++;

  // Field references: 8 + 2 per level; dates, longs, 64-bit integers by kind.
  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(3, 2);
  field.AddLevel(4);
  field.AddLevel(5);
  EXPECT_EQ(TokenItemSize(field), 12);
  ValueCell cell;
  cell.SetKind(kValueDate);
  TokenItem literal = TokenItem::Make(kTokenLiteral);
  ASSERT_TRUE(SetTokenLiteral(literal, cell));
  EXPECT_EQ(TokenItemSize(literal), 10);
  cell.SetKind(kValueTime);
  ASSERT_TRUE(SetTokenLiteral(literal, cell));
  EXPECT_EQ(TokenItemSize(literal), 8);
  cell.SetKind(kValueLong8);
  ASSERT_TRUE(SetTokenLiteral(literal, cell));
  EXPECT_EQ(TokenItemSize(literal), 12);
  cell.SetKind(kValueText);
  EXPECT_FALSE(SetTokenLiteral(literal, cell));
  EXPECT_EQ(literal.LiteralKind(), kValueLong8);
}

TEST(TokenizedCode, AppendWritesExactBytesAndReadsThemBack) {
  CodeHolder h;
  struct Case {
    TokenItem item;
    int16_t grows;
  } cases[] = {
      {StringLiteral(""), 6},
      {StringLiteral("a"), 6},
      {StringLiteral("ab"), 8},
      {Named(kTokenLocalVariable, std::string(31, 'n')), 34},
      {TokenItem::Make(kTokenNeverStored), 0},
      {TokenItem::Make(kTokenNeverStored2), 0},
      {TokenItem::Make(41 + 1), 0},
      {TokenItem::Make(kTokenEnd), 2},
  };
  int16_t used = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(AppendTokenItem(h.code, c.item), noErr);
    used = int16_t(used + c.grows);
    EXPECT_EQ(h.Used(), used);
    EXPECT_EQ(GetHandleSize(h.code), kTokenizedCodeHeaderSize + used + kTokenizedCodeSpare);
  }
  // The string literal "ab": type, flags, kind, cache, length, characters, padding.
  const uint8_t ab[] = {2, 0, 0, 0, 2, 'a', 'b', 0};
  EXPECT_EQ(0, std::memcmp(h.Items() + 12, ab, sizeof ab));

  int16_t position = 0;
  TokenItem item;
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenLiteral);
  EXPECT_EQ(position, 6);
  ReadTokenItem(h.code, item, position);
  ReadTokenItem(h.code, item, position);
  ValueCell cell;
  ASSERT_TRUE(GetTokenLiteral(item, cell));
  EXPECT_EQ(cell.Kind(), kValueString);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(cell.str.chars + 1), cell.str.chars[0]), "ab");
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(position, 20 + 34);
  EXPECT_EQ(item.Type(), kTokenLocalVariable);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.Name() + 1), item.Name()[0]), std::string(31, 'n'));
  EXPECT_EQ(item.ElementIndex(), -1);
  EXPECT_EQ(item.Scope(), kScopeLocal);
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenEnd);
  EXPECT_EQ(position, 56);  // a stored end item is read and passed
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(position, 56);  // past the end: no move
}

TEST(TokenizedCode, VariableTypesGiveTheirScopes) {
  CodeHolder h;
  const std::pair<uint8_t, uint8_t> cases[] = {
      {kTokenProcessVariable, kScopeProcess},
      {kTokenLocalVariable, kScopeLocal},
      {kTokenInterprocessVariable, kScopeInterprocess},
  };
  for (auto [type, scope] : cases) ASSERT_EQ(AppendTokenItem(h.code, Named(type, "v")), noErr);
  int16_t position = 0;
  for (auto [type, scope] : cases) {
    TokenItem item;
    ReadTokenItem(h.code, item, position);
    EXPECT_EQ(item.Type(), type);
    EXPECT_EQ(item.Scope(), scope);
    EXPECT_EQ(item.ElementIndex(), -1);
    // Into a pointer record field by field: the scope moves from byte 38 to byte 1.
    PointerRecord record;
    std::memset(record.bytes, 0xEE, sizeof record.bytes);
    TokenItemToPointerRecord(item, record);
    EXPECT_EQ(record.Scope(), scope);
    EXPECT_EQ(record.ElementIndex(), -1);
    EXPECT_EQ(record.Name()[0], 1);
    EXPECT_EQ(record.Name()[1], 'v');
    TokenItem back = TokenItem::Make(type);
    PointerRecordToTokenItem(record, back);
    EXPECT_EQ(back.Scope(), scope);
    EXPECT_EQ(back.ElementIndex(), -1);
  }
}

TEST(TokenizedCode, LiteralsRoundTripThroughTheStream) {
  CodeHolder h;
  const double reals[] = {0.1, -1e300, 5e-324, 123456.789, -0.0};
  for (double v : reals) ASSERT_EQ(AppendTokenItem(h.code, RealLiteral(v)), noErr);
  ValueCell l;
  l.SetKind(kValueLong);
  l.longint.value = -123456789;
  ValueCell l8;
  l8.SetKind(kValueLong8);
  l8.long8.value = int64_t(0x123456789ABCDEF0);
  ValueCell d;
  d.SetKind(kValueDate);
  d.date.value = {17, 12, 2026};
  TokenItem item = TokenItem::Make(kTokenLiteral);
  for (const ValueCell* c : {&l, &l8, &d}) {
    ASSERT_TRUE(SetTokenLiteral(item, *c));
    ASSERT_EQ(AppendTokenItem(h.code, item), noErr);
  }
  // The real is stored as an 80-bit extended value: 1.0 is 3FFF 8000 0000 0000 0000.
  CodeHolder one;
  ASSERT_EQ(AppendTokenItem(one.code, RealLiteral(1.0)), noErr);
  uint8_t x80[10];
  DoubleToExtended80(1.0, x80);
  EXPECT_EQ(0, std::memcmp(one.Items() + 4, x80, 10));
  // The long integer sits at 4 in the stream.
  EXPECT_EQ(h.Used(), 5 * 14 + 8 + 12 + 10);
  int32_t stored;
  std::memcpy(&stored, h.Items() + 5 * 14 + 4, 4);
  EXPECT_EQ(stored, -123456789);

  int16_t position = 0;
  for (double v : reals) {
    ReadTokenItem(h.code, item, position);
    ValueCell cell;
    ASSERT_TRUE(GetTokenLiteral(item, cell));
    ASSERT_EQ(cell.Kind(), kValueReal);
    EXPECT_EQ(std::memcmp(&cell.real.value, &v, 8), 0) << v;
  }
  ValueCell cell;
  ReadTokenItem(h.code, item, position);
  ASSERT_TRUE(GetTokenLiteral(item, cell));
  EXPECT_EQ(cell.longint.value, -123456789);
  ReadTokenItem(h.code, item, position);
  ASSERT_TRUE(GetTokenLiteral(item, cell));
  EXPECT_EQ(cell.long8.value, int64_t(0x123456789ABCDEF0));
  ReadTokenItem(h.code, item, position);
  ASSERT_TRUE(GetTokenLiteral(item, cell));
  EXPECT_EQ(cell.date.value.year, 2026);
  EXPECT_EQ(cell.date.value.day, 17);
  EXPECT_EQ(position, h.Used());
}

TEST(TokenizedCode, PeekedRealsUseARingOfSixteen) {
  CodeHolder h;
  for (int i = 1; i <= 17; ++i) ASSERT_EQ(AppendTokenItem(h.code, RealLiteral(i + 0.25)), noErr);
  int16_t position = 0;
  std::vector<const TokenItem*> peeked;
  for (int i = 1; i <= 17; ++i) {
    const TokenItem* item = nullptr;
    PeekTokenItem(h.code, item, position);
    peeked.push_back(item);
    ValueCell cell;
    ASSERT_TRUE(GetTokenLiteral(*item, cell));
    EXPECT_EQ(cell.real.value, i + 0.25);
  }
  EXPECT_EQ(position, 17 * 14);
  ValueCell first;
  ASSERT_TRUE(GetTokenLiteral(*peeked[0], first));
  EXPECT_EQ(first.real.value, 17.25);
  EXPECT_EQ(peeked[0], peeked[16]);
  ValueCell second;
  ASSERT_TRUE(GetTokenLiteral(*peeked[1], second));
  EXPECT_EQ(second.real.value, 2.25);
}

TEST(TokenizedCode, PeekPointsIntoTheStreamWithoutCopying) {
  CodeHolder h;
  ASSERT_EQ(AppendTokenItem(h.code, Named(kTokenMethodCall, "Go")), noErr);
  ASSERT_EQ(AppendTokenItem(h.code, TokenItem::Make(kTokenOpenParen)), noErr);
  int16_t position = 0;
  const TokenItem* item = nullptr;
  PeekTokenItem(h.code, item, position);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(item), h.Items());
  EXPECT_EQ(position, 6);
  PeekTokenItem(h.code, item, position);
  EXPECT_EQ(item->Type(), kTokenOpenParen);
  EXPECT_EQ(position, 8);
  PeekTokenItem(h.code, item, position);
  EXPECT_EQ(item, &EndTokenItem());
  EXPECT_EQ(position, 8);

  // Types 10, 40 and above 41 in stored code read as the end after skipping two bytes.
  for (uint8_t type : {uint8_t(10), uint8_t(40), uint8_t(42), uint8_t(200)}) {
    h.SetRaw({type, 0, 4, 0});
    position = 0;
    PeekTokenItem(h.code, item, position);
    EXPECT_EQ(item, &EndTokenItem());
    EXPECT_EQ(position, 2);
    TokenItem read;
    position = 0;
    ReadTokenItem(h.code, read, position);
    EXPECT_EQ(read.Type(), kTokenEnd);
    EXPECT_EQ(position, 2);
  }
}

namespace {
TokenPeekRing gObservedRing;
TokenPeekRing* ObservedRing() { return &gObservedRing; }

TokenItem LiteralOf(const ValueCell& cell) {
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, cell));
  return item;
}
}  // namespace

// Peeking copies nothing but reals into the ring: every other item is read where it is stored,
// and each literal's value (read at the very end of its handle, which the sanitizer checks)
// is the one written.
TEST(TokenizedCode, PeekingCopiesNothingButRealsIntoTheRing) {
  ValueCell l, t, l8, d, r, str;
  l.SetKind(kValueLong);
  l.longint.value = -2000000001;
  t.SetKind(kValueTime);
  t.longint.value = 86399;
  l8.SetKind(kValueLong8);
  l8.long8.value = int64_t(0x7EDCBA9876543210);
  d.SetKind(kValueDate);
  d.date.value = {1, 2, 2027};
  r.SetKind(kValueReal);
  r.real.value = 0.75;
  str = ValueCell();
  str.SetKind(kValueString);
  str.str.chars[0] = 3;
  std::memcpy(str.str.chars + 1, "abc", 3);
  TokenItem op = TokenItem::Make(kTokenOperator);
  op.bytes[2] = 3;
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(1215);
  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(2, 7);
  field.AddLevel(4);
  TokenItem comment = TokenItem::Make(kTokenComment);
  comment.SetLongText("note", 4);
  TokenItem constant = TokenItem::Make(kTokenConstant);
  constant.SetNumbered(3, 9);
  struct Case {
    const char* what;
    TokenItem item;
    const ValueCell* literal;
  } cases[] = {
      {"long", LiteralOf(l), &l},
      {"time", LiteralOf(t), &t},
      {"64-bit", LiteralOf(l8), &l8},
      {"date", LiteralOf(d), &d},
      {"string", LiteralOf(str), &str},
      {"real", LiteralOf(r), &r},
      {"operator", op, nullptr},
      {"command", command, nullptr},
      {"field", field, nullptr},
      {"process variable", Named(kTokenProcessVariable, "v"), nullptr},
      {"local variable", Named(kTokenLocalVariable, "abcdefghijklmnopqrstuvwxyz01234"), nullptr},
      {"method", Named(kTokenMethodCall, "Go"), nullptr},
      {"constant", constant, nullptr},
      {"comment", comment, nullptr},
      {"brace", TokenItem::Make(kTokenOpenBrace), nullptr},
  };
  SetTokenPeekRingProvider(&ObservedRing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each item alone in a handle of its exact size: a value read past the item is caught.
    TokenizedCode code = NewTokenizedCode();
    ASSERT_EQ(AppendTokenItem(code, c.item), noErr);
    SetHandleSize(code, kTokenizedCodeHeaderSize + TokenizedCodeUsed(code));
    const uint8_t* stored = reinterpret_cast<const uint8_t*>(*code) + kTokenizedCodeHeaderSize;
    const int32_t ringBefore = gObservedRing.next;
    int16_t position = 0;
    const TokenItem* peeked = nullptr;
    PeekTokenItem(code, peeked, position);
    EXPECT_EQ(position, TokenizedCodeUsed(code));
    const bool real = c.literal == &r;
    if (real) {
      EXPECT_EQ(peeked, &gObservedRing.cells[(ringBefore + 1) % kTokenPeekRingSize]);
    } else {
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(peeked), stored) << "copied";
      EXPECT_EQ(gObservedRing.next, ringBefore) << "the ring moved";
    }
    EXPECT_EQ(peeked->Type(), c.item.Type());
    if (c.literal != nullptr) {
      ValueCell cell;
      ASSERT_TRUE(GetTokenLiteral(*peeked, cell));
      EXPECT_EQ(cell.Kind(), c.literal->Kind());
      EXPECT_EQ(std::memcmp(cell.raw + 2, c.literal->raw + 2, 14), 0);
    }
    DisposeHandle(code);
  }
  SetTokenPeekRingProvider(nullptr);
}

TEST(TokenizedCode, APeekedLiteralIsReadWithinItsHandle) {
  // The string sits at the end of a short handle: reading its value reads only its bytes (the
  // sanitizer reports any read past the handle).
  CodeHolder h;
  ASSERT_EQ(AppendTokenItem(h.code, StringLiteral("hi")), noErr);
  ASSERT_EQ(GetHandleSize(h.code), 16 + 8 + 4);
  int16_t position = 0;
  const TokenItem* item = nullptr;
  PeekTokenItem(h.code, item, position);
  ASSERT_EQ(reinterpret_cast<const uint8_t*>(item), h.Items());
  ValueCell cell;
  ASSERT_TRUE(GetTokenLiteral(*item, cell));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(cell.str.chars + 1), cell.str.chars[0]), "hi");
}

TEST(TokenizedCode, NumberedConstantReads517AtOffsetTwo) {
  CodeHolder h;
  TokenItem item = TokenItem::Make(kTokenConstant);
  item.SetNumbered(12, 7);
  ASSERT_EQ(AppendTokenItem(h.code, item), noErr);
  EXPECT_EQ(h.Used(), 8);
  TokenItem read;
  int16_t position = 0;
  ReadTokenItem(h.code, read, position);
  EXPECT_EQ(read.Number(), 517);
  EXPECT_TRUE(read.IsNumbered());
  EXPECT_EQ(read.NumberedFirst(), 12);
  EXPECT_EQ(read.NumberedSecond(), 7);
}

TEST(TokenizedCode, FieldReferencesKeepTheirLevels) {
  CodeHolder h;
  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(5, 3);
  for (int16_t i = 1; i <= 3; ++i) field.AddLevel(int16_t(10 * i));
  ASSERT_EQ(AppendTokenItem(h.code, field), noErr);
  TokenItem read;
  int16_t position = 0;
  ReadTokenItem(h.code, read, position);
  EXPECT_EQ(position, 14);
  EXPECT_EQ(read.Field(), 5);
  EXPECT_EQ(read.Table(), 3);
  ASSERT_EQ(read.LevelCount(), 3);
  EXPECT_EQ(read.Level(2), 30);
}

TEST(TokenizedCode, BufferedWriterGrowsInSteps) {
  TokenizedCode code = NewBufferedTokenizedCode();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(GetHandleSize(code), 1024);
  EXPECT_EQ(TokenizedCodeCapacity(code), 1024);
  // 167 six-byte items: 1002 bytes, within 1024 - 20.
  TokenItem item = StringLiteral("x");
  for (int i = 0; i < 167; ++i) ASSERT_EQ(AppendTokenItemBuffered(code, item), noErr);
  EXPECT_EQ(TokenizedCodeUsed(code), 1002);
  EXPECT_EQ(GetHandleSize(code), 1024);
  ASSERT_EQ(AppendTokenItemBuffered(code, item), noErr);
  EXPECT_EQ(TokenizedCodeUsed(code), 1008);
  EXPECT_EQ(GetHandleSize(code), 2048);
  EXPECT_EQ(TokenizedCodeCapacity(code), 2048);

  // A failed growth restores nothing that changed: capacity, used and size stay.
  for (int i = 0; i < 170; ++i) ASSERT_EQ(AppendTokenItemBuffered(code, item), noErr);
  EXPECT_EQ(TokenizedCodeUsed(code), 2028);
  MacMemorySetFailAfter(0);
  EXPECT_NE(AppendTokenItemBuffered(code, item), noErr);
  EXPECT_NE(MemError(), noErr);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(TokenizedCodeUsed(code), 2028);
  EXPECT_EQ(TokenizedCodeCapacity(code), 2048);
  EXPECT_EQ(GetHandleSize(code), 2048);

  FinishBufferedTokenizedCode(code);
  EXPECT_EQ(GetHandleSize(code), 2028 + 20);
  EXPECT_EQ(TokenizedCodeCapacity(code), 0);
  int16_t position = 0;
  int count = 0;
  TokenItem read;
  for (ReadTokenItem(code, read, position); read.Type() != kTokenEnd; ReadTokenItem(code, read, position)) ++count;
  EXPECT_EQ(count, 338);
  DisposeHandle(code);
}

TEST(TokenizedCode, AppendFailuresLeaveTheStreamAsItWas) {
  CodeHolder h;
  ASSERT_EQ(AppendTokenItem(h.code, StringLiteral("abc")), noErr);
  MacMemorySetFailAfter(0);
  EXPECT_NE(AppendTokenItem(h.code, StringLiteral(std::string(200, 'z'))), noErr);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(h.Used(), 8);
  EXPECT_EQ(GetHandleSize(h.code), 16 + 8 + 4);

  // The used length never passes 32767.
  TokenItem big = StringLiteral(std::string(255, 'b'));  // 260 bytes
  while (h.Used() + 260 <= kTokenizedCodeMaxUsed) ASSERT_EQ(AppendTokenItem(h.code, big), noErr);
  int16_t before = h.Used();
  EXPECT_NE(AppendTokenItem(h.code, big), noErr);
  EXPECT_EQ(h.Used(), before);
  EXPECT_NE(AppendTokenItemBuffered(h.code, big), noErr);
  EXPECT_EQ(h.Used(), before);
}

TEST(TokenizedCode, StoredLengthsAreNeverTrusted) {
  CodeHolder h;
  TokenItem item;
  int16_t position = 0;

  // A variable name stored with length 40: the record keeps 31 characters, nothing past its
  // name field is touched, and the position moves by the stored size.
  std::vector<uint8_t> raw = {26, 0, 40};
  for (int i = 0; i < 40; ++i) raw.push_back(uint8_t('a' + i % 26));
  raw.push_back(0);  // padding: 2 + 42 = 44 bytes
  raw.push_back(8);
  raw.push_back(0);
  h.SetRaw(raw);
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(item.Name()[0], 31);
  EXPECT_EQ(item.ElementIndex(), -1);
  EXPECT_EQ(item.Scope(), kScopeLocal);
  EXPECT_EQ(position, 44);
  const TokenItem* peeked = nullptr;
  position = 0;
  PeekTokenItem(h.code, peeked, position);
  EXPECT_EQ(peeked->Name()[0], 31);  // went through the ring, cut
  EXPECT_EQ(position, 44);
  // Written back, the name is cut to 31: 34 bytes.
  CodeHolder copy;
  ASSERT_EQ(AppendTokenItem(copy.code, item), noErr);
  EXPECT_EQ(copy.Used(), 34);
  EXPECT_EQ(copy.Items()[2], 31);

  // An item whose stored size runs past the used length reads as the end, without moving.
  struct Damaged {
    const char* what;
    std::vector<uint8_t> bytes;
    bool oldFormToo = true;
  } damaged[] = {
      {"name past used", {11, 0, 9, 'a', 'b'}},
      {"string literal past used", {2, 0, 0, 0, 200, 'a'}},
      {"real cut short", {2, 0, 1, 0, 0, 0}},
      {"unknown literal kind", {2, 0, 7, 0, 0, 0}},
      {"long text past used", {23, 0, 0, 0, 255, 'x'}},
      {"field levels past used", {3, 0, 1, 0, 1, 0, 100, 0, 1, 0}},
      {"negative level count", {3, 0, 1, 0, 1, 0, 0xFF, 0xFF}, false},
      {"one byte", {4}},
  };
  for (const Damaged& d : damaged) {
    h.SetRaw(d.bytes);
    position = 0;
    ReadTokenItem(h.code, item, position);
    EXPECT_EQ(item.Type(), kTokenEnd) << d.what;
    EXPECT_EQ(position, 0) << d.what;
    PeekTokenItem(h.code, peeked, position);
    EXPECT_EQ(peeked, &EndTokenItem()) << d.what;
    if (!d.oldFormToo) continue;
    ReadOldTokenItem(h.code, item, position);
    EXPECT_EQ(item.Type(), kTokenEnd) << d.what;
    EXPECT_EQ(position, 0) << d.what;
  }

  // A used length larger than the handle: only the bytes present are read.
  h.SetRaw({4, 0, 5, 0});
  int16_t lie = 30000;
  std::memcpy(*h.code + 2, &lie, 2);
  position = 0;
  int reads = 0;
  for (ReadTokenItem(h.code, item, position); item.Type() != kTokenEnd && reads < 10; ReadTokenItem(h.code, item, position))
    ++reads;
  EXPECT_EQ(item.Type(), kTokenEnd);
  EXPECT_LE(position, 8);  // the handle's 4 + 4 bytes, never the 30000 claimed
  EXPECT_NE(AppendTokenItem(h.code, TokenItem::Make(kTokenIf)), noErr);

  // A field reference of 200 levels: 127 are kept in the record, the position passes all.
  raw = {3, 0, 1, 0, 2, 0};
  int16_t count = 200;
  raw.push_back(uint8_t(count & 0xFF));
  raw.push_back(uint8_t(count >> 8));
  for (int i = 0; i < 200; ++i) {
    raw.push_back(uint8_t(i));
    raw.push_back(0);
  }
  h.SetRaw(raw);
  position = 0;
  ReadTokenItem(h.code, item, position);
  EXPECT_EQ(item.LevelCount(), kTokenMaxLevels);
  EXPECT_EQ(item.Level(126), 126);
  EXPECT_EQ(position, 408);
  position = 0;
  PeekTokenItem(h.code, peeked, position);
  EXPECT_EQ(peeked->LevelCount(), kTokenMaxLevels);
  EXPECT_EQ(position, 408);
}

TEST(TokenizedCode, OlderFormHasFixedSizes) {
  CodeHolder h;
  std::vector<uint8_t> raw = {
      11, 0, 2, 'G', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // method name: 18 bytes
      3, 0, 1, 0, 2, 0, 7, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0,        // count 7 read as 5
      9, 0, 3, 'a', 'b', 'c', 0, 0,                                // short variable: 8 bytes
      26, 0, 9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0, 0, // longer variable: 14 bytes
      36, 0,                                                       // constant: the end, 2 bytes
      5, 0,
  };
  h.SetRaw(raw);
  TokenItem item;
  int16_t position = 0;
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenMethodCall);
  EXPECT_EQ(position, 18);
  EXPECT_EQ(item.Name()[0], 2);
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenField);
  EXPECT_EQ(item.LevelCount(), 5);
  EXPECT_EQ(position, 18 + 18);
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenProcessVariable);
  EXPECT_EQ(position, 36 + 8);
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenLocalVariable);
  EXPECT_EQ(item.Name()[0], 9);
  EXPECT_EQ(position, 44 + 14);
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenEnd);
  EXPECT_EQ(position, 58 + 2);
  ReadOldTokenItem(h.code, item, position);
  EXPECT_EQ(item.Type(), kTokenCloseParen);
  EXPECT_EQ(position, 62);

  // Converted by appending each item: the method name now takes 6 bytes.
  CodeHolder converted;
  position = 0;
  for (ReadOldTokenItem(h.code, item, position); item.Type() != kTokenEnd; ReadOldTokenItem(h.code, item, position))
    ASSERT_EQ(AppendTokenItem(converted.code, item), noErr);
  EXPECT_EQ(converted.Used(), 6 + 18 + 6 + 12);

  // An old real literal is converted to a double.
  std::vector<uint8_t> real = {2, 0, 1, 0};
  uint8_t x80[10];
  DoubleToExtended80(2.5, x80);
  real.insert(real.end(), x80, x80 + 10);
  h.SetRaw(real);
  position = 0;
  ReadOldTokenItem(h.code, item, position);
  ValueCell cell;
  ASSERT_TRUE(GetTokenLiteral(item, cell));
  EXPECT_EQ(cell.real.value, 2.5);
  EXPECT_EQ(position, 14);
}

TEST(TokenizedCode, CopyKeepsTheOperandsOfTheType) {
  TokenItem variable = Named(kTokenInterprocessVariable, "shared");
  variable.SetElementIndex(4);
  variable.SetScope(kScopeInterprocess);
  TokenItem copy = TokenItem::Make(0);
  CopyTokenItem(variable, copy);
  EXPECT_EQ(0, std::memcmp(copy.bytes, variable.bytes, 39));
  InstallValueCellServices();
  TokenItem literal = RealLiteral(3.75);
  CopyTokenItem(literal, copy);
  ValueCell cell;
  ASSERT_TRUE(GetTokenLiteral(copy, cell));
  EXPECT_EQ(cell.real.value, 3.75);
}
