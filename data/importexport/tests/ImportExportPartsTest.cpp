// Settings and their bag, the older binary settings, converters and the inline buffer, columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "data/importexport/IE_Field.h"
#include "data/importexport/IE_Settings.h"
#include "data/importexport/VFilteredConverters.h"
#include "data/importexport/VMemoryInlineBuffer.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

mosa::VString Str(const mosa::VValueBag& bag, const char* key) {
  mosa::VString s;
  bag.GetString(key, s);
  return s;
}

TEST(ImportExportSettings, DefaultExportSettingsWriteOnlyWhatDiffers) {
  IE_Settings settings(1, false);
  mosa::VValueBag bag;
  settings.WriteToBag(bag);
  EXPECT_EQ(Str(bag, "format").ToUTF8(), "text");
  EXPECT_EQ(Str(bag, "platform").ToUTF8(), "automatic");
  EXPECT_FALSE(bag.AttributeExists("all_records"));
  const mosa::VValueBag* text = bag.GetUniqueElement("text_settings");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Str(*text, "delimiter_record").ToUTF8(), "13");
  EXPECT_EQ(Str(*text, "delimiter_field").ToUTF8(), "9");
  EXPECT_FALSE(text->AttributeExists("with_bom"));
  EXPECT_FALSE(text->AttributeExists("first_imported_line"));
  EXPECT_FALSE(text->AttributeExists("delimiter_file"));

  // The document reads back into the same settings.
  std::unique_ptr<mosa::VValueBag, void (*)(mosa::VValueBag*)> back(
      IE_Settings::ReadDocument(IE_Settings::WriteDocument(bag)), [](mosa::VValueBag* b) { if (b) b->Release(); });
  ASSERT_NE(back, nullptr);
  IE_Settings read(0, false);
  ASSERT_TRUE(read.ReadFromBag(*back));
  EXPECT_EQ(read.fTableNo, 1);
  EXPECT_EQ(read.fRecordDelimiter[0], 13);
  EXPECT_EQ(read.fFieldDelimiter[0], 9);
}

