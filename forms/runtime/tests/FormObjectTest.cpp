// Form objects: construction from definitions, line geometry, update batching, filters; the
// object iterator, lookups, references and tab order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/runtime/FormDefinition.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "forms/runtime/VFormObjectIterator.h"
#include "forms/runtime/VFormObjectRef.h"
#include "language/values/VariableTables.h"

namespace {

// A context that records what it is asked to redraw.
class RecordingContext : public VFormContext {
 public:
  RecordingContext() : VFormContext(nullptr, nullptr) {}
  void InvalidateRect(const Rect& r) override { rects.push_back(r); }
  void InvalidateRects(const std::vector<Rect>& parts) override { rects.insert(rects.end(), parts.begin(), parts.end()); }
  std::vector<Rect> rects;
};

TEST(FormObjectTest, SizingModesComeFromTheSizingBits) {
  struct Case {
    uint8_t sizing;
    int32_t h, v;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0, 1}, {8, 0, 2}, {12, 0, 1}, {14, 2, 1}};
  for (const Case& c : cases) {
    FormObjectDefinition d;
    d.kind = 5;
    d.sizing = c.sizing;
    VFormObject o(nullptr, &d, 0);
    EXPECT_EQ(o.GetHorizontalSizing(), c.h) << int(c.sizing);
    EXPECT_EQ(o.GetVerticalSizing(), c.v) << int(c.sizing);
  }
}

TEST(FormObjectTest, ANewObjectStartsEnabledUninstalledWithoutHotPartOrDialect) {
  FormObjectDefinition text;
  text.kind = 5;
  text.dialect = 7;  // not read for texts
  VFormObject o(nullptr, &text, 1);
  EXPECT_TRUE(o.IsEnabled());
  EXPECT_FALSE(o.IsInstalled());
  EXPECT_EQ(o.GetHotPart(), -1);
  EXPECT_EQ(o.GetDialect(), -2);
  EXPECT_TRUE(o.GetTitle().IsEmpty());
  EXPECT_TRUE(o.GetTitleReference().IsNull());
  EXPECT_NE(o.GetDataSource(), nullptr);
  FormObjectDefinition variable;
  variable.kind = kFormKindVariable;
  variable.dialect = 7;
  variable.shortcutKeyCode = 65;
  variable.hideFocusRing = 1;
  VFormObject v(nullptr, &variable, 0);
  EXPECT_EQ(v.GetDialect(), 7);
  EXPECT_EQ(v.GetShortcutKeyCode(), 65);
  EXPECT_FALSE(v.HasFocusRing());
  EXPECT_FALSE(v.GetUUID() == o.GetUUID());
  FormObjectDefinition field;
  field.kind = kFormKindField;
  field.shortcutKeyCode = 65;
  VFormObject f(nullptr, &field, 0);
  EXPECT_EQ(f.GetShortcutKeyCode(), 0);
}

TEST(FormObjectTest, ThinLinesPaintTheirPenSizeInTheirDirection) {
  struct Case {
    int16_t top, bottom, left, right, pen;
    uint8_t direction;
    int16_t paintedTop, paintedBottom, paintedLeft, paintedRight;
  };
  const Case cases[] = {
      {10, 10, 0, 50, 3, 0, 10, 13, 0, 50},   // horizontal, downwards
      {10, 10, 0, 50, 3, 1, 7, 10, 0, 50},    // horizontal, upwards
      {10, 11, 0, 50, 0, 0, 10, 11, 0, 50},   // pen 0 counts as 1
      {10, 12, 0, 50, 3, 0, 10, 12, 0, 50},   // height 2 is not thin
      {0, 40, 5, 5, 2, 1, 0, 40, 3, 5},       // vertical, leftwards
      {0, 40, 5, 4, -2, 0, 0, 40, 5, 6},      // negative width, pen -2 counts as 1
  };
  for (const Case& c : cases) {
    FormObjectDefinition d;
    d.kind = kFormKindLine;
    d.rect = Rect{c.top, c.left, c.bottom, c.right};
    d.colors = new FormColorRecord;
    d.colors->penSize = c.pen;
    d.lineDirection = c.direction;
    VFormObject line(nullptr, &d, 0);
    Rect r = line.GetObjectRect(false);
    EXPECT_EQ(r.top, c.paintedTop);
    EXPECT_EQ(r.bottom, c.paintedBottom);
    EXPECT_EQ(r.left, c.paintedLeft);
    EXPECT_EQ(r.right, c.paintedRight);
  }
}

