// Positions that finding items gives: in a shown hierarchical list, or over all items.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/VTree.h"
#include "core/base/tree/VTreeCommands.h"

namespace oldmosa {
namespace {

using mosa::VString;

// A host whose one view link is a hierarchical list area that may know its own positions.
class ViewHost : public TreeTestHost {
 public:
  ETreeDisplayKind GetDisplayKind(IDisplayLink* link) override {
    return link == view ? ETreeDisplayKind::kViewArea : ETreeDisplayKind::kOther;
  }
  bool GetViewItemPosition(IDisplayLink* link, VTreeItem* item, int32_t& position) override {
    if (link != view || !viewKnows) return false;
    position = 100 + item->GetID();
    return true;
  }
  IDisplayLink* view = nullptr;
  bool viewKnows = false;
};

TEST(VTreeFindPositions, AllItemsWithoutAViewVisibleOrTheViewsOwnWithOne) {
  ViewHost host;
  VTreeCommands& c = host.Commands();
  int32_t list = c.NewList(host.Context());
  int32_t sub = c.NewList(host.Context());
  c.AppendItem(list, VString("a"), 1, 0, false);
  c.AppendItem(sub, VString("b1"), 21, 0, false);
  c.AppendItem(sub, VString("b2"), 22, 0, false);
  c.AppendItem(list, VString("b"), 2, sub, true);
  c.AppendItem(list, VString("c"), 3, 0, false);
  VTree* tree = c.FindTree(list);
  ASSERT_NE(tree, nullptr);
  tree->GetItem(2)->SetCollapsed(true);

  auto find = [&](const char* pattern) {
    std::vector<int32_t> results;
    int32_t first = 0;
    c.FindItems(list, VString(), list, VString(pattern), true, &results, false, first, nullptr, nullptr);
    return results;
  };
  // No display: "c" comes after the hidden b1 and b2.
  EXPECT_EQ(find("c"), (std::vector<int32_t>{5}));
  EXPECT_EQ(find("b@"), (std::vector<int32_t>{2}));  // a collapsed item's items are not searched

  RecordingLink link;
  host.view = &link;
  link.SetTree(tree);
  EXPECT_EQ(find("c"), (std::vector<int32_t>{3}));  // the view's visible position
  host.viewKnows = true;
  EXPECT_EQ(find("c"), (std::vector<int32_t>{103}));
  link.SetTree(nullptr);

  EXPECT_EQ(VTreeCommands::GetListItemDisplayPosition(nullptr, tree->GetItem(1), nullptr), 0);
  c.ClearList(list, true);
}

}  // namespace
}  // namespace oldmosa
