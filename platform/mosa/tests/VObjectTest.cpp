#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/mosa/core/VInterlocked.h"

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

TEST(Interlocked, CountsFromSeveralThreadsAndExchanges) {
  int32_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        mosa::VInterlocked::Increment(&counter);
        mosa::VInterlocked::Decrement(&counter);
        mosa::VInterlocked::Increment(&counter);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(mosa::VInterlocked::Exchange(&counter, 1), 40000);
  EXPECT_EQ(mosa::VInterlocked::CompareExchange(&counter, 2, 9), 1);  // not 2: unchanged
  EXPECT_EQ(mosa::VInterlocked::CompareExchange(&counter, 1, 9), 1);
  EXPECT_EQ(counter, 9);
}

TEST(ErrorCode, ComponentInHighWordNumberInLowWord) {
  mosa::VError e = mosa::MakeVError(mosa::FourCC("dbmg"), 1066);
  EXPECT_EQ(uint64_t(e), 0x64626D6700000000ull + 1066);
  EXPECT_EQ(mosa::ComponentFromVError(e), mosa::FourCC("dbmg"));
  EXPECT_EQ(mosa::NumberFromVError(e), 1066);
  EXPECT_EQ(mosa::NumberFromVError(mosa::MakeVError(mosa::FourCC("ZkRT"), -20003)), -20003);
}

}  // namespace
