// Parameter lists: construction, stream forms, pointer parameters, damaged streams; the runner.
#include <gtest/gtest.h>

#include <map>

#include "language/values/LanguageParameterList.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueStorage.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VPtrStream.h"

using values_test::ValuesTest;

namespace {

class Locals : public IVariableTable {
 public:
  ~Locals() override {
    for (auto& [name, cell] : values) ClearValueCell(cell);
  }
  bool StoreVariableValue(const uint8_t* name, ValueCell& value, bool move, ILanguageValueContext&) override {
    std::string key(reinterpret_cast<const char*>(name + 1), name[0]);
    CopyValueCellFields(value, values[key]);
    return move;
  }
  std::map<std::string, ValueCell> values;
};

class Context : public ILanguageValueContext {
 public:
  bool GetVariableValue(const PointerRecord&, ValueCell& out) override {
    InitValueCell(kValueLong, 0, out);
    out.longint.value = 31;
    return true;
  }
};


}  // namespace

TEST_F(ValuesTest, ParameterListsInPlainForm) {
  VLanguageParameterList list(3, kValueLong);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetCell(0)->Kind(), kValueLong);
  EXPECT_EQ(list.GetCell(2)->Kind(), kValueUndefined);
  EXPECT_EQ(list.GetCell(3), nullptr);
  InitValueCell(kValueInteger, 0, *list.GetCell(1));
  list.GetCell(1)->integer.value = 4;
  for (bool swap : {false, true}) {
    mosa::VPtrStream out;
    out.SetNeedSwap(swap);
    out.OpenWriting();
    ASSERT_EQ(list.WriteToStream(&out), mosa::VE_OK);
    out.CloseWriting();
    mosa::VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
    in.SetNeedSwap(swap);
    in.OpenReading();
    VLanguageParameterList back;
    ASSERT_EQ(back.ReadFromStream(&in), mosa::VE_OK);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetCell(0)->Kind(), kValueLong);
    EXPECT_EQ(back.GetCell(1)->integer.value, 4);
    EXPECT_EQ(back.GetCell(2)->Kind(), kValueUndefined);
    in.CloseReading();
  }
  VLanguageParameterList none(0);
  EXPECT_EQ(none.GetCount(), 0);
  MacMemorySetFailAfter(0);
  VLanguageParameterList failed(2);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(failed.GetCount(), 0);
}

TEST_F(ValuesTest, ParameterListStreamsThatAreEmptyOrDamaged) {
  // Count 0 with a size behind it: empty.
  const char zero[] = "\x00\x00\x00\x00\x05\x00\x00\x00" "abcde";
  mosa::VPtrStream in(const_cast<char*>(zero), 13);
  in.OpenReading();
  VLanguageParameterList list(2);
  EXPECT_EQ(list.ReadFromStream(&in), mosa::VE_OK);
  EXPECT_EQ(list.GetCount(), 0);
  in.CloseReading();

  // A record failing in the middle: empty, error 100 thrown.
  const char bad[] = "\x02\x00\x00\x00\x04\x00\x00\x00" "\x08\x01\x00\x02";
  mosa::VPtrStream in2(const_cast<char*>(bad), 12);
  in2.OpenReading();
  EXPECT_EQ(list.ReadFromStream(&in2), mosa::VE_MOSA_MEMORY_FULL);
  EXPECT_EQ(list.GetCount(), 0);
  in2.CloseReading();

  // Counts that the data cannot hold are refused before anything is sized.
  const char huge[] = "\xFF\xFF\xFF\x7F\x01\x00\x00\x00" "\x05";
  mosa::VPtrStream in3(const_cast<char*>(huge), 9);
  in3.OpenReading();
  EXPECT_NE(list.ReadFromStream(&in3), mosa::VE_OK);
  EXPECT_EQ(list.GetCount(), 0);
  in3.CloseReading();
}

TEST_F(ValuesTest, PointerFormCreatesLocalsAndSetsTheFrameLevel) {
  Context context;
  VLanguageParameterList list(3);
  PointerRecord r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  const uint8_t name[] = {1, 'v'};
  r.SetPointerKind(1);
  r.SetScope(1);
  r.SetName(name);
  r.SetElementIndex(-1);
  for (int i = 1; i <= 2; ++i) {
    list.GetCell(i)->SetKind(kValuePointer);
    list.GetCell(i)->pointer.handle = NewPointerRecordHandle(r);
  }
  mosa::VPtrStream out;
  out.OpenWriting();
  ASSERT_EQ(list.WriteToStreamWithPointers(&out, context), mosa::VE_OK);
  out.CloseWriting();
  mosa::VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
  in.OpenReading();
  Locals locals;
  VLanguageParameterList back;
  ASSERT_EQ(back.ReadFromStreamWithPointers(&in, context, locals, 7), mosa::VE_OK);
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetCell(0)->Kind(), kValueUndefined);
  for (int i = 1; i <= 2; ++i) {
    const PointerRecord* p = PointerRecordOfHandle(back.GetCell(i)->pointer.handle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->Name() + 1), p->Name()[0]), "p1");
    EXPECT_EQ(p->Owner(), 7);
  }
  ASSERT_EQ(locals.values.count("p1"), 1u);
  EXPECT_EQ(locals.values["p1"].longint.value, 31);
  in.CloseReading();
}

