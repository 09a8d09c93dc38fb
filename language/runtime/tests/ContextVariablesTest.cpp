// Variables by scope: owners and frames, references and their comparison, name records, the
// system variables and per-form variables.
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueText.h"

using namespace runtime_test;

namespace {

class ContextVariablesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MakeRoot(fDatabase);
    fContext = static_cast<VDBLanguageContext_interpreted*>(MakeContext(fDatabase.root));
    ASSERT_NE(fContext, nullptr);
  }
  void TearDown() override {
    fContext->Release();
    fDatabase.root->Release();
    RuntimeTest::TearDown();
  }
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext_interpreted* fContext = nullptr;
};

}  // namespace

TEST_F(ContextVariablesTest, SystemVariablesOfANewContext) {
  uint8_t field = 0, record = 0;
  fContext->GetFieldAndRecordDelimiters(&field, &record);
  EXPECT_EQ(field, 9);
  EXPECT_EQ(record, 13);
  struct Expected {
    const char* name;
    uint8_t kind;
  } expected[] = {{"OK", kValueLong},         {"Document", kValueText}, {"FldDelimit", kValueLong},
                  {"RecDelimit", kValueLong}, {"Error", kValueLong},    {"Error line", kValueLong},
                  {"Error method", kValueText}};
  for (const Expected& e : expected) {
    ValueCell value;
    bool declared = false;
    ASSERT_TRUE(fContext->LookupVariable(kScopeProcess, PName(e.name), 0, &value, &declared, nullptr, nullptr))
        << e.name;
    EXPECT_EQ(value.Kind(), e.kind) << e.name;
    EXPECT_TRUE(declared) << e.name;
  }
  EXPECT_FALSE(fContext->GetOKVariable());
  fContext->SetOKVariable(1);
  EXPECT_TRUE(fContext->GetOKVariable());
  // Declared system variables keep their kind: a text is refused by the long integer.
  ValueCell text;
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("x"), text), 0);
  EXPECT_EQ(fContext->StoreVariable(kScopeProcess, PName("FldDelimit"), 0, &text, 0, nullptr, nullptr), -2);
  ClearValueCell(text);
  // A delimiter that cannot be read gives 0.
  VZkVariables* process = fContext->GetProcessVariables();
  process->RemoveVariables(fContext->GetNameComparator(), PName("RECdelimit"));
  fContext->GetFieldAndRecordDelimiters(&field, &record);
  EXPECT_EQ(field, 9);
  EXPECT_EQ(record, 0);
}

