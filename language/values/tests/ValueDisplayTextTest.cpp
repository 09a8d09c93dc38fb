#include "language/values/text/ValueDisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "language/values/text/LanguageTerms.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

using namespace values_test;
using mosa::VString;
using oldmosa::PStringBytes;

std::string P(const std::string& s) { return std::string(1, char(s.size())) + s; }
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Terms and lists come from the application's own resource file.
class ValueDisplayTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    LoadLanguageTerms();
  }
  void TearDown() override {
    ClearLanguageTerms();
    oldmosa::SetStructureProvider(nullptr);
    ValuesTest::TearDown();
  }
  // The byte form, and a check that the framework form says the same.
  std::string Show(const ValueCell& cell, int32_t index = -1, int32_t flags = 0, ILanguageValueContext* context = nullptr) {
    uint8_t out[256];
    ValueCellToPString(cell, index, out, sizeof out, flags, context);
    VString text;
    ValueCellToText(cell, index, text, flags, context);
    if ((flags & kDisplayQuoted) == 0)
      EXPECT_EQ(oldmosa::VStringToMacBytes(text, 255), PStringBytes(out)) << "framework and byte forms differ";
    return PStringBytes(out);
  }
  oldmosa::test::ScopedResourceFile fResources;
};

ValueCell Blob(int32_t size) {
  ValueCell c;
  InitValueCell(kValueBlob, 0, c);
  SetBlobSize(c, size, true, 0);
  return c;
}

TEST_F(ValueDisplayTest, SizesSwitchToKilobytesAt10240Bytes) {
  struct Case {
    int64_t count;
    const char* text;
  } cases[] = {{0, "0 bytes"}, {10239, "10 239 bytes"}, {10240, "10 KB"}, {10240 * 1024 + 1023, "10 240 KB"}};
  for (const Case& c : cases) {
    uint8_t out[256];
    SizeText(c.count, out);
    EXPECT_EQ(PStringBytes(out), c.text) << c.count;
  }
  ValueCell small = Blob(10239), large = Blob(10240);
  EXPECT_EQ(Show(small), "10 239 bytes");
  EXPECT_EQ(Show(large), "10 KB");
  ClearValueCell(small);
  ClearValueCell(large);
}

TEST_F(ValueDisplayTest, Percentages) {
  uint8_t out[81];
  EXPECT_EQ(PercentText(1, 3, out), 33);
  EXPECT_EQ(PStringBytes(out), "33");
  EXPECT_EQ(PercentText(5, 0, out), 0);
  EXPECT_EQ(PStringBytes(out), "0");
  EXPECT_EQ(PercentText(int64_t(1) << 40, 1, nullptr), INT32_MAX);
}

TEST_F(ValueDisplayTest, HexDumpBreaksAfterEverySixteenthByte) {
  std::vector<uint8_t> bytes(17);
  for (int i = 0; i < 17; ++i) bytes[size_t(i)] = uint8_t(i * 16 + 10);
  VString dump;
  dump.FromUTF8("old");
  HexDumpText(bytes.data(), 17, dump);
  EXPECT_EQ(dump.ToUTF8(),
            "0A 1A 2A 3A 4A 5A 6A 7A 8A 9A AA BA CA DA EA FA\n0A");
  HexDumpText(bytes.data(), 16, dump);
  EXPECT_EQ(dump.ToUTF8().back(), 'A');
  EXPECT_EQ(dump.GetLength(), 16 * 3 - 1);
  HexDumpText(bytes.data(), 0, dump);
  EXPECT_EQ(dump.GetLength(), 0);
}

TEST_F(ValueDisplayTest, LongTextsReadHexadecimalAfterEitherPrefix) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"0x1F", 31}, {"0X1f", 31}, {"31", 31}, {"-12", -12}, {"0x", 0}, {"0", 0}, {"0xFFFFFFFF", -1}};
  for (const Case& c : cases) EXPECT_EQ(ParseLongText(U(P(c.text))), c.value) << c.text;
}

