// The older library linked into the test program, over a recording host: entry and init,
// conversions, handles, parameters and results, pointers, variables and arrays.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "plugins/api/older/OlderLibrary.h"
#include "plugins/api/older/tests/FakeOlderHost.h"

namespace {

int32_t gMainSelector = 0;
PA_CallParams gMainParams;

}  // namespace

void PluginMain(int32_t selector, PA_CallParams* params) {
  gMainSelector = selector;
  gMainParams = *params;
}

namespace {

class OlderLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginInitParams init;
    init.callZk = &FakeOlderHost::CallBack;
    int32_t data = 0, result = -1;
    ZephPack(-1, &init, &data, &result);
    PA_UseCStrings();
    PA_UseMacCharacters();
    PA_ReturnNullTerminatedText(0);
    host.calls.clear();
  }

  // A text record over a new host handle holding the bytes.
  PA_TextRecord TextOf(const std::string& bytes) {
    return PA_TextRecord{int16_t(bytes.size()), host.NewHandle(int32_t(bytes.size()), bytes.data())};
  }

  FakeOlderHost host;
};

int16_t NoCallback(int16_t, PluginCallBlock*) { return 0; }

TEST_F(OlderLibraryTest, InitStoresTheOlderCallBackAndAnswersTheVersion) {
  for (int32_t selector : {-1, -200}) {
    PluginInitParams init;
    init.callZk = &FakeOlderHost::CallBack;
    init.callZkEx = reinterpret_cast<PluginCallProcEx>(&NoCallback);
    int32_t data = 0, result = -1;
    ZephPack(selector, &init, &data, &result);
    EXPECT_EQ(init.apiVersion, 0x660) << selector;
    EXPECT_EQ(gMainSelector, selector);
    EXPECT_EQ(gMainParams.parameters, &init);
    EXPECT_EQ(gMainParams.data, &data);
    EXPECT_EQ(gMainParams.result, &result);
    host.calls.clear();
    PA_NewHandle(4);
    EXPECT_EQ(host.calls.size(), 1u) << "the older call-back of word 3 is used";
  }
  // Other events leave the call-back and the block alone.
  PluginInitParams other;
  ZephPack(-2, &other, nullptr, nullptr);
  EXPECT_EQ(other.apiVersion, 0);
  EXPECT_EQ(gMainSelector, -2);
}

TEST_F(OlderLibraryTest, DefaultStringsAreZeroTerminatedMacStrings) {
  EXPECT_EQ(PA_GetUserStringKind(), kUserCString);
  EXPECT_EQ(PA_GetUserCharSet(), kUserCharSetMac);
  FakeCommandCall call(1);
  const uint8_t host8[] = {3, 'a', 0x8E, 'b'};
  std::memcpy(call.areas[0].bytes, host8, sizeof host8);
  char buffer[256];
  PA_GetStringParameter(&call.params, 1, buffer);
  EXPECT_STREQ(buffer, "a\x8E" "b");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].in.param1, 4);  // no character change
  EXPECT_EQ(host.calls[0].in.param2, 2);  // length-prefixed to zero-terminated

  PA_UseAnsiCharacters();
  PA_UsePStrings();
  PA_GetStringParameter(&call.params, 1, buffer);
  EXPECT_EQ(std::string(buffer, 4), std::string("\x03" "a\xE9" "b"));
}

TEST_F(OlderLibraryTest, InterprocessPrefixes) {
  struct Case {
    const char* name;
    const char* left;
    int32_t removed;
  } cases[] = {{"\x05<>abc", "abc", 2}, {"\x02<>", "<>", 0}, {"\x02\xD7x", "x", 1}, {"\x01\xD7", "\xD7", 0}, {"\x03<>a", "a", 2}};
  for (const Case& c : cases) {
    uint8_t name[256] = {};
    std::memcpy(name, c.name, std::strlen(c.name));
    EXPECT_EQ(olderlib::StripInterprocessVariableName(name), c.removed) << c.left;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.left);
  }
  // Dialog variable names: zero-terminated Mac, whatever the plug-in's own kind and set.
  PA_UsePStrings();
  PA_UseAnsiCharacters();
  char buffer[256];
  olderlib::ToDialVarName("\x02\xE9v", buffer);
  EXPECT_STREQ(buffer, "\x8Ev");
  EXPECT_EQ(host.calls.back().in.param1, 3);
  EXPECT_EQ(host.calls.back().in.param2, 2);
}

