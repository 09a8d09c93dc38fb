// The converted-value collector: the same storage while a variable is unchanged, the old
// storage freed on change, collections with and without the mark, none during area events,
// older pictures disposed as raw handles.
#include <gtest/gtest.h>

#include <cstring>

#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "plugins/host/PluginValueCollector.h"

namespace {

ValueCell TextCell(const char* text) {
  ValueCell cell;
  cell.SetKind(kValueText);
  cell.text.length = int16_t(std::strlen(text));
  cell.text.handle = NewHandle(Size(std::strlen(text)));
  std::memcpy(*cell.text.handle, text, std::strlen(text));
  return cell;
}

ValueCell PictureCell(Size size) {
  ValueCell cell;
  cell.SetKind(kValuePicture);
  cell.macPicture.handle = NewHandle(size);
  cell.macPicture.size = int32_t(size);
  return cell;
}

const mosa::VString kName("vText");

TEST(PluginValueCollectorTest, UnchangedVariableKeepsItsStorageAChangeFreesTheOld) {
  PluginCV_GarbageCollector collector;
  ValueCell first = TextCell("abc");
  collector.Store(kName, first, false, 1, true);
  ASSERT_NE(collector.Find(kName), nullptr);
  // The same stamp: the variable service gives the entry's value again.
  PluginCVEntry* entry = collector.Find(kName);
  EXPECT_EQ(entry->stamp, 1);
  EXPECT_TRUE(IsSameValueStorage(entry->value, first));
  collector.Store(kName, first, false, 1, true);  // the same storage: nothing changes
  EXPECT_EQ(collector.CountEntries(), 1);

  // A new stamp: the new conversion replaces the old one, whose storage is freed (ASan would
  // report the leak otherwise).
  ValueCell second = TextCell("abcd");
  collector.Store(kName, second, false, 2, false);
  entry = collector.Find(kName);
  EXPECT_TRUE(IsSameValueStorage(entry->value, second));
  EXPECT_EQ(entry->stamp, 2);
  EXPECT_EQ(entry->disposeMark, 0);
  // Another kind under the same name changes nothing.
  ValueCell picture = PictureCell(8);
  collector.Store(kName, picture, false, 3, true);
  EXPECT_EQ(collector.Find(kName)->stamp, 2);
  DisposePluginValue(picture, false);

  // An ordinary collection leaves the unmarked entry; a full one takes it.
  collector.Collect(false);
  EXPECT_EQ(collector.CountEntries(), 1);
  collector.Collect(true);
  EXPECT_EQ(collector.CountEntries(), 0);
}

TEST(PluginValueCollectorTest, ForgottenValuesStayWithTheirNewOwner) {
  PluginCV_GarbageCollector collector;
  ValueCell value = TextCell("kept");
  collector.Store(kName, value, false, 1, true);
  EXPECT_TRUE(collector.FindValue(value));
  collector.Forget(value);  // the plug-in stored it into a variable
  EXPECT_FALSE(collector.FindValue(value));
  collector.Collect(true);
  EXPECT_EQ(value.text.length, 4);
  ClearValueCell(value);
}

TEST(PluginValueCollectorTest, NoCollectionDuringAnAreaEvent) {
  PluginCV_GarbageCollector collector;
  ValueCell value = PictureCell(16);
  collector.Store(kName, value, false, 1, true);
  {
    StPluginAreaEventCall area;
    collector.Collect(true);
    EXPECT_EQ(collector.CountEntries(), 1);
  }
  collector.Collect(false);
  EXPECT_EQ(collector.CountEntries(), 0);
}

TEST(PluginValueCollectorTest, ProgramWideCollectorForInterprocessScopeOnly) {
  PluginCV_GarbageCollector* shared = GetPluginCVGarbageCollector(2);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(GetPluginCVGarbageCollector(2), shared);
  EXPECT_EQ(GetPluginCVGarbageCollector(1), nullptr);  // no language process here
}

}  // namespace
