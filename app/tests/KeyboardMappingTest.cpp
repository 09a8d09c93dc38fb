// "KeyboardMapping.xml" read into the mapping handle: defaults without a file, entries and
// their conversions, the end of the list, long names, the forced dialect, the settings store.
#include <gtest/gtest.h>

#include <cstring>

#include "app/keyboard/KeyboardMapping.h"
#include "app/tests/AppTestSupport.h"
#include "platform/mac/memory/MacMemory.h"

namespace zkapp::test {
namespace {

KeyboardMappingHeader Header(Handle mapping) {
  KeyboardMappingHeader header;
  std::memcpy(&header, *mapping, sizeof header);
  return header;
}

std::u16string Field(const uint8_t* record, size_t offset) {
  std::u16string text;
  for (size_t i = 0; i < 255; ++i) {
    char16_t c;
    std::memcpy(&c, record + offset + 2 * i, 2);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

template <class T>
T Read(const uint8_t* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

class KeyboardMappingTest : public PackageTest {
protected:
  std::string Write(const std::string& xml) {
    const fs::path path = fRoot / "KeyboardMapping.xml";
    WriteFile(path, xml);
    return path.string();
  }
};

TEST_F(KeyboardMappingTest, WithoutTheFileTheDefaultsHold) {
  for (const std::string& path : {std::string(), (fRoot / "missing.xml").string(), Write("<KeyboardMapping>")}) {
    Handle mapping = LoadKeyboardMappings(path);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetHandleSize(mapping), 64);
    const KeyboardMappingHeader h = Header(mapping);
    EXPECT_EQ(h.version, -1);
    EXPECT_EQ(h.switching, 1);
    EXPECT_EQ(h.synchronisation, -1);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.recordSize, 0);
    EXPECT_EQ(h.records, nullptr);
    DisposeKeyboardMappings(mapping);
  }
  DisposeKeyboardMappings(nullptr);
  EXPECT_EQ(ReadKeyboardDialect((fRoot / "missing.xml").string()), -2);
}

TEST_F(KeyboardMappingTest, EntriesAndHeader) {
  const std::string longName(300, 'k');
  const std::string path = Write(
      "<KeyboardMapping xmlns=\"urn:zk\"><Version>3</Version><KeyBoardSync>2</KeyBoardSync>"
      "<Enable_Keyboard_Switching></Enable_Keyboard_Switching><Mapping>"
      "<Keyboard><DialectCode>12abc</DialectCode><DialectName>French</DialectName><MappingMode>By ID</MappingMode>"
      "<KeyboardID> -7</KeyboardID><KeyboardName>Fr</KeyboardName><InputSourceID>com.x</InputSourceID></Keyboard>"
      "<Keyboard><KeyboardName>" + longName + "</KeyboardName></Keyboard>"
      "<Keyboard><MappingMode>By Name</MappingMode></Keyboard>"
      "<Keyboard><MappingMode>by name</MappingMode></Keyboard>"
      "<Keyboard><Other>1</Other></Keyboard>"
      "<Keyboard><KeyboardName>after the end</KeyboardName></Keyboard>"
      "</Mapping></KeyboardMapping>");
  Handle mapping = LoadKeyboardMappings(path);
  ASSERT_NE(mapping, nullptr);
  const KeyboardMappingHeader h = Header(mapping);
  EXPECT_EQ(h.version, 3);
  EXPECT_EQ(h.switching, 0);  // present and empty reads as 0
  EXPECT_EQ(h.synchronisation, 2);
  ASSERT_EQ(h.count, 4);  // the entry without any of the six elements ends the list
  EXPECT_EQ(h.recordSize, 1540);
  ASSERT_NE(h.records, nullptr);
  ASSERT_EQ(GetHandleSize(h.records), 4 * 1540);
  const uint8_t* r = reinterpret_cast<const uint8_t*>(*h.records);
  EXPECT_EQ(Field(r, 0), u"Fr");
  EXPECT_EQ(Read<int32_t>(r, 510), -7);
  EXPECT_EQ(Read<int32_t>(r, 514), 12);
  EXPECT_EQ(Field(r, 518), u"French");
  EXPECT_EQ(Read<int16_t>(r, 1028), 2);
  EXPECT_EQ(Field(r, 1030), u"com.x");
  // Only a name: 254 characters kept and a zero, every other field empty.
  const uint8_t* second = r + 1540;
  EXPECT_EQ(Field(second, 0), std::u16string(254, u'k'));
  EXPECT_EQ(Read<char16_t>(second, 508), 0);
  EXPECT_EQ(Read<int32_t>(second, 510), 0);
  EXPECT_EQ(Read<int32_t>(second, 514), 0);
  EXPECT_EQ(Field(second, 518), u"");
  EXPECT_EQ(Read<int16_t>(second, 1028), 0);
  EXPECT_EQ(Field(second, 1030), u"");
  EXPECT_EQ(Read<int16_t>(r + 2 * 1540, 1028), 1);  // "By Name"
  EXPECT_EQ(Read<int16_t>(r + 3 * 1540, 1028), 0);  // another text
  DisposeKeyboardMappings(mapping);
}

TEST_F(KeyboardMappingTest, PropertiesAndNumbers) {
  VXmlKeyboardMapping entry;
  std::u16string text;
  EXPECT_FALSE(entry.GetPropertyName(0, text));
  EXPECT_FALSE(entry.SetPropertyValue(7, u"x"));
  ASSERT_TRUE(entry.GetPropertyName(5, text));
  EXPECT_EQ(text, u"KeyboardName");
  struct Case {
    const char16_t* mode;
    int16_t value;
    const char16_t* back;
  } modes[] = {{u"By ID", 2, u"By ID"}, {u"By Name", 1, u"By Name"}, {u"None", 0, u"None"}, {u"BY ID", 0, u"None"}};
  for (const Case& c : modes) {
    ASSERT_TRUE(entry.SetPropertyValue(3, c.mode));
    EXPECT_EQ(entry.fMappingMode, c.value);
    ASSERT_TRUE(entry.GetPropertyValue(3, text));
    EXPECT_EQ(text, c.back);
  }
  struct Number {
    const char16_t* text;
    int32_t value;
  } numbers[] = {{u"12abc", 12}, {u"  -40", -40}, {u"+7", 7}, {u"", 0}, {u"abc", 0},
                 {u"12345678901234567", 2147483647}, {u"00000000000000099", 0}};
  for (const Number& n : numbers) EXPECT_EQ(ReadMappingNumber(n.text), n.value);
}

TEST_F(KeyboardMappingTest, ForcedDialectIsTheFirstMatchingChildWithText) {
  struct Case {
    std::string xml;
    int32_t dialect;
  } cases[] = {
      {"<KeyboardMapping><forcedialect>1036</forcedialect></KeyboardMapping>", 1036},
      {"<KeyboardMapping><ForceDialect><x/></ForceDialect><FORCEDIALECT>3084</FORCEDIALECT></KeyboardMapping>", 3084},
      {"<KeyboardMapping><Version>1</Version></KeyboardMapping>", -2},
      {"not xml", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadKeyboardDialect(Write(c.xml)), c.dialect) << c.xml;
}

TEST_F(KeyboardMappingTest, TheShippedFileFeedsTheKeyboardManager) {
  // The package's file, found through the process's resources folder.
  mosa::VProcess process;
  Handle mapping = LoadKeyboardMappings();
  ASSERT_NE(mapping, nullptr);
  const KeyboardMappingHeader h = Header(mapping);
  EXPECT_GT(h.version, 0);
  EXPECT_GE(h.count, 1);
  DisposeKeyboardMappings(mapping);
  VKeyboardMappingStore store;
  oldmosa::KeyboardSettingsRecord record;
  ASSERT_TRUE(store.GetKeyboardSettings(record));
  EXPECT_EQ(record.version, h.version);
  EXPECT_EQ(record.entryCount, h.count);
  EXPECT_EQ(record.entrySize, 1540);
  EXPECT_EQ(record.entries.size(), size_t(h.count) * 1540);
  oldmosa::VKeyboardSettingsV2 settings;
  oldmosa::VKeyboardManager::ReadKeyboardSettings(settings, record);
  ASSERT_FALSE(settings.fEntries.empty());
  EXPECT_EQ(settings.fEntries[0]->fLcid, 1033);
  EXPECT_EQ(settings.fEntries[0]->fInputSourceId, u"com.apple.keylayout.US");
}

}  // namespace
}  // namespace zkapp::test