TEST_F(OlderLibraryTest, ConvertStringsChoosesTheDirections) {
  struct Case {
    int32_t sourceKind, sourceSet, destinationKind, destinationSet;
    intptr_t charConversion, kindConversion;
  } cases[] = {
      {1, 0, 1, 1, 2, 1}, {1, 1, 0, 0, 3, 2}, {0, 0, 1, 0, 4, 3}, {0, 1, 0, 1, 4, 4}, {2, 0, 0, 0, 4, -1}, {0, 0, -1, 0, 4, -1},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    char source[256] = "\x01x", destination[256];
    PA_ConvertStrings(source, c.sourceKind, c.sourceSet, destination, c.destinationKind, c.destinationSet);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].selector, -424);
    EXPECT_EQ(host.calls[0].in.param1, c.charConversion);
    EXPECT_EQ(host.calls[0].in.param2, c.kindConversion);
    EXPECT_EQ(PA_GetLastError(), c.kindConversion == -1 ? -1 : 0) << "the host's error becomes the last error";
  }
}

TEST_F(OlderLibraryTest, TextOfANullHandle) {
  FakeCommandCall call(1);
  char buffer[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(PA_GetTextParameter(&call.params, 1, buffer), 0);
  EXPECT_EQ(buffer[0], 'z');
  PA_ReturnNullTerminatedText(1);
  EXPECT_EQ(PA_GetTextParameter(&call.params, 1, buffer), 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(OlderLibraryTest, TextParametersAreReadAndReplaced) {
  FakeCommandCall call(1);
  PA_TextRecord& record = call.areas[0].As<PA_TextRecord>();
  record = TextOf("caf\x8E");
  PA_UseAnsiCharacters();
  PA_ReturnNullTerminatedText(1);
  char buffer[16];
  EXPECT_EQ(PA_GetTextParameter(&call.params, 1, buffer), 5);
  EXPECT_STREQ(buffer, "caf\xE9");

  // Mac: cut to 32000 bytes; ANSI: passed whole (the length word then says -1).
  const std::string big(40000, 'q');
  PA_Handle old = record.handle;
  PA_UseMacCharacters();
  PA_SetTextParameter(&call.params, 1, big.data(), int32_t(big.size()));
  EXPECT_FALSE(host.IsLive(old));
  EXPECT_EQ(record.length, 32000);
  EXPECT_EQ(host.SizeOf(record.handle), 32000);
  EXPECT_EQ(host.calls.back().in.param1, 5);
  PA_UseAnsiCharacters();
  PA_SetTextParameter(&call.params, 1, big.data(), int32_t(big.size()));
  EXPECT_EQ(host.SizeOf(record.handle), 40000);
  EXPECT_EQ(record.length, -1);
  EXPECT_EQ(host.calls.back().in.param1, 3);
}

TEST_F(OlderLibraryTest, PicturesCarryTheirTrailer) {
  FakeCommandCall call(1);
  PA_PictureInfo info;
  info.words[0] = 1;
  info.words[1] = -2;
  info.words[2] = 3;
  PA_SetPictureParameter(&call.params, 1, "PICT", 4, info);
  PA_Handle handle = call.areas[0].As<PA_Handle>();
  EXPECT_EQ(host.SizeOf(handle), 10);
  char data[8] = {};
  PA_PictureInfo back;
  EXPECT_EQ(PA_GetPictureParameter(&call.params, 1, data, &back), 4);
  EXPECT_EQ(std::string(data, 4), "PICT");
  EXPECT_EQ(back.words[1], -2);
  EXPECT_EQ(back.words[2], 3);

  // A handle shorter than the trailer gives a negative length and copies nothing.
  call.areas[0].As<PA_Handle>() = host.NewHandle(4, "abcd");
  std::memset(data, 'z', sizeof data);
  EXPECT_EQ(PA_GetPictureParameter(&call.params, 1, data, &back), -2);
  EXPECT_EQ(data[0], 'z');
}

TEST_F(OlderLibraryTest, HandleServices) {
  PA_Handle handle = PA_NewHandle(10);
  ASSERT_TRUE(host.IsLive(handle));
  EXPECT_EQ(PA_GetHandleSize(handle), 10);
  EXPECT_TRUE(PA_SetHandleSize(handle, 20));
  EXPECT_EQ(host.SizeOf(handle), 20);
  EXPECT_EQ(PA_LockHandle(handle), *handle);
  host.answers[434] = [](PluginCallBlock& b) { b.error = -108; };
  EXPECT_FALSE(PA_SetHandleSize(handle, 30));
  EXPECT_EQ(PA_GetLastError(), -108);
  host.answers.clear();
  host.calls.clear();
  PA_DisposeHandle(nullptr);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(PA_GetLastError(), 0);
  PA_DisposeHandle(handle);
  EXPECT_FALSE(host.IsLive(handle));
}

TEST_F(OlderLibraryTest, NumbersAndDatesKeepTheirSign) {
  FakeCommandCall call(3);
  call.areas[0].As<int16_t>() = -1;
  EXPECT_EQ(PA_GetShortParameter(&call.params, 1), -1);
  PA_SetDoubleParameter(&call.params, 2, -2.5);
  EXPECT_EQ(PA_GetDoubleParameter(&call.params, 2), -2.5);
  PA_SetDateParameter(&call.params, 3, 31, 12, 1999);
  int16_t day = 0, year = 0;
  PA_GetDateParameter(&call.params, 3, &day, nullptr, &year);
  EXPECT_EQ(day, 31);
  EXPECT_EQ(year, 1999);

  call.result.As<intptr_t>() = 1;  // the host's preset of a word result
  PA_ReturnShort(&call.params, -1);
  EXPECT_EQ(call.result.As<int16_t>(), -1);
  EXPECT_EQ(call.result.As<int32_t>(), -1);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(OlderLibraryTest, ResultsOfEveryForm) {
  FakeCommandCall call(0);
  PA_ReturnString(&call.params, "abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(call.result.bytes), 4), "\x03" "abc");
  PA_ReturnDate(&call.params, 1, 2, 2003);
  EXPECT_EQ(call.result.As<int16_t[3]>()[2], 2003);
  PA_ReturnBlob(&call.params, "xy", 2);
  EXPECT_EQ(host.Bytes(call.result.As<PA_Handle>()), "xy");
  PA_TextRecord& text = call.result.As<PA_TextRecord>();
  text = TextOf("old");
  PA_Handle old = text.handle;
  PA_ReturnText(&call.params, "new!", 4);
  EXPECT_FALSE(host.IsLive(old));
  EXPECT_EQ(text.length, 4);
  EXPECT_EQ(host.Bytes(text.handle), "new!");
}

TEST_F(OlderLibraryTest, HandleParametersKeepTheHandleTheyAlreadyHold) {
  FakeCommandCall call(1);
  PA_Handle handle = host.NewHandle(3, "abc");
  call.areas[0].As<PA_Handle>() = handle;
  PA_SetBlobHandleParameter(&call.params, 1, handle);
  EXPECT_TRUE(host.IsLive(handle));
  PA_Handle other = host.NewHandle(1, "z");
  PA_SetBlobHandleParameter(&call.params, 1, other);
  EXPECT_FALSE(host.IsLive(handle));
  EXPECT_EQ(PA_GetBlobHandleParameter(&call.params, 1), other);
}

PointerRecord TableFieldPointer(int16_t table, int16_t field) {
  PointerRecord p;
  std::memcpy(p.bytes + 2, &field, 2);
  std::memcpy(p.bytes + 4, &table, 2);
  return p;
}

PointerRecord VariablePointer(const char* name, uint8_t scope, int32_t element) {
  PointerRecord p;
  p.bytes[0] = 1;
  p.bytes[1] = scope;
  p.bytes[2] = uint8_t(std::strlen(name));
  std::memcpy(p.bytes + 3, name, std::strlen(name));
  std::memcpy(p.bytes + 34, &element, 4);
  return p;
}

TEST_F(OlderLibraryTest, PointerKinds) {
  const PointerRecord table = TableFieldPointer(3, 0), field = TableFieldPointer(3, 7), variable = VariablePointer("v", 0, 0);
  EXPECT_EQ(PA_GetPointerKind(nullptr), -1);
  EXPECT_EQ(PA_GetPointerKind(&variable), 0);
  EXPECT_EQ(PA_GetPointerKind(&table), 1);
  EXPECT_EQ(PA_GetPointerKind(&field), 2);
  int16_t t = -1, f = -1;
  PA_GetPointerTableField(&field, &t, &f);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(f, 7);
  PA_GetPointerTableField(&variable, &t, &f);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(f, 0);
  PointerRecord* copy = PA_GetPointer(&field, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, &field, sizeof field), 0);
  std::free(copy);
}

TEST_F(OlderLibraryTest, PointerParameterInterpretedAndCompiled) {
  FakeCommandCall call(1);
  EXPECT_EQ(PA_GetPointerParameter(&call.params, 1), reinterpret_cast<PointerRecord*>(call.areas[0].bytes));
  host.compiled = true;
  ValueCell& cell = call.areas[0].As<ValueCell>();
  cell = ValueCell();
  cell.raw[0] = kKindLongint;
  EXPECT_EQ(PA_GetPointerParameter(&call.params, 1), nullptr);
  PointerRecord record = TableFieldPointer(2, 1);
  PA_Handle handle = host.NewHandle(sizeof record, &record);
  cell.raw[0] = kKindPointer;
  std::memcpy(cell.raw + plugincell::kHandle, &handle, sizeof handle);
  EXPECT_EQ(PA_GetPointerParameter(&call.params, 1), reinterpret_cast<PointerRecord*>(*handle));
}

TEST_F(OlderLibraryTest, PointerVariables) {
  const PointerRecord table = TableFieldPointer(1, 0);
  host.answers[19] = [](PluginCallBlock& b) { b.error = 99; };
  int32_t element = 5;
  EXPECT_EQ(PA_GetPointerVariable(&table, &element).raw[0], kKindUndefined);
  EXPECT_EQ(PA_GetLastError(), 0);
  EXPECT_EQ(element, 0);
  EXPECT_TRUE(host.calls.empty());
  PA_SetPointerVariable(&table, nullptr);
  EXPECT_EQ(PA_GetLastError(), 4012);
  PA_SetPointerValue(nullptr, ValueCell());
  EXPECT_EQ(PA_GetLastError(), 4012);
  EXPECT_TRUE(host.calls.empty());

  host.answers.clear();
  ValueCell value;
  PA_SetLongintVariable(&value, 42);
  host.interprocessVariables["shared"] = value;
  const PointerRecord interprocess = VariablePointer("shared", 2, 4);
  ValueCell got = PA_GetPointerVariable(&interprocess, &element);
  EXPECT_EQ(PA_GetLongintVariable(got), 42);
  EXPECT_EQ(element, 4);
  EXPECT_EQ(host.calls.back().selector, -125);
  const PointerRecord process = VariablePointer("mine", 0, 0);
  PA_SetPointerVariable(&process, &value);
  EXPECT_EQ(host.calls.back().selector, -20);
  EXPECT_EQ(PA_GetLongintVariable(host.processVariables["mine"]), 42);
}

TEST_F(OlderLibraryTest, VariablesByName) {
  ValueCell unknown = PA_GetVariable("nobody");
  EXPECT_EQ(PA_GetVariableKind(unknown), kKindUndefined);
  EXPECT_EQ(PA_GetLastError(), 0);

  struct Case {
    const char* name;
    const char* sent;
    int16_t selector;
  } cases[] = {
      {"<>abc", "abc", -125}, {"<>", "<>", -19}, {"\xD7x", "x", -125}, {"\xD7", "\xD7", -19}, {"plain", "plain", -19},
  };
  for (const Case& c : cases) {
    PA_GetVariable(c.name);
    const PluginCallBlock& in = host.calls.back().in;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.name + 1), in.name[0]), c.sent) << c.name;
    EXPECT_EQ(host.calls.back().selector, c.selector) << c.name;
  }

  ValueCell value;
  PA_SetRealVariable(&value, 1.5);
  PA_SetVariable("<>r", value, 1);
  EXPECT_EQ(host.calls.back().selector, -126);
  EXPECT_EQ(host.calls.back().in.clearOldValue, 1);
  EXPECT_EQ(PA_GetRealVariable(host.interprocessVariables["r"]), 1.5);
  EXPECT_EQ(PA_GetLongintVariable(value), 0) << "a real cell is no long integer";

  // Compiled code: a length-prefixed name to read, a zero-terminated one to write.
  host.compiled = true;
  PA_GetVariable("\x02vv");
  EXPECT_EQ(host.calls.back().in.name[0], 2);
  EXPECT_EQ(host.calls.back().in.name[3], 0);
  PA_SetVariable("ww", value, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.calls.back().in.name), 3), "\x02ww");
}