TEST(ImportExportSettings, ReadingEnumerationsDelimitersAndEncoding) {
  struct Case {
    const char* platform;
    const char* record;
    const char* format;
    const char* encoding;  // null: absent
    int16_t platformValue;
    std::vector<uint8_t> delimiter;
    const char* encodingRead;
  } cases[] = {
      {"windows", "13", "text", nullptr, 2, {13, 0, 0, 0}, "UTF-8"},
      {"nonsense", " 13  10 ", "DBF", nullptr, 0, {13, 0, 10, 0}, "IBM437"},
      {"unix", "13 10", "DIFF", "", 3, {13, 10, 0, 0}, "IBM437"},
      {"mac", "300 10 1 2 3", "XML", "ISO-8859-1", 1, {0, 10, 1, 2}, "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    mosa::VValueBag bag;
    bag.SetString("platform", mosa::VString(c.platform));
    bag.SetString("format", mosa::VString(c.format));
    if (c.encoding != nullptr) bag.SetString("encoding", mosa::VString(c.encoding));
    auto* text = new mosa::VValueBag();
    text->SetString("delimiter_record", mosa::VString(c.record));
    bag.AddElement("text_settings", text);
    text->Release();
    IE_Settings s(0, true);
    ASSERT_TRUE(s.ReadFromBag(bag));
    EXPECT_EQ(s.fPlatform, c.platformValue) << c.platform;
    EXPECT_EQ(std::vector<uint8_t>(s.fRecordDelimiter, s.fRecordDelimiter + 4), c.delimiter) << c.record;
    EXPECT_EQ(s.fEncoding.ToUTF8(), c.encodingRead) << c.format;
  }
  // 2 is written with its first name.
  IE_Settings s(0, true);
  s.fPlatform = 2;
  mosa::VValueBag out;
  s.WriteToBag(out);
  EXPECT_EQ(Str(out, "platform").ToUTF8(), "win");
}

// An older binary settings stream, little-endian, version given, text format.
std::vector<uint8_t> LegacyStream(uint16_t version, bool big = false) {
  std::vector<uint8_t> b;
  auto u8 = [&](uint8_t v) { b.push_back(v); };
  auto u16 = [&](uint16_t v) {
    u8(uint8_t(big ? v >> 8 : v));
    u8(uint8_t(big ? v : v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(uint16_t(big ? v >> 16 : v));
    u16(uint16_t(big ? v : v >> 16));
  };
  auto str = [&](const char* s) {
    u32(uint32_t(std::strlen(s)));
    u32(0);
    for (const char* p = s; *p; ++p) u8(uint8_t(*p));
    u8(0);
  };
  for (char c : {'Z', 'k', 'I', 'E'}) u8(uint8_t(c));
  u16(version);
  u8(big ? 1 : 0);  // byte order
  u16(3);          // table
  u8(0);           // format text
  u16(0);          // unused
  u16(0);          // form index
  u8(2);           // display
  for (int i = 0; i < 3; ++i) u32(0);  // paddings
  for (uint8_t d : {9, 0, 0, 0}) u8(d);   // field delimiter
  for (uint8_t d : {13, 10, 0, 0}) u8(d);  // record delimiter
  u32(0);
  u8(0);
  u8(2);           // platform
  u8(0);
  u16(0);
  u8(0);
  u8(1);           // all records
  u8(0);
  u8(0);           // create table
  u8(1);           // title on
  u8(1);           // column titles
  u8(0);
  u32(1);
  str("Title");
  u8(0);
  u16(1);          // replace
  str("New");
  str("/tmp/x.txt");
  u8(1);           // rebuild
  u8(0);           // nothing more
  return b;
}

TEST(ImportExportSettings, LegacySettingsAreReadWithinTheirBytes) {
  std::vector<uint8_t> stream = LegacyStream(2);
  mosa::VValueBag bag;
  int16_t kind = -1;
  ASSERT_TRUE(IE_Settings::ReadLegacySettings(nullptr, stream.data(), stream.size(), bag, &kind));
  IE_Settings s(0, true);
  ASSERT_TRUE(s.ReadFromBag(bag));
  EXPECT_EQ(s.fTableNo, 3);
  EXPECT_EQ(s.fPlatform, 2);
  EXPECT_TRUE(s.fAllRecords);
  EXPECT_EQ(s.fImportMode, kImportReplace);
  EXPECT_EQ(s.fTitle.ToUTF8(), "Title");
  EXPECT_EQ(s.fFilePath.ToUTF8(), "/tmp/x.txt");
  EXPECT_EQ(s.fRecordDelimiter[1], 10);
  // The same settings with big-endian integers.
  std::vector<uint8_t> big = LegacyStream(3, true);
  mosa::VValueBag bigBag;
  ASSERT_TRUE(IE_Settings::ReadLegacySettings(nullptr, big.data(), big.size(), bigBag, &kind));
  IE_Settings fromBig(0, true);
  ASSERT_TRUE(fromBig.ReadFromBag(bigBag));
  EXPECT_EQ(fromBig.fTableNo, 3);
  EXPECT_EQ(fromBig.fImportMode, kImportReplace);
  EXPECT_EQ(fromBig.fFilePath.ToUTF8(), "/tmp/x.txt");

  std::vector<uint8_t> v4 = LegacyStream(4);
  mosa::VValueBag none;
  EXPECT_FALSE(IE_Settings::ReadLegacySettings(nullptr, v4.data(), v4.size(), none, &kind));
  EXPECT_EQ(kind, 14);
  // Every truncation fails; the copy has no byte past the cut.
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    std::vector<uint8_t> part(stream.begin(), stream.begin() + long(cut));
    mosa::VValueBag b;
    EXPECT_FALSE(IE_Settings::ReadLegacySettings(nullptr, part.data(), part.size(), b, &kind)) << cut;
  }
  // A string count far beyond the bytes.
  std::vector<uint8_t> huge = stream;
  const char kTitle[] = "Title";
  size_t title = size_t(std::search(stream.begin(), stream.end(), kTitle, kTitle + 5) - stream.begin()) - 8;
  huge[title] = 0xFF;
  huge[title + 1] = 0xFF;
  huge[title + 2] = 0xFF;
  mosa::VValueBag b;
  EXPECT_FALSE(IE_Settings::ReadLegacySettings(nullptr, huge.data(), huge.size(), b, &kind));
}

TEST(ImportExportConverters, MapsAndLineSeparators) {
  CharacterMap map = IdentityCharacterMap();
  map[0x8E] = 'e';  // é in the Mac code page
  VFilteredFromUnicodeConverter mac(false, map);
  const UniChar e[] = {u'\u00E9', u't', u'\u00E9'};
  uint8_t out[16];
  int32_t used = 0, produced = 0;
  ASSERT_TRUE(mac.Convert(e, 3, &used, out, 16, &produced));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(produced)), "ete");

  VFilteredFromUnicodeConverter win(true, IdentityCharacterMap());
  const UniChar para[] = {u'a', u'\u2029', u'b'};
  ASSERT_TRUE(win.Convert(para, 3, &used, out, 16, &produced));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(produced)), "a\r\nb");
  // A full output answers false with what fitted.
  EXPECT_FALSE(win.Convert(para, 3, &used, out, 2, &produced));
  EXPECT_EQ(used, 1);
  EXPECT_EQ(produced, 1);

  CharacterMap upper = IdentityCharacterMap();
  upper['a'] = 'A';
  VFilteredToUnicodeConverter reader(false, upper);
  mosa::VString text;
  int32_t bytesUsed = 0;
  ASSERT_TRUE(reader.ConvertString("ab\x8E", 3, &bytesUsed, text));
  EXPECT_EQ(text.ToUTF8(), "Ab\xC3\xA9");
}