TEST_F(ValuesTest, ValuesWithoutRecordFormAreNeverSent) {
  VLanguageParameterList list(2);
  InitValueCell(kValueString, 0, *list.GetCell(1));
  mosa::VPtrStream out;
  out.OpenWriting();
  EXPECT_NE(list.WriteToStream(&out), mosa::VE_OK);
  out.CloseWriting();
  EXPECT_EQ(out.GetDataSize(), 0);
}

TEST_F(ValuesTest, MethodRunner) {
  _zkMethodRunner runner;
  EXPECT_FALSE(runner.SetDatabaseMethod(0));
  EXPECT_FALSE(runner.SetDatabaseMethod(15));
  SetDatabaseMethodTest([](int16_t n) { return n == 3; });
  EXPECT_TRUE(runner.SetDatabaseMethod(3));
  EXPECT_FALSE(runner.SetDatabaseMethod(15));
  SetDatabaseMethodTest(nullptr);
  mosa::VString empty, name("Component");
  runner.SetComponentName(&name);
  ASSERT_NE(runner.GetComponentName(), nullptr);
  runner.SetComponentName(&empty);
  EXPECT_EQ(runner.GetComponentName(), nullptr);
  VCodeGenerator generator;
  EXPECT_EQ(generator.GetStream().GetCharSet(), mosa::CharSet(2));
}

TEST_F(ValuesTest, ParameterListAccessors) {
  VLanguageParameterList list(4);
  // Cell 1 a boolean true, cell 2 a text, cell 3 a picture-kind cell.
  list.GetCell(1)->SetKind(kValueBoolean);
  list.GetCell(1)->boolean.value = 1;
  InitValueCell(kValueText, 0, *list.GetCell(2));
  EXPECT_EQ(list.GetLongParameter(1), 1);
  EXPECT_EQ(list.GetLongParameter(4), 0);
  EXPECT_EQ(list.GetLongParameter(-1), 0);
  list.SetLongParameter(2, 12);
  EXPECT_EQ(list.GetCell(2)->Kind(), kValueText);
  EXPECT_EQ(list.GetLongParameter(2), 0);
  list.SetLongParameter(0, 5);  // an undefined result takes the long integer
  EXPECT_EQ(list.GetLongParameter(0), 5);
  list.SetLongParameter(9, 5);  // outside: nothing
  EXPECT_EQ(list.SetParameterVValue(9, nullptr), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 3));
  EXPECT_EQ(list.SetParameterVValue(1, nullptr), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100));

  // A result read into an undefined cell takes its kind; into a long integer a real converts.
  for (uint8_t resultKind : {kValueUndefined, kValueLong}) {
    SCOPED_TRACE(int(resultKind));
    VLanguageParameterList sender(1, kValueReal);
    sender.GetCell(0)->real.value = 2.75;
    mosa::VPtrStream out;
    out.OpenWriting();
    ASSERT_EQ(sender.WriteResult(&out), mosa::VE_OK);
    out.CloseWriting();
    VLanguageParameterList receiver(1, resultKind);
    mosa::VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
    in.OpenReading();
    ASSERT_EQ(receiver.ReadResult(&in), mosa::VE_OK);
    if (resultKind == kValueUndefined) {
      EXPECT_EQ(receiver.GetCell(0)->Kind(), kValueReal);
      EXPECT_EQ(receiver.GetCell(0)->real.value, 2.75);
    } else {
      EXPECT_EQ(receiver.GetCell(0)->Kind(), kValueLong);
      EXPECT_EQ(receiver.GetCell(0)->longint.value, 3);
    }
  }
  // A result size beyond the stream is refused without reading.
  mosa::VPtrStream bad;
  bad.OpenWriting();
  bad.PutLong(1000);
  bad.PutLong(0);
  bad.CloseWriting();
  mosa::VPtrStream badIn(const_cast<void*>(bad.GetDataPtr()), bad.GetDataSize());
  badIn.OpenReading();
  VLanguageParameterList receiver(1);
  EXPECT_NE(receiver.ReadResult(&badIn), mosa::VE_OK);
  EXPECT_EQ(receiver.GetCell(0)->Kind(), kValueUndefined);
}