TEST_F(OlderLibraryTest, CellSetters) {
  ValueCell cell;
  cell.raw[0] = kKindString;
  PA_SetStringVariable(&cell, "hello");
  EXPECT_EQ(PA_GetVariableKind(cell), kKindFixedString);
  int16_t declared;
  std::memcpy(&declared, cell.raw + plugincell::kFixedSize, 2);
  EXPECT_EQ(declared, 256);
  char buffer[256];
  PA_GetStringVariable(cell, buffer);
  EXPECT_STREQ(buffer, "hello");

  PA_SetBlobVariable(&cell, "abc", 3);
  PA_Handle blob = PA_GetBlobHandleVariable(cell);
  PA_SetBlobHandleVariable(&cell, blob);
  EXPECT_TRUE(host.IsLive(blob)) << "the cell's own handle stays alive";
  PA_SetTextVariable(&cell, "text", 4);
  EXPECT_FALSE(host.IsLive(blob)) << "the handle the cell held is released";
  EXPECT_EQ(PA_GetTextVariable(cell, buffer), 4);
  PA_Handle text = *reinterpret_cast<PA_Handle*>(cell.raw + plugincell::kHandle);
  PA_SetTextVariable(&cell, "again", 5);
  EXPECT_FALSE(host.IsLive(text));

  // A cell whose bytes hold no handle releases nothing.
  ValueCell real;
  PA_SetRealVariable(&real, 1e300);
  PA_SetBlobVariable(&real, "x", 1);
  EXPECT_EQ(host.unknownDisposes, 0);

  PA_SetDateVariable(&cell, 2, 3, 2004);
  int16_t month = 0;
  PA_GetDateVariable(cell, nullptr, &month, nullptr);
  EXPECT_EQ(month, 3);
}

