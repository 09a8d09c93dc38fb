// The registry of the program's creators of streamed call-back objects, and results made by the caller.
#include <gtest/gtest.h>

#include "platform/dbmg/tests/DBZkQueryFixture.h"
#include "platform/mosa/core/VPtrStream.h"

namespace dbmg::test {
namespace {

int gExpressionReads = 0;

DBZkLanguageExpression* ReadExpression(mosa::VStream* stream) {
  ++gExpressionReads;
  if (stream->GetLong() != 42) return nullptr;
  return new FakeExpression([](CDBZkRecord*, VError*) { return nullptr; });
}

DBZkArrayOfValues* ReadArray(mosa::VStream* stream, VError* err) {
  int32_t n = stream->GetLong();
  if (stream->GetLastError() != VE_OK || n < 0 || n > 4) {
    *err = mosa::VE_MOSA_MEMORY_FULL;
    return nullptr;
  }
  std::vector<int64_t> v;
  for (int32_t i = 0; i < n; ++i) v.push_back(stream->GetLong());
  return new FakeArray(v);
}

TEST(DBZkCreators, RegisteredCreatorsReadTheirObjects) {
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  std::vector<uint8_t> bytes{42, 0, 0, 0};
  mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
  in.OpenReading();
  VError err = VE_OK;
  mgr->RegisterLanguageExpressionCreator(nullptr);
  EXPECT_EQ(mgr->ReadLanguageExpression(&in, &err), nullptr);
  EXPECT_EQ(err, DBZkError(kErrNotSupported));

  mgr->RegisterLanguageExpressionCreator(&ReadExpression);
  // The registry is the program's: another manager object finds the creator.
  Ref<CDBZkManager> other(CDBZkManager::New());
  DBZkLanguageExpression* e = other->ReadLanguageExpression(&in, &err);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(err, VE_OK);
  e->Release();
  EXPECT_EQ(other->ReadLanguageExpression(&in, &err), nullptr);  // the stream is used up
  EXPECT_NE(err, VE_OK);
  EXPECT_EQ(gExpressionReads, 2);
  mgr->RegisterLanguageExpressionCreator(nullptr);

  mgr->RegisterArrayOfValuesCreator(mosa::FourCC("dsvv"), &ReadArray);
  std::vector<uint8_t> array{2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
  mosa::VPtrStream a(array.data(), int64_t(array.size()));
  a.OpenReading();
  Ref<DBZkArrayOfValues> values(mgr->ReadArrayOfValues(mosa::FourCC("dsvv"), &a, &err));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->GetCount(), 2);
  mosa::VPtrStream b(array.data(), int64_t(array.size()));
  b.OpenReading();
  EXPECT_EQ(mgr->ReadArrayOfValues(mosa::FourCC("dscv"), &b, &err), nullptr);
  EXPECT_EQ(err, DBZkError(kErrNotSupported));
  std::vector<uint8_t> lying{99, 0, 0, 0};
  mosa::VPtrStream c(lying.data(), int64_t(lying.size()));
  c.OpenReading();
  EXPECT_EQ(mgr->ReadArrayOfValues(mosa::FourCC("dsvv"), &c, &err), nullptr);
  EXPECT_EQ(err, mosa::VE_MOSA_MEMORY_FULL);
  mgr->RegisterArrayOfValuesCreator(mosa::FourCC("dsvv"), nullptr);
}

TEST_F(ThreeTables, AResultMadeByTheCallerHoldsWhatItWasGiven) {
  VError err = VE_OK;
  Ref<CDBZkSelection> all(customers->SelectAllRecords(ctx.Get(), &err));
  Ref<CDBZkSet> locked(customers->NewSet());
  locked->Add(cust[1]);
  Ref<CDBZkQueryResult> r(customers->NewQueryResult(all.Get(), nullptr, locked.Get(), nullptr));
  EXPECT_EQ(r->GetSelection(), all.Get());
  EXPECT_EQ(r->GetCount(), 5);
  EXPECT_EQ(r->GetLockedSet(), locked.Get());
  EXPECT_EQ(r->GetSet(), nullptr);
  Ref<CDBZkQueryResult> empty(customers->NewQueryResult(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(empty->GetCount(), 0);
}

}  // namespace
}  // namespace dbmg::test