TEST(FormObjectTest, UpdatesBatchUntilDisplayed) {
  RecordingContext context;
  FormDefinitionMaker maker(1);
  maker.Add(1, 5, u"t", 10, 20, 30, 60);
  maker.Add(1, 5, u"other", 0, 0, 5, 5).flags = kFormObjectHidden;
  ASSERT_TRUE(context.LoadDefinition(maker.Take()));
  VFormObject* o = context.GetPageObjects()->object;
  o->DoInstall(false);
  o->InvalidateLayout(false);
  o->AccumulateUpdateRect(Rect{1, 1, 2, 2}, false);  // the whole object stays pending
  EXPECT_TRUE(o->NeedsUpdate());
  o->UpdateDisplay();
  ASSERT_EQ(context.rects.size(), 1u);
  EXPECT_EQ(context.rects[0].top, 10);
  EXPECT_EQ(context.rects[0].right, 60);
  EXPECT_FALSE(o->NeedsUpdate());
  o->AccumulateUpdateRect(Rect{1, 2, 3, 4}, false);  // taken unchanged
  EXPECT_EQ(o->GetPendingUpdate().left, 2);
  o->AccumulateUpdateRect(Rect{0, 5, 8, 9}, false);  // then united
  EXPECT_EQ(o->GetPendingUpdate().top, 0);
  EXPECT_EQ(o->GetPendingUpdate().right, 9);
  context.rects.clear();
  o->UpdateDisplay();
  ASSERT_EQ(context.rects.size(), 1u);
  EXPECT_EQ(context.rects[0].top, 10);
  EXPECT_EQ(context.rects[0].left, 22);
  EXPECT_EQ(context.rects[0].bottom, 18);
  EXPECT_EQ(context.rects[0].right, 29);
  // Hiding marks the object for update; hiding again changes nothing.
  o->SetHidden(true);
  EXPECT_TRUE(o->NeedsUpdate());
  o->UpdateDisplay();
  context.rects.clear();
  o->SetHidden(true);
  EXPECT_FALSE(o->NeedsUpdate());
  // Objects of another page are not visible.
  context.SetCurrentPage(2);
  EXPECT_FALSE(o->IsVisibleInContext(true));
}

TEST(FormObjectTest, FiltersPassEverythingWithAllOnesOrAllAreaBits) {
  VFormContext context(nullptr, nullptr);
  FormDefinitionMaker maker(1);
  maker.Add(1, 6, u"line", 0, 0, 0, 10);
  maker.Add(1, 1, u"field", 0, 0, 10, 10);
  ASSERT_TRUE(context.LoadDefinition(maker.Take()));
  for (FormObjectDefinition* d = context.GetPageObjects(); d != nullptr; d = d->next) {
    EXPECT_TRUE(d->object->MatchesFilter(-1));
    EXPECT_TRUE(d->object->MatchesFilter(0xF));
    EXPECT_FALSE(d->object->MatchesFilter(0x1));  // no list markers: no area
    EXPECT_TRUE(d->object->MatchesFilter(0x11));  // inverted
    EXPECT_FALSE(d->object->MatchesFilter(0x1F));
  }
  // Bit 7 lets filled kinds through.
  EXPECT_FALSE(context.GetPageObjects()->object->MatchesFilter(0x81));
  EXPECT_TRUE(context.GetPageObjects()->next->object->MatchesFilter(0x81));
}

// ---- Iteration and lookup

FormDefinition* FourPages() {
  FormDefinitionMaker maker(3);
  maker.Add(0, 5, u"title", 0, 0, 10, 100);
  maker.Add(0, 5, u"footer", 200, 0, 210, 100);
  maker.Add(1, 1, u"field1", 20, 0, 40, 100);
  maker.Add(2, 1, u"field2", 20, 0, 40, 100);
  maker.Add(2, 9, u"button12", 30, 50, 60, 150);
  maker.Add(3, 1, u"field3", 20, 0, 40, 100);
  return maker.Take();
}

std::vector<std::string> Visit(VFormContext* context, VFormObjectRef* reference) {
  std::vector<std::string> names;
  for (VFormObjectIterator it(context, reference); !it.AtEnd() && names.size() < 100; it.Next()) {
    mosa::VString n;
    it.Current()->GetName(n);
    names.push_back(n.ToUTF8() + "@" + std::to_string(it.GetPage()));
  }
  return names;
}

