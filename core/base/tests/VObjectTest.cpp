// Object root: persistence through handles and pointer blocks, the cleared allocator, warnings.
#include "core/base/memory/VObject.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/streams/VStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

// Saves a long and a word; reading fails when the tag is not the one written.
class Pair : public VObject {
 public:
  int32_t a = 0;
  int16_t b = 0;
  uint32_t lastTag = 0;
  VError ReadFromStream(VStream* s, uint32_t tag) override {
    lastTag = tag;
    a = s->ReadLong();
    b = s->ReadWord();
    return s->GetError();
  }
  VError WriteToStream(VStream* s, uint32_t tag) override {
    lastTag = tag;
    s->PutLong(a);
    s->PutWord(b);
    return s->GetError();
  }
};

class Silent : public VObject {
 public:
  VError WriteToStream(VStream*, uint32_t) override { return 0; }
};

constexpr uint32_t kTag = MacFourCC("VVAL");

TEST(VObject, WriteToHandleMakesHandleAndReadsBack) {
  Pair out;
  out.a = 0x01020304;
  out.b = -2;
  Handle h = nullptr;
  ASSERT_EQ(out.WriteToHandle(h, kTag), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 6);
  EXPECT_EQ(out.lastTag, kTag);

  Pair in;
  EXPECT_EQ(in.ReadFromHandle(h, kTag), 0);
  EXPECT_EQ(in.a, 0x01020304);
  EXPECT_EQ(in.b, -2);
  EXPECT_EQ(in.ReadFromPtr(*h, 6, kTag), 0);
  EXPECT_EQ(in.ReadFromPtr(*h, 5, kTag), kErrEndOfData);  // short block
  EXPECT_EQ(in.ReadFromHandle(nullptr, kTag), kErrEndOfData);

  // Writing over an existing, larger handle keeps its size.
  Handle big = NewHandleClear(10);
  ASSERT_EQ(out.WriteToHandle(big, kTag), 0);
  EXPECT_EQ(GetHandleSize(big), 10);
  EXPECT_EQ(std::memcmp(*big, *h, 6), 0);
  DisposeHandle(big);
  DisposeHandle(h);

  Silent silent;
  Handle none = nullptr;
  EXPECT_EQ(silent.WriteToHandle(none, kTag), 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(GetHandleSize(none), 0);
  DisposeHandle(none);
}

TEST(VObject, RootDoesNotImplementStreaming) {
  VObject root;
  Handle h = nullptr;
  EXPECT_EQ(root.WriteToHandle(h, 0), kErrNotImplemented);
  EXPECT_EQ(root.ReadFromHandle(h, 0), kErrNotImplemented);
  EXPECT_EQ(root.ReadFromPtr("ab", 2, 0), kErrNotImplemented);
  DisposeHandle(h);
  int32_t info = 77;
  EXPECT_EQ(root.GetObjectInfo(5, &info), 0);
  EXPECT_EQ(info, 0);

  Handle locked = NewHandle(4);
  HLock(locked);
  Pair p;
  EXPECT_EQ(p.WriteToHandle(locked, 0), kErrLocked);  // the object is never called
  EXPECT_EQ(p.lastTag, 0u);
  DisposeHandle(locked);
}

TEST(VObject, DefaultAssignmentWarnsThroughDebugStr) {
  VObject a, b;
  testing::internal::CaptureStderr();
  a = b;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning !!!\nUse of default = operator\nPlease fix this situation as soon as possible\n");
}


TEST(VObjectCleared, ClearsWholeWordsAndTrailingHalfWord) {
  for (size_t size : {size_t(6), size_t(7), size_t(24), size_t(27)}) {
    unsigned char* block = static_cast<unsigned char*>(VObjectCleared::operator new(size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < (size & ~size_t(1)); ++i) EXPECT_EQ(block[i], 0) << size << " @" << i;
    VObjectCleared::operator delete(block);
  }
}

TEST(VObject, AllocatesThroughTheRootAndInPlace) {
  Pair* p = new Pair;
  ASSERT_NE(p, nullptr);
  p->a = 3;
  delete p;
  alignas(Pair) unsigned char storage[sizeof(Pair)];
  Pair* q = new (storage) Pair;
  EXPECT_EQ(q->a, 0);
  q->~Pair();
}

}  // namespace
}  // namespace oldmosa