TEST_F(ValueDisplayTest, ScalarsByKind) {
  const std::string ip = PStringBytes(LanguageTerm(39));
  ASSERT_EQ(ip, "\xD7");
  ValueCell undefined;
  EXPECT_EQ(Show(undefined), "Undefined");
  EXPECT_EQ(Show(Bool(true)), "True");
  EXPECT_EQ(Show(Bool(false)), "False");
  EXPECT_EQ(Show(Long(31)), "31");
  EXPECT_EQ(Show(Long(31), -1, kDisplayHex), "0x001F");
  EXPECT_EQ(Show(Long(-1), -1, kDisplayHex), "0xFFFFFFFF");
  EXPECT_EQ(Show(Long8(-9000000000LL)), "-9000000000");
  EXPECT_EQ(Show(Long(31), -1, kDisplayKindName), "Long Integer: 31");
  EXPECT_EQ(Show(Real(2.5)), "2.5");
  ValueCell integer;
  InitValueCell(kValueInteger, 0, integer);
  integer.integer.value = 7;
  EXPECT_EQ(Show(integer), "");  // integers show only as array elements
  ValueCell text = Text("ab\"c");
  EXPECT_EQ(Show(text), "ab\"c");
  EXPECT_EQ(Show(text, -1, kDisplayQuoted), "\"ab\"c\"");
  VString quoted;
  ValueCellToText(text, -1, quoted, kDisplayQuoted | kDisplayKindName, nullptr);
  EXPECT_EQ(quoted.ToUTF8(), "Text: \"ab\"c\"");
  ClearValueCell(text);
  ValueCell s;
  InitValueCell(kValueString, 0, s);
  std::memcpy(s.str.chars, "\x02hi", 3);
  EXPECT_EQ(Show(s, -1, kDisplayKindName), "Alphanumeric(255): hi");
  ValueCell unknown;
  unknown.SetKind(40);
  EXPECT_EQ(Show(unknown), "");
}

TEST_F(ValueDisplayTest, KindNames) {
  struct Case {
    uint8_t kind;
    int32_t length;
    const char* name;
  } cases[] = {{0, 80, "Alphanumeric(80)"}, {24, 9, "Alphanumeric(9)"}, {2, 0, "Text"}, {33, 0, "Text"},
               {3, 0, "Picture"}, {4, 0, "Date"}, {6, 0, "Boolean"}, {9, 0, "Long Integer"},
               {25, 0, "Integer 64 bits"}, {30, 0, "BLOB"}, {21, 0, "String array(0)"},
               {31, 0, "Picture array"}, {23, 0, "Pointer"}, {5, 0, ""}, {12, 0, ""}};
  for (const Case& c : cases) {
    VString name;
    ValueKindName(c.kind, c.length, name);
    EXPECT_EQ(name.ToUTF8(), c.name) << int(c.kind);
  }
}

TEST_F(ValueDisplayTest, BlobBytesByOffset) {
  ValueCell blob = Blob(3);
  (*blob.blob.handle)[1] = char(0xAB);
  EXPECT_EQ(Show(blob, 1), "171");
  EXPECT_EQ(Show(blob, 1, kDisplayHex), "0x00AB");
  EXPECT_EQ(Show(blob, 3), "");
  EXPECT_EQ(Show(blob, -1), "3 bytes");
  ClearValueCell(blob);
}

TEST_F(ValueDisplayTest, ArraysShowCountsCurrentElementAndElements) {
  ValueCell longs;
  ASSERT_EQ(NewLongArrayValue(longs, 0), kValueOK);
  for (int32_t v : {10, 31, -4}) ASSERT_EQ(AppendInt32ToArrayValue(longs, v), kValueOK);
  SetArrayCurrentElement(longs, 2);
  EXPECT_EQ(Show(longs), "3 elements");
  EXPECT_EQ(Show(longs, -1, kDisplayCurrentPrefix), "2 (3 elements)");
  EXPECT_EQ(Show(longs, -2), "2");
  EXPECT_EQ(Show(longs, 2), "31");
  EXPECT_EQ(Show(longs, 2, kDisplayHex), "0x001F");
  EXPECT_EQ(Show(longs, 4), "");
  EXPECT_EQ(Show(longs, -1, kDisplayKindName), "Long Integer array: 3 elements");
  ClearValueCell(longs);

  ValueCell texts;
  ASSERT_EQ(NewTextArrayValue(texts, 0), kValueOK);
  ASSERT_EQ(AppendTextToArrayValue(texts, U(P("one"))), kValueOK);
  EXPECT_EQ(Show(texts, 1, kDisplayQuoted), "\"one\"");
  ClearValueCell(texts);

  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueLongArray, 0), kValueOK);
  EXPECT_EQ(Show(grid), "0 x 0 elements");
  EXPECT_EQ(Show(grid, 3), "");
  ClearValueCell(grid);
}

