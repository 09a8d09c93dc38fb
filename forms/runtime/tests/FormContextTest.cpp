// Form contexts: page lists, coordinates, markers, watch items and the shared drawing resources.
#include <gtest/gtest.h>

#include <vector>

#include "core/graphics/VPainter.h"
#include "forms/runtime/FormDefinition.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "platform/mosa/core/VValue.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

std::vector<std::u16string> Walk(FormObjectDefinition* first) {
  std::vector<std::u16string> names;
  for (FormObjectDefinition* d = first; d != nullptr && names.size() < 100; d = d->next) {
    names.emplace_back(d->name.View());
  }
  return names;
}

FormDefinition* PagedForm(bool withPageZero) {
  FormDefinitionMaker maker(3);
  if (withPageZero) {
    maker.Add(0, 5, u"zeroA", 0, 0, 10, 10);
    maker.Add(0, 5, u"zeroB", 0, 0, 10, 10);
  }
  maker.Add(1, 1, u"one", 0, 0, 10, 10);
  maker.Add(2, 1, u"twoA", 0, 0, 10, 10);
  maker.Add(2, 1, u"twoB", 0, 0, 10, 10);
  return maker.Take();
}

TEST(FormContextTest, PagesLinkPageZeroBeforeTheCurrentPage) {
  using Names = std::vector<std::u16string>;
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(PagedForm(true)));
  EXPECT_EQ(context.GetCurrentPage(), 1);
  EXPECT_EQ(Walk(context.GetPageObjects()), (Names{u"zeroA", u"zeroB", u"one"}));
  context.SetCurrentPage(2);
  EXPECT_EQ(Walk(context.GetPageObjects()), (Names{u"zeroA", u"zeroB", u"twoA", u"twoB"}));
  context.SetCurrentPage(0);  // clears page 0's link
  EXPECT_EQ(Walk(context.GetPageObjects()), (Names{u"zeroA", u"zeroB"}));
  context.SetCurrentPage(3);  // an empty page: page 0 alone
  EXPECT_EQ(Walk(context.GetPageObjects()), (Names{u"zeroA", u"zeroB"}));
  // Every definition points at its live object, made with its page.
  auto* form = static_cast<FormDefinition*>(context.GetDefinition());
  ASSERT_NE(form->pages[2].first->object, nullptr);
  EXPECT_EQ(form->pages[2].first->object->GetDefinition(), form->pages[2].first);
  EXPECT_EQ(form->pages[2].first->object->GetPage(), 2);

  VFormContext bare(nullptr, nullptr);
  ASSERT_TRUE(bare.LoadDefinition(PagedForm(false)));
  EXPECT_EQ(Walk(bare.GetPageObjects()), (Names{u"one"}));
  // A bare chain is not a form.
  auto* chain = new FormObjectDefinition;
  chain->kind = 5;
  VFormContext other(nullptr, nullptr);
  EXPECT_FALSE(other.LoadDefinition(chain));
  EXPECT_FALSE(other.HasDefinition());
}

TEST(FormContextTest, WindowRectanglesAddTheOriginAndClamp) {
  VFormContext context(nullptr, nullptr);
  context.SetContentOrigin(100, 50);
  struct Case {
    Rect in, out;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {60, 120, 80, 140}},
      {{32760, 32760, 32767, 32767}, {32767, 32767, 32767, 32767}},
      {{-32768, -32768, 0, 0}, {-32718, -32668, 50, 100}},
  };
  for (const Case& c : cases) {
    Rect r = context.FormToWindowRect(c.in, -1);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(r.right, c.out.right);
  }
  context.SetContentOrigin(-32000, -32000);
  Rect low = context.FormToWindowRect(Rect{-32000, -32000, 0, 0}, -1);
  EXPECT_EQ(low.top, -32768);
  EXPECT_EQ(low.left, -32768);
}

