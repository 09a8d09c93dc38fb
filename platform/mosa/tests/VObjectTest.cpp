#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

#include <gtest/gtest.h>

namespace {

struct Counted : mosa::IRefCountable {
  explicit Counted(int* deleted) : fDeleted(deleted) {}
  ~Counted() override { ++*fDeleted; }
  int* fDeleted;
};

TEST(RefCountable, ReleaseAtZeroDeletesOnce) {
  int deleted = 0;
  auto* c = new Counted(&deleted);
  EXPECT_EQ(c->GetRefCount(), 1);
  EXPECT_EQ(c->Retain(), 2);
  EXPECT_EQ(c->Release(), 1);
  EXPECT_EQ(deleted, 0);
  {
    mosa::VRefPtr<Counted> held = mosa::VRefPtr<Counted>::Retained(c);
    mosa::VRefPtr<Counted> copy = held;
    EXPECT_EQ(c->GetRefCount(), 3);
  }
  EXPECT_EQ(c->Release(), 0);
  EXPECT_EQ(deleted, 1);
}

struct Cleared : mosa::VObjectCleared {
  Cleared() : fSet(5) {}
  int32_t fSet;
  int32_t fUnset;  // left to the allocator
  void* fPtr;
};

TEST(ObjectCleared, FieldsTheConstructorLeavesStartAtZero) {
  for (int i = 0; i < 4; ++i) {  // reuse of freed storage must not show old bytes
    auto* c = new Cleared;
    EXPECT_EQ(c->fSet, 5);
    EXPECT_EQ(c->fUnset, 0);
    EXPECT_EQ(c->fPtr, nullptr);
    c->fUnset = 77;
    c->fPtr = c;
    delete c;
  }
  mosa::VString name;
  EXPECT_EQ(Cleared().DebugDump(name).ToUTF8(), "(anonymous namespace)::Cleared");
}

TEST(ErrorCode, ComponentInHighWordNumberInLowWord) {
  mosa::VError e = mosa::MakeVError(mosa::FourCC("dbmg"), 1066);
  EXPECT_EQ(uint64_t(e), 0x64626D6700000000ull + 1066);
  EXPECT_EQ(mosa::ComponentFromVError(e), mosa::FourCC("dbmg"));
  EXPECT_EQ(mosa::NumberFromVError(e), 1066);
  EXPECT_EQ(mosa::NumberFromVError(mosa::MakeVError(mosa::FourCC("ZkRT"), -20003)), -20003);
}

}  // namespace