TEST(FormIterationTest, EveryPageIsVisitedOnceWhateverPageIsCurrent) {
  using Names = std::vector<std::string>;
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(FourPages()));
  context.SetCurrentPage(2);
  const Names all{"title@0", "footer@0", "field1@1", "field2@2", "button12@2", "field3@3"};
  EXPECT_EQ(Visit(&context, nullptr), all);
  VFormObjectRef* star = new VFormObjectRef(mosa::VString(u"*"), false);
  EXPECT_EQ(Visit(&context, star), all);
  star->Release();
  VFormObjectRef* fields = new VFormObjectRef(mosa::VString(u"field@"), false);
  EXPECT_EQ(Visit(&context, fields), (Names{"field1@1", "field2@2", "field3@3"}));
  fields->Release();
  VFormObjectRef* none = new VFormObjectRef(mosa::VString(u"nothing"), false);
  VFormObjectIterator empty(&context, none);
  none->Release();
  EXPECT_EQ(empty.Current(), nullptr);
  VFormObjectIterator nothing(nullptr, nullptr);
  EXPECT_TRUE(nothing.AtEnd());
}

TEST(FormIterationTest, UniqueNamesCountOnFromTheTrailingNumber) {
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(FourPages()));
  struct Case {
    const char16_t* in;
    const char* out;
  };
  const Case cases[] = {
      {u"", ""},
      {u"button12", "button13"},
      {u"field", "field4"},  // field1 .. field3 are taken
      {u"title", "title1"},
      {u"x99999999999999999999", "x1"},  // a number beyond 32 bits starts again
  };
  for (const Case& c : cases) EXPECT_EQ(MakeUniqueObjectName(&context, mosa::VString(c.in)).ToUTF8(), c.out);
  ASSERT_NE(FindObjectByName(&context, mosa::VString(u"FIELD2")), nullptr);
  VFormObject* button = FindObjectByName(&context, mosa::VString(u"button12"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FindObjectByUUID(&context, button->GetUUID()), button);
}

TEST(FormIterationTest, VariableReferencesKeepThirtyOneCharacters) {
  mosa::VString forty(u"abcdefghijabcdefghijabcdefghijabcdefghij");
  VFormObjectRef* reference = new VFormObjectRef(forty, true);
  ASSERT_FALSE(reference->DesignatesByName());
  const PointerRecord& r = reference->GetVariable()->GetRecord();
  EXPECT_EQ(r.Name()[0], 31);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Name() + 1), 31), "abcdefghijabcdefghijabcdefghija");
  EXPECT_FALSE(reference->IsEmpty());
  reference->Release();
  VFormObjectRef* empty = new VFormObjectRef(mosa::VString(), false);
  EXPECT_TRUE(empty->IsEmpty());
  empty->Release();
}

TEST(FormIterationTest, LookupsByPointAndTabOrderFollowTheCurrentPageList) {
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(FourPages()));
  context.SetCurrentPage(2);
  VFormObject* object = nullptr;
  int32_t row = 0;
  EXPECT_FALSE(context.FindObjectAt(Point{35, 60}, false, &object, &row));  // field2 and button12 overlap
  ASSERT_NE(object, nullptr);
  mosa::VString name;
  object->GetName(name);
  EXPECT_EQ(name.ToUTF8(), "button12");
  EXPECT_EQ(row, -1);
  object->GetDefinition()->flags = kFormObjectHidden;  // a hidden object contains no point
  EXPECT_EQ(FindTopObjectAt(&context, Point{35, 60}, false), FindObjectByName(&context, mosa::VString(u"field2")));
  object->GetDefinition()->flags = 0;

  // Tab order: texts are not enterable.
  VFormObject* field2 = FindObjectByName(&context, mosa::VString(u"field2"));
  EXPECT_EQ(NextEnterableObject(&context, nullptr, false), field2);
  EXPECT_EQ(NextEnterableObject(&context, field2, false), object);
  EXPECT_EQ(NextEnterableObject(&context, object, false), nullptr);
  EXPECT_EQ(NextEnterableObject(&context, object, true), field2);
  EXPECT_EQ(PreviousEnterableObject(&context, field2, true), object);
  EXPECT_EQ(PreviousEnterableObject(&context, field2, false), nullptr);

  // One enterable object: backwards with wrap finds it, forwards with wrap from it nothing.
  context.SetCurrentPage(1);
  VFormObject* field1 = FindObjectByName(&context, mosa::VString(u"field1"));
  EXPECT_EQ(PreviousEnterableObject(&context, field1, true), field1);
  FormDefinitionMaker maker(1);
  maker.Add(1, 1, u"only", 0, 0, 10, 10);
  VFormContext single(nullptr, nullptr);
  ASSERT_TRUE(single.LoadDefinition(maker.Take()));
  VFormObject* only = single.GetPageObjects()->object;
  EXPECT_EQ(PreviousEnterableObject(&single, only, true), only);
  EXPECT_EQ(NextEnterableObject(&single, only, true), nullptr);
  EXPECT_EQ(FindContextBySerial(&single, single.GetSerial()), &single);
  EXPECT_EQ(FindContextBySerial(&single, context.GetSerial()), nullptr);
}

}  // namespace