TEST_F(OlderLibraryTest, SetVariableParameterReplacesOnlyItsOwnHandle) {
  FakeCommandCall call(1);
  ValueCell& argument = call.areas[0].As<ValueCell>();
  argument = ValueCell();
  PA_SetTextVariable(&argument, "one", 3);
  PA_Handle first = *reinterpret_cast<PA_Handle*>(argument.raw + plugincell::kHandle);
  ValueCell next;
  PA_SetTextVariable(&next, "two", 3);
  PA_SetVariableParameter(&call.params, 1, next, 0);
  EXPECT_FALSE(host.IsLive(first));
  EXPECT_EQ(PA_GetTextVariable(PA_GetVariableParameter(&call.params, 1), nullptr), 3);

  // Cleared first by the host: nothing is disposed of twice.
  ValueCell third;
  PA_SetTextVariable(&third, "three", 5);
  PA_SetVariableParameter(&call.params, 1, third, 1);
  EXPECT_EQ(host.CallsOf(410).size(), 1u);
  EXPECT_EQ(host.unknownDisposes, 0);
}

TEST_F(OlderLibraryTest, NewCellsOfEveryKind) {
  struct Case {
    uint8_t kind;
    int16_t stringSize;
    int32_t elementBytes;  // -1: no element handle
  } cases[] = {
      {kKindRealArray, 0, 8},    {kKindIntegerArray, 0, 2},  {kKindLongintArray, 0, 4}, {kKindDateArray, 0, 6},
      {kKindTextArray, 0, 16},   {kKindPictureArray, 0, 8},  {kKindStringArray, 10, 12}, {kKindBooleanArray, 0, 2},
      {kKindArray2D, 0, -1},     {kKindPointerArray, 0, -1}, {kKindPointer, 0, -1},
  };
  for (const Case& c : cases) {
    ValueCell cell = PA_CreateVariable(c.kind, c.stringSize);
    EXPECT_EQ(cell.raw[0], c.kind);
    PA_Handle elements = *reinterpret_cast<PA_Handle*>(cell.raw + plugincell::kElements);
    if (c.elementBytes < 0) {
      EXPECT_EQ(elements, nullptr) << int(c.kind);
      continue;
    }
    ASSERT_TRUE(host.IsLive(elements)) << int(c.kind);
    EXPECT_EQ(host.SizeOf(elements), c.elementBytes) << int(c.kind);
    EXPECT_EQ(PA_GetArrayNbElements(cell), 0);
  }
  ValueCell text = PA_CreateVariable(kKindTextArray, 0);
  PA_Handle elements = *reinterpret_cast<PA_Handle*>(text.raw + plugincell::kElements);
  EXPECT_TRUE(host.IsLive(*reinterpret_cast<PA_Handle*>(*elements + 8))) << "element 0 holds an empty text";
  ValueCell fixed = PA_CreateVariable(kKindFixedString, 40);
  EXPECT_EQ(*reinterpret_cast<int16_t*>(fixed.raw + plugincell::kFixedSize), 40);

  // Element 0 of a new array can be written and read.
  ValueCell integers = PA_CreateVariable(kKindIntegerArray, 0);
  PA_SetIntegerInArray(integers, 0, -7);
  EXPECT_EQ(PA_GetIntegerInArray(integers, 0), -7);
}