TEST_F(ContextVariablesTest, ScopesReachTheirTables) {
  ValueCell v = LongCell(5);
  EXPECT_EQ(fContext->StoreVariable(kScopeLocal, PName("$i"), 0, &v, 0, nullptr, nullptr), -1);  // no frame
  VZkVariables* locals1 = new VZkVariables(false);
  VZkVariables* locals2 = new VZkVariables(false);
  int record1 = 0, record2 = 0;
  int32_t frame1 = fContext->GetLocalStack()->PushFrame(&record1, locals1, nullptr);
  ASSERT_EQ(fContext->StoreVariable(kScopeLocal, PName("$i"), 0, &v, 0, nullptr, nullptr), 0);
  int32_t frame2 = fContext->GetLocalStack()->PushFrame(&record2, locals2, nullptr);
  ValueCell out;
  EXPECT_FALSE(fContext->LookupVariable(kScopeLocal, PName("$i"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fContext->LookupVariable(kScopeLocal, PName("$i"), frame1, &out, nullptr, nullptr, nullptr));
  EXPECT_EQ(out.longint.value, 5);
  // References to one local made in two frames differ; with either owner 0 they match.
  PointerRecord inFrame2, inFrame1;
  ASSERT_TRUE(fContext->MakeVariableReference(kScopeLocal, PName("$i"), -1, inFrame2));
  EXPECT_EQ(inFrame2.Owner(), frame2);
  fContext->GetLocalStack()->PopFrame();
  ASSERT_TRUE(fContext->MakeVariableReference(kScopeLocal, PName("$i"), -1, inFrame1));
  EXPECT_EQ(inFrame1.Owner(), frame1);
  EXPECT_FALSE(fContext->ArePointersEqual(inFrame1, inFrame2));
  PointerRecord anyFrame = inFrame1;
  anyFrame.SetOwner(0);
  EXPECT_TRUE(fContext->ArePointersEqual(anyFrame, inFrame2));
  EXPECT_TRUE(fContext->ArePointersEqual(inFrame1, anyFrame));
  fContext->GetLocalStack()->PopFrame();
  locals1->Release();
  locals2->Release();

  // Interprocess variables are the root's: another context of the root sees them.
  ASSERT_EQ(fContext->AssignVariable(kScopeInterprocess, PName("shared"), 0, &v), 0);
  VDBLanguageContext* other = MakeContext(fDatabase.root);
  EXPECT_TRUE(other->LookupVariable(kScopeInterprocess, PName("shared"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_FALSE(other->LookupVariable(kScopeProcess, PName("nothere"), 0, &out, nullptr, nullptr, nullptr));
  // A process variable of the other context through its id.
  ASSERT_EQ(other->StoreVariable(kScopeProcess, PName("mine"), 0, &v, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(fContext->LookupVariable(kScopeProcess, PName("mine"), int32_t(other->GetId()), &out, nullptr, nullptr,
                                       nullptr));
  EXPECT_FALSE(fContext->LookupVariable(kScopeProcess, PName("mine"), 0, &out, nullptr, nullptr, nullptr));
  other->Release();
  EXPECT_EQ(fContext->DeclareVariable(9, PName("x"), kValueLong, 0), -1);
  EXPECT_FALSE(fContext->RegisterVariable(kScopeProcess, PName("missing")));
}

TEST_F(ContextVariablesTest, AnOwnerOfNoLiveContextGivesAnUndefinedCell) {
  ValueCell out = LongCell(3);
  bool declared = false;
  EXPECT_FALSE(fContext->LookupVariable(kScopeProcess, PName("OK"), int32_t((999u << 10) | 1u), &out, &declared,
                                        nullptr, nullptr));
  EXPECT_EQ(out.Kind(), kValueUndefined);
  EXPECT_TRUE(declared);
  ValueCell v = LongCell(1);
  EXPECT_EQ(fContext->StoreVariable(kScopeProcess, PName("OK"), int32_t((999u << 10) | 1u), &v, 0, nullptr, nullptr), -1);
  EXPECT_EQ(fContext->AssignVariable(kScopeProcess, PName("OK"), int32_t((999u << 10) | 1u), &v), -1);
  EXPECT_EQ(fContext->GetVariableFlagsByOwner(kScopeProcess, PName("OK"), int32_t((999u << 10) | 1u)), nullptr);
  uint16_t* flags = fContext->GetVariableFlagsByOwner(kScopeProcess, PName("OK"), 0);
  ASSERT_NE(flags, nullptr);
  EXPECT_NE(*flags & kVariableDeclared, 0);
}

TEST_F(ContextVariablesTest, ReferencesAndTheirComparison) {
  PointerRecord r;
  ASSERT_TRUE(fContext->MakeVariableReference(kScopeProcess, PName(std::string(40, 'v')), 3, r));
  EXPECT_EQ(r.PointerKind(), 1);
  EXPECT_EQ(r.Name()[0], 31);
  EXPECT_EQ(r.ElementIndex(), 3);
  EXPECT_EQ(uint32_t(r.Owner()), fContext->GetId());
  uint8_t scope = 0, name[16];
  int32_t element = 0;
  ASSERT_TRUE(fContext->ReadVariableReference(r, &scope, name, sizeof name, &element));
  EXPECT_EQ(scope, kScopeProcess);
  EXPECT_EQ(name[0], 15);
  EXPECT_EQ(element, 3);

  // Names compare through the collator: case does not count.
  PointerRecord a, b;
  fContext->MakeVariableReference(kScopeProcess, PName("Total"), -1, a);
  fContext->MakeVariableReference(kScopeProcess, PName("TOTAL"), -1, b);
  EXPECT_TRUE(fContext->ArePointersEqual(a, b));
  b.SetElementIndex(2);
  EXPECT_FALSE(fContext->ArePointersEqual(a, b));

  // A null variable pointer equals a table pointer to table 0, field 0, not to table 3.
  PointerRecord nullVariable, table0, table3;
  fContext->MakeVariableReference(kScopeProcess, PName(""), -1, nullVariable);
  std::memset(table0.bytes, 0, sizeof table0.bytes);
  std::memset(table3.bytes, 0, sizeof table3.bytes);
  table3.SetTable(3);
  EXPECT_TRUE(fContext->ArePointersEqual(nullVariable, table0));
  EXPECT_FALSE(fContext->ArePointersEqual(nullVariable, table3));
  EXPECT_FALSE(fContext->ReadVariableReference(table3, &scope, name, sizeof name, &element));
  Handle h = NewPointerRecordHandle(nullVariable);
  EXPECT_TRUE(fContext->ArePointerHandlesEqual(h, nullptr));
  EXPECT_TRUE(fContext->ArePointerHandlesEqual(nullptr, nullptr));
  DisposeHandle(h);

  // Made in an inner context, compared with the wrapping context's id: the same variable.
  VDBLanguageContext* wrapper = MakeContext(fDatabase.root);
  fContext->SetOwner(wrapper);
  PointerRecord inner, outer;
  fContext->MakeVariableReference(kScopeProcess, PName("v"), -1, inner);
  outer = inner;
  outer.SetOwner(int32_t(wrapper->GetId()));
  EXPECT_EQ(uint32_t(inner.Owner()), fContext->GetId());
  EXPECT_TRUE(fContext->ArePointersEqual(inner, outer));
  fContext->SetOwner(nullptr);
  EXPECT_FALSE(fContext->ArePointersEqual(inner, outer));
  wrapper->Release();
}

TEST_F(ContextVariablesTest, VariableNameRecords) {
  uint8_t buffer[40];
  int32_t written = -1;
  EXPECT_FALSE(fContext->WriteVariableName(1, PName("abc"), buffer, 4, &written));
  EXPECT_EQ(written, 0);
  ASSERT_TRUE(fContext->WriteVariableName(2, PName("abc"), buffer, 5, &written));
  EXPECT_EQ(written, 5);
  uint8_t scope = 9, name[32];
  int32_t consumed = -1;
  ASSERT_TRUE(fContext->ReadVariableName(buffer, 5, &consumed, &scope, name, sizeof name));
  EXPECT_EQ(scope, 2);
  EXPECT_EQ(consumed, 5);
  EXPECT_EQ(name[0], 3);
  const struct {
    std::vector<uint8_t> bytes;
  } refused[] = {{{0, 0}}, {{4, 1, 'a'}}, {{1, 5, 'a', 'b'}}};
  for (const auto& r : refused) {
    name[0] = 7;
    EXPECT_FALSE(fContext->ReadVariableName(r.bytes.data(), int32_t(r.bytes.size()), &consumed, &scope, name,
                                            sizeof name));
    EXPECT_EQ(scope, kScopeProcess);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(consumed, 0);
  }
}

TEST_F(ContextVariablesTest, FormVariablesAreNamedAndClearedByInstance) {
  mosa::VString first, second, prefix;
  fContext->MakeFormVariableName(0x1A, first);
  fContext->MakeFormVariableName(0x1A, second);
  VDBLanguageContext::MakeFormVariablePrefix(0x1A, prefix);
  EXPECT_EQ(first.ToUTF8(), "$form.1A.1");
  EXPECT_EQ(second.ToUTF8(), "$form.1A.2");
  EXPECT_EQ(prefix.ToUTF8(), "$form.1A.");
  ValueCell v = LongCell(1);
  for (const char* n : {"$form.1A.1", "$form.1A.2", "$form.1B.1"})
    ASSERT_EQ(fContext->StoreVariable(kScopeProcess, PName(n), 0, &v, 0, nullptr, nullptr), 0);
  fContext->ClearFormVariables(0x1A);
  ValueCell out;
  EXPECT_FALSE(fContext->LookupVariable(kScopeProcess, PName("$form.1A.2"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fContext->LookupVariable(kScopeProcess, PName("$form.1B.1"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fContext->LookupVariable(kScopeProcess, PName("OK"), 0, &out, nullptr, nullptr, nullptr));
}

TEST_F(ContextVariablesTest, PointedVariablesGiveTheirValues) {
  ValueCell v = LongCell(12);
  ASSERT_EQ(fContext->StoreVariable(kScopeProcess, PName("n"), 0, &v, 0, nullptr, nullptr), 0);
  PointerRecord r;
  fContext->MakeVariableReference(kScopeProcess, PName("n"), -1, r);
  ValueCell out;
  ASSERT_TRUE(fContext->GetVariableValue(r, out));
  EXPECT_EQ(out.longint.value, 12);
  ClearValueCell(out);
  fContext->MakeVariableReference(kScopeProcess, PName("none"), -1, r);
  EXPECT_FALSE(fContext->GetVariableValue(r, out));
}