class NameContext : public ILanguageValueContext {
 public:
  bool ResolveVariableName(const PointerRecord&, uint8_t* name) override {
    std::memcpy(name, "\x04vTop", 5);
    return true;
  }
};

class OneTable : public oldmosa::IStructureProvider {
 public:
  OneTable() {
    table.SetName(VString().FromUTF8("Invoices"));
    table.AppendField(VString().FromUTF8("Number"));
    table.AppendField(VString().FromUTF8("Lines"), &lines);
    lines.SetName(VString().FromUTF8("Lines"));
    lines.AppendField(VString().FromUTF8("Amount"));
  }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return reinterpret_cast<oldmosa::VZkDatabase*>(this); }
  oldmosa::VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override { return n == 2 ? &table : nullptr; }
  oldmosa::VDBZkTableProxy table, lines;
};

TEST_F(ValueDisplayTest, PointerTexts) {
  auto text = [](const PointerRecord* r, ILanguageValueContext* context = nullptr) {
    uint8_t out[256];
    PointerText(r, out, sizeof out, context);
    return PStringBytes(out);
  };
  EXPECT_EQ(text(nullptr), "Nil");
  PointerRecord record{};
  ClearPointerRecord(record);
  EXPECT_EQ(text(&record), "Nil");

  record.SetPointerKind(1);
  record.SetScope(1);
  record.SetName(U(P("vList")));
  record.SetElementIndex(3);
  EXPECT_EQ(text(&record), "->vList{3}");
  record.SetElementIndex(-1);
  record.SetScope(0);
  EXPECT_EQ(text(&record), "->$vList");
  record.SetScope(2);
  EXPECT_EQ(text(&record), "->\xD7vList");
  // A coded name: resolved by the context, else "unknown".
  record.SetScope(1);
  record.SetName(U(P(std::string("\x02\x00\x01\x00\x03", 5))));
  EXPECT_EQ(text(&record), "->unknown");
  NameContext context;
  EXPECT_EQ(text(&record, &context), "->vTop");

  OneTable structure;
  oldmosa::SetStructureProvider(&structure);
  PointerRecord field{};
  ClearPointerRecord(field);
  field.SetTable(2);
  EXPECT_EQ(text(&field), "->[Invoices]");
  field.SetField(2);
  field.SetPathLength(1);
  field.SetPathStep(0, 1);
  EXPECT_EQ(text(&field), "->[Invoices]Lines'Amount");
  // Shown in a cell, and cut to the buffer.
  ValueCell cell;
  cell.SetKind(kValuePointer);
  cell.pointer.handle = NewPointerRecordHandle(field);
  EXPECT_EQ(Show(cell), "->[Invoices]Lines'Amount");
  uint8_t small[6];
  ValueCellToPString(cell, -1, small, sizeof small, 0, nullptr);
  EXPECT_EQ(PStringBytes(small), "->[In");
  ClearValueCell(cell);
}