TEST_F(OlderLibraryTest, ElementNumbersRunFromZeroToTheCount) {
  ValueCell array = PA_CreateVariable(kKindLongintArray, 0);
  PA_ResizeArray(&array, 3);
  EXPECT_EQ(PA_GetArrayNbElements(array), 3);
  PA_SetLongintInArray(array, 3, 33);
  PA_SetLongintInArray(array, 4, 44);
  EXPECT_EQ(PA_GetLongintInArray(array, 3), 33);
  EXPECT_EQ(PA_GetLongintInArray(array, 4), 0);
  EXPECT_EQ(PA_GetLongintInArray(array, -1), 0);
  EXPECT_EQ(PA_GetIntegerInArray(array, 1), 0) << "another kind";

  ValueCell longint;
  PA_SetLongintVariable(&longint, 5);
  EXPECT_EQ(PA_GetArrayCurrent(longint), -1);
  EXPECT_EQ(PA_GetArrayNbElements(longint), -1);
  PA_SetArrayCurrent(&array, 2);
  EXPECT_EQ(PA_GetArrayCurrent(array), 2);
}

TEST_F(OlderLibraryTest, ShrinkingATextArrayFreesTheElementsThatGo) {
  ValueCell array = PA_CreateVariable(kKindTextArray, 0);
  PA_ResizeArray(&array, 5);
  for (int32_t i = 1; i <= 5; ++i) PA_SetTextInArray(array, i, "t", 1);
  PA_Handle elements = *reinterpret_cast<PA_Handle*>(array.raw + plugincell::kElements);
  PA_Handle texts[6];
  for (int32_t i = 0; i <= 5; ++i) std::memcpy(&texts[i], *elements + 16 * i + 8, sizeof(PA_Handle));
  PA_ResizeArray(&array, 2);
  EXPECT_EQ(PA_GetArrayNbElements(array), 2);
  EXPECT_EQ(host.SizeOf(elements), 3 * 16);
  for (int32_t i = 0; i <= 5; ++i) EXPECT_EQ(host.IsLive(texts[i]), i <= 2) << i;
  char buffer[8];
  PA_ReturnNullTerminatedText(1);
  EXPECT_EQ(PA_GetTextInArray(array, 2, buffer), 2);
  EXPECT_STREQ(buffer, "t");
}