TEST(ImportExportConverters, InlineBufferMovesToTheHeapIntact) {
  VMemoryInlineBuffer buffer;
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(buffer.AppendByte(uint8_t(i * 7)));
  EXPECT_FALSE(buffer.IsInline());
  ASSERT_EQ(buffer.GetDataSize(), 600u);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(buffer.GetDataPtr()[i], uint8_t(i * 7)) << i;
  buffer.Truncate(10);
  EXPECT_EQ(buffer.GetDataSize(), 10u);
  VMemoryInlineBuffer words;
  ASSERT_TRUE(words.AppendWord(0x0102));
  ASSERT_TRUE(words.AppendLong(0x03040506));
  EXPECT_TRUE(words.IsInline());
  EXPECT_EQ(words.GetDataSize(), 6u);
  ASSERT_TRUE(words.Reserve(513));
  EXPECT_EQ(words.GetDataSize(), 513u);
}

TEST(ImportExportColumns, TextsReadAndWrittenByKind) {
  IE_StreamField real(kValueReal, mosa::VString("r"), nullptr);
  real.SetFieldReference(IE_Item(nullptr, 0, mosa::VString("r")), false);
  real.SetValueFromText(mosa::VString("3,5"), 0, false);
  EXPECT_DOUBLE_EQ(real.GetRealElement(0), 3.5);

  IE_StreamField yes(kValueBoolean, mosa::VString("b"), nullptr);
  yes.SetFieldReference(IE_Item(nullptr, 0, mosa::VString("b")), false);
  yes.SetFormat(mosa::VString("Oui;Non"));
  yes.SetValueFromText(mosa::VString("Oui"), 0, false);
  yes.SetValueFromText(mosa::VString("oui"), 1, false);
  yes.SetValueFromText(mosa::VString("Non"), 2, false);
  EXPECT_TRUE(yes.GetBooleanElement(0));
  EXPECT_FALSE(yes.GetBooleanElement(1));
  EXPECT_FALSE(yes.GetBooleanElement(2));
  mosa::VString text;
  yes.GetValueText(text, 0, false, false);
  EXPECT_EQ(text.ToUTF8(), "Oui");
  yes.GetValueText(text, 2, false, false);
  EXPECT_EQ(text.ToUTF8(), "Non");
  // A row beyond the block formats as empty text.
  yes.GetValueText(text, 500, false, false);
  EXPECT_TRUE(text.IsEmpty());

  // Numbers, dates and times in display formats; padding to the width.
  IE_StreamField number(kValueReal, mosa::VString("n"), nullptr);
  number.SetFieldReference(IE_Item(nullptr, 0, mosa::VString("n")), false);
  number.SetValueFromText(mosa::VString("1234.5"), 0, false);
  number.SetFormat(mosa::VString("###0.00"));
  number.GetValueText(text, 0, false, false);
  EXPECT_EQ(text.ToUTF8(), "1234.50");
  EXPECT_EQ(number.GetFormatDecimals(), 2);
  number.SetWidth(10);
  number.GetPaddedValueText(text, 0, false);
  EXPECT_EQ(text.ToUTF8(), "   1234.50");  // numbers on the left, spaces without settings
  number.SetWidth(4);
  number.GetPaddedValueText(text, 0, false);
  EXPECT_EQ(text.ToUTF8(), "1234");

  // Dates and booleans are stored as such, or as text in a text column.
  IE_StreamField date(kValueDate, mosa::VString("d"), nullptr);
  date.SetDateElement(1, DateValue{5, 3, 2024});
  DateValue d = date.GetDateElement(1);
  EXPECT_EQ(d.day * 10000 + d.month * 100 + d.year % 100, 50324);
  EXPECT_EQ(date.GetDateElement(0).year, 0);
  IE_StreamField words(kValueText, mosa::VString("w"), nullptr);
  words.SetBooleanElement(0, true);
  words.GetValueText(text, 0, true, false);
  EXPECT_EQ(text.ToUTF8(), BooleanWord(true).ToUTF8());
  EXPECT_EQ(words.GetDateElement(0).day, 0);

  IE_StreamField plain(kValueBoolean, mosa::VString("p"), nullptr);
  for (const char* word : {"TRUE", "vrai", "1", "true"}) EXPECT_TRUE(plain.ParseBoolean(mosa::VString(word))) << word;
  for (const char* word : {"0", "yes", ""}) EXPECT_FALSE(plain.ParseBoolean(mosa::VString(word))) << word;
  IE_StreamField noSemicolon(kValueBoolean, mosa::VString("n"), nullptr);
  noSemicolon.SetFormat(mosa::VString("Oui"));
  EXPECT_FALSE(noSemicolon.ParseBoolean(mosa::VString("Oui")));
}

}  // namespace