TEST_F(ValueDisplayTest, EditedTextsAreStoredByKind) {
  ValueCell l = Long(0);
  TextToValueCell(U(P("0x1F")), l, -1);
  EXPECT_EQ(l.longint.value, 31);
  TextToValueCell(U(P("0X1f")), l, -1);
  EXPECT_EQ(l.longint.value, 31);
  TextToValueCell(U(P("-5")), l, -1);
  EXPECT_EQ(l.longint.value, -5);

  ValueCell b = Bool(false);
  TextToValueCell(U(P("tRuE")), b, -1);
  EXPECT_EQ(b.boolean.value, 1);
  TextToValueCell(U(P("yes")), b, -1);
  EXPECT_EQ(b.boolean.value, 0);

  ValueCell t = Text("old");
  TextToValueCell(U(P("new text")), t, -1);
  ASSERT_EQ(t.Kind(), kValueText);
  EXPECT_EQ(Show(t), "new text");
  ClearValueCell(t);

  ValueCell blob = Blob(2);
  TextToValueCell(U(P("255")), blob, 1);
  TextToValueCell(U(P("256")), blob, 0);  // not a byte: unchanged
  TextToValueCell(U(P("7")), blob, 2);    // beyond the BLOB: nothing
  EXPECT_EQ(uint8_t((*blob.blob.handle)[0]), 0);
  EXPECT_EQ(uint8_t((*blob.blob.handle)[1]), 255);
  EXPECT_EQ(GetHandleSize(blob.blob.handle), 2);
  ClearValueCell(blob);

  ValueCell longs;
  ASSERT_EQ(NewLongArrayValue(longs, 2), kValueOK);
  TextToValueCell(U(P("0x10")), longs, 2);
  TextToValueCell(U(P("9")), longs, 3);  // out of range
  TextToValueCell(U(P("1")), longs, -2);
  EXPECT_EQ(GetNumericArrayElementAsLong(longs, 2), 16);
  EXPECT_EQ(GetArrayValueCount(longs), 2);
  EXPECT_EQ(GetArrayCurrentElement(longs), 1);
  ClearValueCell(longs);

  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueLongArray, 0), kValueOK);
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), kValueOK);
  ValueCell row = GetArrayRowCell(grid, 2);
  ASSERT_EQ(InsertArrayElements(row, 1, 3), kValueOK);
  SetArrayRowCell(grid, 2, row);
  TextToValueCell(U(P("0x20")), grid, 2, 3);
  TextToValueCell(U(P("5")), grid, 3, 1);  // no such row
  TextToValueCell(U(P("5")), grid, 2, 4);  // no such column
  EXPECT_EQ(GetNumericArrayElementAsLong(GetArrayRowCell(grid, 2), 3), 32);
  EXPECT_EQ(GetArrayRowCell(grid, 2).array.count, 3);
  EXPECT_EQ(Show(grid, 2), "3 elements");
  EXPECT_EQ(Show(grid), "2 x 0 elements");  // row 0 has no columns
  ClearValueCell(grid);

  ValueCell strings;
  ASSERT_EQ(NewStringArrayValue(strings, 3, 1), kValueOK);
  TextToValueCell(U(P("abcdef")), strings, 1);
  EXPECT_EQ(Show(strings, 1), "abc");
  ClearValueCell(strings);
}

class RecordingOutput : public IWatchOutput {
 public:
  void SendText(const VString& text, int16_t style) override {
    texts.push_back(text.ToUTF8());
    styles.push_back(style);
  }
  void SendPicture(const mosa::VPicture&) override { ++pictures; }
  std::vector<std::string> texts;
  std::vector<int16_t> styles;
  int pictures = 0;
};

TEST_F(ValueDisplayTest, WatchOutputSendsTextsPicturesAndDumps) {
  RecordingOutput out;
  ValueCell nil;
  nil.SetKind(kValuePointer);
  nil.pointer.handle = nullptr;
  ValueCellToWatchOutput(nil, -1, 0, out, nullptr);
  ValueCell text = Text("x");
  ValueCellToWatchOutput(text, -1, kDisplayQuoted, out, nullptr);
  ValueCell blob = Blob(2);
  ValueCellToWatchOutput(blob, -1, 0, out, nullptr);
  ValueCell picture;
  InitValueCell(kValuePicture, 0, picture);
  ValueCellToWatchOutput(picture, -1, 0, out, nullptr);
  EXPECT_EQ(out.texts, (std::vector<std::string>{"Nil", "\"x\"", "00 00"}));
  EXPECT_EQ(out.styles, (std::vector<int16_t>{3, 3, 3}));
  EXPECT_EQ(out.pictures, 1);
  ClearValueCell(text);
  ClearValueCell(blob);
  ClearValueCell(picture);
}

TEST_F(ValueDisplayTest, IndexableLengths) {
  int32_t length = -9;
  ValueCell s;
  InitValueCell(kValueString, 0, s);
  EXPECT_EQ(GetIndexableLength(s, &length), kValueString);
  EXPECT_EQ(length, 255);
  ValueCell strings;
  ASSERT_EQ(NewStringArrayValue(strings, 20, 1), kValueOK);
  EXPECT_EQ(GetIndexableLength(strings, &length), kValueStringArray);
  EXPECT_EQ(length, 21);
  ClearValueCell(strings);
  EXPECT_EQ(GetIndexableLength(Long(1), &length), kValueLong);
  EXPECT_EQ(length, 0);
}

}  // namespace