TEST_F(OlderLibraryTest, BooleanArraysHoldOneBitAnElement) {
  ValueCell array = PA_CreateVariable(kKindBooleanArray, 0);
  PA_ResizeArray(&array, 8);
  PA_Handle bits = *reinterpret_cast<PA_Handle*>(array.raw + plugincell::kElements);
  EXPECT_EQ(host.SizeOf(bits), 2);
  PA_SetBooleanInArray(array, 8, 1);
  PA_SetBooleanInArray(array, 3, 2);
  PA_SetBooleanInArray(array, 9, 1);
  EXPECT_EQ(PA_GetBooleanInArray(array, 8), 1);
  EXPECT_EQ(PA_GetBooleanInArray(array, 3), 1);
  EXPECT_EQ(PA_GetBooleanInArray(array, 9), 0);
  EXPECT_EQ(uint8_t((*bits)[1]), 0x01);
  PA_SetBooleanInArray(array, 8, 0);
  EXPECT_EQ(PA_GetBooleanInArray(array, 8), 0);
}

TEST_F(OlderLibraryTest, StringElementsAreCutToTheirSize) {
  ValueCell array = PA_CreateVariable(kKindStringArray, 6);
  PA_ResizeArray(&array, 2);
  PA_Handle elements = *reinterpret_cast<PA_Handle*>(array.raw + plugincell::kElements);
  EXPECT_EQ(host.SizeOf(elements), 6 * 3 + 2);
  EXPECT_EQ(PA_GetArrayStringSize(array), 6);
  PA_SetStringInArray(array, 1, "abcdefghij");
  PA_SetStringInArray(array, 2, "xy");
  char buffer[256];
  PA_GetStringInArray(array, 1, buffer);
  EXPECT_STREQ(buffer, "abcde");
  PA_GetStringInArray(array, 2, buffer);
  EXPECT_STREQ(buffer, "xy");
}

