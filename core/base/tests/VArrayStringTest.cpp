// String and picture arrays: ownership of element objects, search modes, sorting, streams.
#include "core/base/values/VArrayString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

std::string Text(const VString* s) {
  if (s == nullptr) return "(empty)";
  std::string out;
  for (int32_t i = 1; i <= s->GetLength(); ++i) out += char(s->GetUniChar(i));
  return out;
}

std::vector<std::string> Texts(const VArrayString& a) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= a.GetCount(); ++i) out.push_back(Text(a.GetStringPtr(i)));
  return out;
}

// b, (empty), a
VArrayString MakeSample() {
  VArrayString a(3);
  a.FromString(VStr<255>("b"), 1);
  a.FromString(VStr<255>("a"), 3);
  return a;
}

TEST(VArrayString, FindModesTreatEmptyElementsAsSmallest) {
  VArrayString a = MakeSample();
  VStr<255> key("a");
  struct Case {
    int32_t start;
    bool forward;
    int32_t mode, expect;
  };
  const Case cases[] = {
      {1, true, 1, 1}, {1, true, -1, 2}, {1, true, 0, 3},  {1, true, 2, 1},   {2, true, 2, 3},
      {3, false, -2, 3}, {3, false, -1, 2}, {2, true, 9, 2}, {4, true, 0, -1}, {0, true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.forward ? " fwd" : " back") << " mode " << c.mode);
    EXPECT_EQ(a.Find(key, c.start, c.forward, c.mode), c.expect);
  }
  EXPECT_EQ(a.FindValue(key, 1, true, 0), 3);
}

TEST(VArrayString, SortPutsEmptyElementsFirstAndKeepsOwnership) {
  VArrayString a = MakeSample();
  a.AppendString(VStr<255>("C"), false);
  a.Sort(false);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"(empty)", "a", "b", "C"}));
  a.SetSorted(true);
  EXPECT_EQ(a.FindSorted(VStr<255>("b")), 3);
  EXPECT_EQ(a.AppendString(VStr<255>("ab"), false), 3);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"(empty)", "a", "ab", "b", "C"}));
  // Deleting, shrinking, detaching and replacing give objects back exactly once (sanitizers).
  a.DeleteElements(2, 1);
  a.SetCount(2, false);
  a.SetCount(4, false);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"(empty)", "ab", "(empty)", "(empty)"}));
  std::unique_ptr<VString> detached(a.DetachString(2));
  EXPECT_EQ(Text(detached.get()), "ab");
  EXPECT_EQ(a.GetStringPtr(2), nullptr);
  EXPECT_EQ(a.DetachString(9), nullptr);
  a.SetObjectElement(new VStr<31>("x"), 1);
  a.SetObjectElement(new VStr<31>("y"), 1);
  a.SetObjectElement(new VStr<31>("z"), 7);  // no such element: deleted
  EXPECT_EQ(Text(a.GetStringPtr(1)), "y");
}

TEST(VArrayString, FromStringReplacesAnElementTooSmallForTheText) {
  VArrayString a(1);
  a.SetObjectElement(new VStr<3>("abc"), 1);
  VStr<255> longer("abcdefgh");
  a.FromString(longer, 1);
  EXPECT_EQ(Text(a.GetStringPtr(1)), "abcdefgh");
  EXPECT_GE(a.GetStringPtr(1)->GetCapacity(), 8);
  a.FromString(longer, 0);
  a.FromString(longer, 2);
  EXPECT_EQ(a.GetCount(), 1);
}

TEST(VArrayString, CloneAndCopyFromOwnSeparateStrings) {
  VArrayString a = MakeSample();
  std::unique_ptr<VValue> copy(a.Clone());
  auto* b = dynamic_cast<VArrayString*>(copy.get());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->GetStringPtr(1), a.GetStringPtr(1));
  a.FromString(VStr<255>("q"), 1);
  EXPECT_EQ(Texts(*b), (std::vector<std::string>{"b", "(empty)", "a"}));
  VArrayString c(2);
  c.FromString(VStr<255>("old"), 1);
  c.CopyFrom(*b);
  EXPECT_EQ(Texts(c), Texts(*b));
  EXPECT_NE(c.GetStringPtr(3), b->GetStringPtr(3));
}