TEST(FormContextTest, MarkersAreOrderedHeaderDetailBreakFooter) {
  VFormContext context(nullptr, nullptr);
  int16_t m[4] = {5, -3, -7, 2};  // footer, header, detail, break
  context.AdjustMarkers(m);
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[2], 1);
  EXPECT_EQ(m[3], 2);
  EXPECT_EQ(m[0], 5);
  int16_t n[4] = {0, 10, 5, 0};
  context.AdjustMarkers(n);
  EXPECT_EQ(n[2], 11);
  EXPECT_EQ(n[3], 11);
  EXPECT_EQ(n[0], 11);
}

TEST(FormContextTest, WatchItemsNameThePagesAndTheKind) {
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(PagedForm(true)));
  mosa::VString label(u"unchanged");
  context.GetWatchInfo(3, label);
  EXPECT_EQ(label.ToUTF8(), "Is DialZk");
  context.GetWatchInfo(9, label);
  EXPECT_EQ(label.ToUTF8(), "Is DialZk");
  EXPECT_EQ(context.GetWatchValue(0), nullptr);
  std::unique_ptr<mosa::VValueSingle> pages(context.GetWatchValue(1));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetLong(), 3);
  EXPECT_EQ(context.GetWatchIcon(), 501);
  EXPECT_EQ(context.GetWatchCount(), 5);
}

TEST(FormContextTest, PainterAndGraphicContextAreSharedByTheRootOneAtATime) {
  VFormContext root(nullptr, nullptr);
  // The graphic context draws into the form's port.
  GWorldPtr world = nullptr;
  Rect bounds = {0, 0, 100, 100};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  oldmosa::VPainter* p = root.RetainPainter();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(root.RetainPainter(), p);
  EXPECT_EQ(root.RetainGraphicContext(world), nullptr);  // painter held twice
  EXPECT_EQ(root.GetPainterUses(), 2);
  root.ReleasePainter();
  mosa::VGraphicContext* gc = root.RetainGraphicContext(world);  // held once: given up
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(root.GetPainterUses(), 0);
  EXPECT_EQ(root.RetainPainter(), nullptr);
  root.ReleaseGraphicContext(gc);
  EXPECT_EQ(root.GetGraphicContextUses(), 0);
  DisposeGWorld(world);

  // Enclosed contexts use their root's painter.
  FormDefinitionMaker maker(1);
  maker.Add(1, 11, u"sub1", 0, 0, 50, 50);
  maker.Add(1, 11, u"sub2", 60, 0, 110, 50);
  ASSERT_TRUE(root.LoadDefinition(maker.Take()));
  VFormObject* sub1 = root.GetPageObjects()->object;
  VFormObject* sub2 = root.GetPageObjects()->next->object;
  VFormContext inner1(nullptr, nullptr, sub1, false);
  VFormContext inner2(nullptr, nullptr, sub2, false);
  oldmosa::VPainter* shared = inner1.RetainPainter();
  EXPECT_EQ(inner2.RetainPainter(), shared);
  EXPECT_EQ(root.GetPainterUses(), 2);
  inner1.ReleasePainter();
  inner2.ReleasePainter();
  EXPECT_EQ(root.GetPainterUses(), 0);
  // An enclosed context's content lies at its subform object, converted by the owner.
  root.SetContentOrigin(10, 20);
  inner2.SetContentWidth(30);
  inner2.SetContentHeight(40);
  Rect content = inner2.GetClippedContentRect(false);
  EXPECT_EQ(content.top, 80);
  EXPECT_EQ(content.left, 10);
  EXPECT_EQ(content.bottom, 120);
  EXPECT_EQ(content.right, 40);
}

TEST(FormContextTest, SerialsAreUniqueAndIncreasing) {
  VFormContext a(nullptr, nullptr);
  VFormContext b(nullptr, nullptr);
  EXPECT_GT(b.GetSerial(), a.GetSerial());
}

}  // namespace