TEST_F(OlderLibraryTest, TwoDimensionalArrays) {
  ValueCell rows = PA_CreateVariable(kKindArray2D, 0);
  PA_Handle block = host.NewHandle(plugincell::kRowSize);
  ValueCell rowZero = PA_CreateVariable(kKindRealArray, 0);
  std::memcpy(*block, rowZero.raw, plugincell::kRowSize);
  std::memcpy(rows.raw + plugincell::kElements, &block, sizeof block);
  PA_ResizeArray(&rows, 2);
  EXPECT_EQ(PA_GetVariableKind(PA_GetArrayInArray(rows, 2)), kKindRealArray);
  EXPECT_EQ(PA_GetVariableKind(PA_GetArrayInArray(rows, 3)), kKindUndefined);

  ValueCell longs = PA_CreateVariable(kKindLongintArray, 0);
  PA_SetArrayInArray(rows, 1, longs);
  EXPECT_EQ(PA_GetVariableKind(PA_GetArrayInArray(rows, 1)), kKindRealArray) << "another row kind changes nothing";
  ValueCell reals = PA_CreateVariable(kKindRealArray, 0);
  PA_SetRealInArray(reals, 0, 2.5);
  const ValueCell replaced = PA_GetArrayInArray(rows, 1);
  PA_SetArrayInArray(rows, 1, reals);
  EXPECT_EQ(PA_GetRealInArray(PA_GetArrayInArray(rows, 1), 0), 2.5);
  EXPECT_FALSE(host.IsLive(*reinterpret_cast<const PA_Handle*>(replaced.raw + plugincell::kElements)));

  PA_ResizeArray(&rows, 1);
  EXPECT_EQ(host.clearedCells.size(), 2u) << "the replaced row and row 2";
}