TEST(VArrayString, StreamWritesKindsAndNullTags) {
  VArrayString one(1);
  Handle h = nullptr;
  ASSERT_EQ(one.WriteToHandle(h, 0), 0);
  ASSERT_EQ(GetHandleSize(h), 8);
  int32_t words[2];
  std::memcpy(words, *h, 8);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(uint32_t(words[1]), 0x4E554C4Cu);  // 'NULL'
  VArrayString back(3);
  back.FromString(VStr<255>("gone"), 1);
  ASSERT_EQ(back.ReadFromHandle(h, 0), 0);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetStringPtr(1), nullptr);
  DisposeHandle(h);

  VArrayString a = MakeSample();
  a.SetObjectElement(new VText(VStr<255>("t")), 2);
  h = nullptr;
  ASSERT_EQ(a.WriteToHandle(h, kValueStreamTag), 0);
  int32_t kind;
  std::memcpy(&kind, *h, 4);
  EXPECT_EQ(kind, 107);
  Handle body = NewHandle(GetHandleSize(h) - 4);
  std::memcpy(*body, *h + 4, size_t(GetHandleSize(body)));
  VArrayString c;
  ASSERT_EQ(c.ReadFromHandle(body, 0), 0);
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"b", "t", "a"}));
  EXPECT_EQ(c.GetStringPtr(2)->GetStringKind(), a.GetStringPtr(2)->GetStringKind());
  // Cut short: an error, and no half-read array.
  SetHandleSize(body, GetHandleSize(body) - 3);
  EXPECT_NE(c.ReadFromHandle(body, 0), 0);
  EXPECT_EQ(c.GetCount(), 0);
  DisposeHandle(body);
  DisposeHandle(h);
}

// A picture-data stand-in that counts its live instances.
class CountedPicture : public VValueSingle {
 public:
  static inline int live = 0;
  CountedPicture() { ++live; }
  CountedPicture(const CountedPicture& other) : VValueSingle(other) { ++live; }
  ~CountedPicture() override { --live; }
  VValue* Clone() const override { return new CountedPicture(*this); }
  bool IsConvertible() const override { return false; }
  int32_t GetValueKind() const override { return kValueKind_ImageData; }
  int32_t CompareTo(const VValue&) const override { return kValuesNotComparable; }
};

TEST(VArrayImage, OwnsItsPicturesAndRefusesOtherValues) {
  CountedPicture::live = 0;
  {
    VArrayImage a(3);
    a.SetImage(new CountedPicture, 1);
    CountedPicture original;
    a.AssignValue(original, 2);  // a clone is stored
    EXPECT_EQ(CountedPicture::live, 3);
    a.SetImage(new CountedPicture, 9);  // out of range: deleted
    a.SetObjectElement(new VStr<31>("no"), 3);  // not a picture: deleted
    EXPECT_EQ(a.GetImage(3), nullptr);
    EXPECT_EQ(CountedPicture::live, 3);
    a.AssignValue(VStr<255>("x"), 1);  // not a picture: the element is emptied
    EXPECT_EQ(a.GetImage(1), nullptr);
    EXPECT_EQ(CountedPicture::live, 2);
    std::unique_ptr<VValue> copy(a.Clone());
    EXPECT_EQ(CountedPicture::live, 3);
    Handle h = nullptr;
    EXPECT_EQ(a.WriteToHandle(h, 0), kErrNotImplemented);
    if (h != nullptr) DisposeHandle(h);
  }
  EXPECT_EQ(CountedPicture::live, 0);
}

}  // namespace
}  // namespace oldmosa
