// Stacks: order, growth by 10, failed growth, empty pops, owned objects.
#include "core/base/containers/VStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

TEST(VStack, TypedStacksPopInReverseOrder) {
  VWordStack words;
  VRealStack reals;
  VByteStack bytes;
  VLongStack longs;
  for (int i = 1; i <= 11; ++i) {
    words.Push(int16_t(-i));
    reals.Push(i + 0.5);
    bytes.Push(uint8_t(200 + i));
    longs.Push(100000 * i);
    EXPECT_EQ(words.GetCapacity(), i <= 10 ? 10 : 20);
  }
  for (int i = 11; i >= 1; --i) {
    EXPECT_EQ(words.Pop(), -i);
    EXPECT_EQ(reals.Pop(), i + 0.5);
    EXPECT_EQ(bytes.Pop(), 200 + i);
    EXPECT_EQ(longs.Pop(), 100000 * i);
  }
  EXPECT_TRUE(words.IsEmpty());
  EXPECT_EQ(words.Pop(), 0);
  EXPECT_EQ(reals.Pop(), 0.0);
  EXPECT_EQ(words.GetCount(), 0);
  EXPECT_EQ(words.GetCapacity(), 20);  // never shrinks
}

TEST(VStack, FailedGrowthStoresNothing) {
  VLongStack stack;
  for (int i = 0; i < 10; ++i) stack.Push(i);
  MacMemorySetFailAfter(0);
  stack.Push(99);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(stack.GetCount(), 10);
  EXPECT_EQ(stack.GetCapacity(), 10);
  EXPECT_EQ(stack.Pop(), 9);
  stack.Push(7);
  stack.Push(8);
  EXPECT_EQ(stack.Pop(), 8);
  EXPECT_EQ(stack.Pop(), 7);
}

struct Counted : VObject {
  explicit Counted(int* deaths) : fDeaths(deaths) {}
  ~Counted() override { ++*fDeaths; }
  int* fDeaths;
};

TEST(VObjectStack, DestroysWhatIsLeftOnIt) {
  int deaths = 0;
  Counted* popped = nullptr;
  {
    VObjectStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    std::vector<std::unique_ptr<Counted>> forgotten;
    for (int i = 0; i < 12; ++i) {
      forgotten.push_back(std::make_unique<Counted>(&deaths));
      stack.Push(forgotten.back().get());
    }
    popped = static_cast<Counted*>(stack.Pop());
    forgotten.back().release();
    stack.Clear();  // forgets without destroying
    EXPECT_EQ(deaths, 0);
    forgotten.clear();
    EXPECT_EQ(deaths, 11);
    deaths = 0;
    stack.Push(new Counted(&deaths));
    stack.Push(new Counted(&deaths));
  }
  EXPECT_EQ(deaths, 2);
  delete popped;
}

}  // namespace
}  // namespace oldmosa