TEST_F(OlderLibraryTest, AFailedResizeKeepsTheCount) {
  ValueCell array = PA_CreateVariable(kKindRealArray, 0);
  host.answers[434] = [](PluginCallBlock& b) {
    if (b.param1 == 3) b.error = -108;
    if (b.param1 == 4) b.param2 = 8;
  };
  PA_ResizeArray(&array, 10);
  EXPECT_EQ(PA_GetArrayNbElements(array), 0);
  EXPECT_EQ(PA_GetLastError(), -108);
}

// Every pointer-sized field carries a full 64-bit address both ways.
TEST_F(OlderLibraryTest, PointersAbove4GiBSurviveEveryWidenedField) {
  static_assert(sizeof(PluginCallBlock::handle) == 8 && sizeof(PluginCallBlock::param1) == 8 &&
                sizeof(PluginCallBlock::param3) == 8 && sizeof(PluginCallBlock::textHandle) == 8 &&
                sizeof(PluginInitParams::callZk) == 8 && sizeof(PA_TextRecord::handle) == 8);
  constexpr intptr_t kHigh = intptr_t(0x7F1234567890);
  host.answers[434] = [](PluginCallBlock& b) {
    b.handle = kHigh + 1;
    b.param3 = kHigh + 3;
  };
  EXPECT_EQ(reinterpret_cast<intptr_t>(PA_NewHandle(1)), kHigh + 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(PA_LockHandle(reinterpret_cast<PA_Handle>(kHigh))), kHigh + 3);
  EXPECT_EQ(host.calls.back().in.handle, kHigh);
  host.answers.clear();

  // Addresses the library sends: a cell on the stack and a record in memory.
  PointerRecord record = TableFieldPointer(1, 1);
  ValueCell value;
  PA_SetPointerValue(&record, value);
  const PluginCallBlock in = host.calls.back().in;
  EXPECT_GT(uint64_t(in.param1), uint64_t(UINT32_MAX));
  EXPECT_EQ(in.param1, reinterpret_cast<intptr_t>(&record));
  EXPECT_GT(uint64_t(in.handle), uint64_t(UINT32_MAX));
  char source[] = "s", destination[8];
  PA_ConvertStrings(source, 0, 0, destination, 0, 0);
  EXPECT_EQ(host.calls.back().in.param3, reinterpret_cast<intptr_t>(source));
  EXPECT_EQ(host.calls.back().in.param4, reinterpret_cast<intptr_t>(destination));

  // A BLOB handle returned through the result slot keeps all 64 bits.
  FakeCommandCall call(0);
  call.result.As<intptr_t>() = 2;
  PA_ReturnBlobHandle(&call.params, reinterpret_cast<PA_Handle>(kHigh));
  EXPECT_EQ(call.result.As<intptr_t>(), kHigh);
}

}  // namespace
