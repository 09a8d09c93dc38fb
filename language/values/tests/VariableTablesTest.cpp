// Variable tables: lookups, change counters, declarations, changed-variable streams, the name
// hash and pointer objects.
#include <gtest/gtest.h>

#include <string>

#include "core/base/streams/CHandleBuffer.h"
#include "language/values/ArrayElements.h"
#include "language/values/ValueRecords.h"
#include "language/values/ValueStorage.h"
#include "language/values/VariableTables.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VPtrStream.h"

using values_test::ValuesTest;

namespace {

struct Name {
  uint8_t bytes[256];
  explicit Name(const std::string& s) {
    bytes[0] = uint8_t(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
  operator const uint8_t*() const { return bytes; }
};

ValueCell LongCell(int32_t v) {
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = v;
  return c;
}

// Compares names without regard to ASCII case, as a collation would.
class CaseBlindComparator : public VByteNameComparator {
 public:
  int32_t CompareNames(const uint8_t* a, const uint8_t* b) const override {
    std::string x(reinterpret_cast<const char*>(a + 1), a[0]), y(reinterpret_cast<const char*>(b + 1), b[0]);
    for (char& c : x) c = char(std::tolower(uint8_t(c)));
    for (char& c : y) c = char(std::tolower(uint8_t(c)));
    return x < y ? -1 : (x == y ? 0 : 1);
  }
};

int32_t Counter(VZkVariables& table, const char* name) {
  VByteNameComparator cmp;
  int32_t counter = -99;
  table.GetVariableInfo(cmp, Name(name), nullptr, nullptr, nullptr, &counter);
  return counter;
}

}  // namespace

TEST_F(ValuesTest, VariableStoresCountOnlyRealChanges) {
  VByteNameComparator cmp;
  VZkVariables* table = new VZkVariables(false);
  ValueCell v = LongCell(5);
  ASSERT_EQ(table->SetVariable(cmp, Name("a"), &v, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table->SetVariable(cmp, Name("b"), &v, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Counter(*table, "a"), 1);
  // An equal value keeps the counter; a different one raises it; a forced store raises it.
  ASSERT_EQ(table->SetVariable(cmp, Name("a"), &v, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Counter(*table, "a"), 1);
  ValueCell w = LongCell(6);
  ASSERT_EQ(table->SetVariable(cmp, Name("a"), &w, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Counter(*table, "a"), 2);
  ASSERT_EQ(table->SetVariable(cmp, Name("b"), &v, kStoreForceChange, nullptr, nullptr), 0);
  EXPECT_EQ(Counter(*table, "b"), 2);
  // The disabled flag counts as a change; without a value only flags and counter move.
  bool disabled = true;
  ASSERT_EQ(table->SetVariable(cmp, Name("a"), nullptr, 0, &disabled, nullptr), 0);
  EXPECT_EQ(Counter(*table, "a"), 3);
  EXPECT_EQ(table->SetVariable(cmp, Name("zz"), nullptr, 0, &disabled, nullptr), -1);
  ValueCell text = values_test::Text("hello");
  ASSERT_EQ(table->SetVariable(cmp, Name("t"), &text, 0, nullptr, nullptr), 0);  // a copy
  ASSERT_EQ(table->SetVariable(cmp, Name("t"), &text, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Counter(*table, "t"), 2);  // texts always count as different
  ClearValueCell(text);

  // Only a, b and t (counters above 1) are written: count, byte length, then name and value.
  mosa::VPtrStream out;
  out.OpenWriting();
  ASSERT_EQ(table->WriteChangedVariables(&out), mosa::VE_OK);
  out.CloseWriting();
  mosa::VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
  in.OpenReading();
  int32_t count = in.GetLong(), length = in.GetLong();
  EXPECT_EQ(count, 3);
  ASSERT_EQ(length, out.GetDataSize() - 8);
  oldmosa::CHandleBuffer buffer;
  Handle data = NewHandle(length);
  in.GetData(*data, length);
  buffer.InitRead(false, data);
  std::string names;
  for (int i = 0; i < count; ++i) {
    uint8_t name[256];
    ASSERT_EQ(buffer.BufferReadPString(name), 0);
    names += std::string(reinterpret_cast<char*>(name + 1), name[0]) + ",";
    ValueCell value;
    ASSERT_EQ(ReadValueCell(buffer, value), 0);
    if (name[1] == 'a') EXPECT_EQ(value.longint.value, 6);
    ClearValueCell(value);
  }
  EXPECT_EQ(names, "a,b,t,");
  DisposeHandle(data);
  in.CloseReading();
  table->Release();
}

TEST_F(ValuesTest, ChangedVariablesOfEmptyAndUnchangedTables) {
  VByteNameComparator cmp;
  VZkVariables never(false), unchanged(false);
  ValueCell v = LongCell(1);
  ASSERT_EQ(unchanged.SetVariable(cmp, Name("x"), &v, 0, nullptr, nullptr), 0);
  for (VZkVariables* table : {&never, &unchanged}) {
    mosa::VPtrStream out;
    out.OpenWriting();
    ASSERT_EQ(table->WriteChangedVariables(&out), mosa::VE_OK);
    out.CloseWriting();
    ASSERT_EQ(out.GetDataSize(), 8);
    const int32_t* words = static_cast<const int32_t*>(out.GetDataPtr());
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 0);
  }
}

TEST_F(ValuesTest, DeclaringConvertsAnExistingValue) {
  VByteNameComparator cmp;
  VZkVariables table(false);
  // A text has no conversion to a long integer: the variable becomes an empty long integer.
  ValueCell text = values_test::Text("42");
  ASSERT_EQ(table.SetVariable(cmp, Name("n"), &text, 0, nullptr, nullptr), 0);
  ClearValueCell(text);
  ASSERT_EQ(table.DeclareVariable(cmp, Name("n"), kValueLong, 0), 0);
  ValueCell value;
  bool declared = false;
  int32_t counter = 0;
  ASSERT_TRUE(table.GetVariableInfo(cmp, Name("n"), &value, &declared, nullptr, &counter));
  EXPECT_EQ(value.Kind(), kValueLong);
  EXPECT_EQ(value.longint.value, 0);
  EXPECT_TRUE(declared);
  EXPECT_EQ(counter, 2);
  // A real is converted into the long integer.
  ValueCell r = values_test::Real(42.0);
  ASSERT_EQ(table.SetVariable(cmp, Name("r"), &r, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table.DeclareVariable(cmp, Name("r"), kValueLong, 0), 0);
  ASSERT_TRUE(table.GetVariableInfo(cmp, Name("r"), &value, nullptr, nullptr, nullptr));
  EXPECT_EQ(value.Kind(), kValueLong);
  EXPECT_EQ(value.longint.value, 42);
  // Declared again with the same kind: only marked.
  ASSERT_EQ(table.DeclareVariable(cmp, Name("n"), kValueLong, 0), 0);
  EXPECT_EQ(Counter(table, "n"), 2);
  // A declared variable keeps its kind: a real stored into it is converted.
  ValueCell real = values_test::Real(7.0);
  ASSERT_EQ(table.SetVariable(cmp, Name("n"), &real, 0, nullptr, nullptr), 0);
  ASSERT_TRUE(table.GetVariableInfo(cmp, Name("n"), &value, nullptr, nullptr, nullptr));
  EXPECT_EQ(value.Kind(), kValueLong);
  EXPECT_EQ(value.longint.value, 7);
  // A new name is created empty and declared.
  ASSERT_EQ(table.DeclareVariable(cmp, Name("d"), kValueDate, 0), 0);
  ASSERT_TRUE(table.GetVariableInfo(cmp, Name("d"), &value, &declared, nullptr, nullptr));
  EXPECT_EQ(value.Kind(), kValueDate);
  EXPECT_TRUE(declared);

  // Kinds the mode does not hold.
  EXPECT_EQ(table.DeclareVariable(cmp, Name("arr"), kValueLongArray, 0), -5);
  EXPECT_EQ(table.DeclareVariable(cmp, Name("u"), kValueUnicode, 0), -5);
  VZkVariables unicode(true);
  EXPECT_EQ(unicode.DeclareVariable(cmp, Name("s"), kValueText, 0), -5);
  EXPECT_EQ(unicode.DeclareVariable(cmp, Name("u"), kValueUnicode, 0), 0);
}

TEST_F(ValuesTest, VariableLookupsUseTheIndexThenTheCollation) {
  CaseBlindComparator cmp;
  VZkVariables table(false);
  ValueCell v = LongCell(9);
  ASSERT_EQ(table.SetVariable(cmp, Name("FldDelimit"), &v, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table.SetVariable(cmp, Name("Alpha"), &v, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table.SetVariable(cmp, Name("zeta"), &v, 0, nullptr, nullptr), 0);
  EXPECT_NE(table.FindVariable(cmp, Name("FLDdelimit")), nullptr);
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetEntry(0)->name[1], 'A');
  EXPECT_EQ(table.GetEntry(2)->name[1], 'z');
  VariableEntry* entry = nullptr;
  int32_t position = 0;
  EXPECT_FALSE(table.FindVariableOrPosition(cmp, Name("beta"), entry, position));
  EXPECT_EQ(position, 2);
  ValueCell out = LongCell(3);
  EXPECT_FALSE(table.GetVariableInfo(cmp, Name(""), &out, nullptr, nullptr, nullptr));
  EXPECT_EQ(out.Kind(), kValueUndefined);

  // Removal by pattern keeps index and order in step.
  ASSERT_EQ(table.SetVariable(cmp, Name("$form.1.1"), &v, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table.SetVariable(cmp, Name("$form.1.2"), &v, 0, nullptr, nullptr), 0);
  ASSERT_EQ(table.SetVariable(cmp, Name("$form.2.1"), &v, 0, nullptr, nullptr), 0);
  table.RemoveVariables(cmp, Name("$form.1.@"));
  EXPECT_EQ(table.GetCount(), 4);
  EXPECT_EQ(table.FindVariable(cmp, Name("$form.1.2")), nullptr);
  EXPECT_NE(table.FindVariable(cmp, Name("$form.2.1")), nullptr);
}

TEST_F(ValuesTest, VariableCreationFailsCleanlyWhenMemoryIsShort) {
  VByteNameComparator cmp;
  VZkVariables table(false);
  ValueCell v = LongCell(1);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(table.SetVariable(cmp, Name("x"), &v, 0, nullptr, nullptr), -3);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.FindVariable(cmp, Name("x")), nullptr);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
}

TEST(VariableNameHash, ShortAndLongNamesHashByTheirRules) {
  auto reference = [](const std::string& s, bool allBytes) {
    uint32_t n = uint32_t(s.size()), h = n;
    if (allBytes) {
      for (unsigned char c : s) h = h * 257u + c;
    } else {
      for (size_t i = 0; i < 8; ++i) h = h * 257u + uint8_t(s[i]);
      for (size_t i = s.size() - 8; i < s.size(); ++i) h = h * 257u + uint8_t(s[i]);
    }
    return h + (h << (n % 32));
  };
  std::string sixteen = "abcdefghijklmnop", seventeen = "abcdefghijklmnopq";
  EXPECT_EQ(VariableNameHash(Name(sixteen)), reference(sixteen, true));
  EXPECT_EQ(VariableNameHash(Name(seventeen)), reference(seventeen, false));
  // The middle byte of a long name does not count; of a short one it does.
  std::string other17 = seventeen;
  other17[8] = 'X';
  EXPECT_EQ(VariableNameHash(Name(other17)), VariableNameHash(Name(seventeen)));
  std::string other16 = sixteen;
  other16[8] = 'X';
  EXPECT_NE(VariableNameHash(Name(other16)), VariableNameHash(Name(sixteen)));
  EXPECT_EQ(VariableNameHash(Name("")), 0u);
}

TEST(VZkPointer, FromItemsNamesAndTables) {
  TokenItem local = TokenItem::Make(kTokenLocalVariable);
  local.SetName("i", 1);
  local.SetScope(kScopeLocal);
  local.SetOwner(7);
  VZkPointer p(local);
  EXPECT_EQ(p.GetRecord().PointerKind(), 1);
  EXPECT_EQ(p.GetRecord().Scope(), kScopeLocal);
  EXPECT_EQ(p.GetRecord().Owner(), 7);
  EXPECT_EQ(p.GetRecord().ElementIndex(), -1);
  local.SetScope(3);
  EXPECT_TRUE(VZkPointer(local).GetRecord().IsNil());
  EXPECT_TRUE(VZkPointer(TokenItem::Make(kTokenIf)).GetRecord().IsNil());

  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(2, 5);
  field.AddLevel(3);
  VZkPointer f(field);
  EXPECT_EQ(f.GetRecord().PointerKind(), 0);
  EXPECT_EQ(f.GetRecord().Table(), 5);
  EXPECT_EQ(f.GetRecord().Field(), 2);
  EXPECT_EQ(f.GetRecord().PathLength(), 1);
  EXPECT_EQ(f.GetRecord().PathStep(0), 3);

  VZkPointer named(Name(std::string(40, 'n')), true);
  EXPECT_EQ(named.GetRecord().Scope(), kScopeInterprocess);
  EXPECT_EQ(named.GetRecord().Name()[0], 31);
  EXPECT_TRUE(VZkPointer(Name("v"), false, nullptr).GetRecord().IsNil());
}
