// Tree registry and the language's list operations on lists that no form shows.
#include "core/base/tree/VTreeCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/TreeStorage.h"
#include "core/base/tree/VTree.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {
namespace {

using mosa::VString;

const VString kNoName;

std::string Texts(const VTree* tree) {
  std::string out;
  for (int32_t i = 1; tree != nullptr && i <= tree->CountItems(); ++i) {
    if (!out.empty()) out += ",";
    out += tree->GetItem(i)->GetText().ToUTF8();
  }
  return out;
}

class VTreeCommandsTest : public ::testing::Test {
 protected:
  VTreeCommands& C() { return host.Commands(); }
  // A held list with items "a".."c" (references 1..3); "b" holds a held sub-list "b1","b2" (21, 22).
  int32_t MakeList(int32_t* subNumber = nullptr) {
    int32_t list = C().NewList(host.Context());
    int32_t sub = C().NewList(host.Context());
    C().AppendItem(list, VString("a"), 1, 0, false);
    C().AppendItem(sub, VString("b1"), 21, 0, false);
    C().AppendItem(sub, VString("b2"), 22, 0, false);
    C().AppendItem(list, VString("b"), 2, sub, true);
    C().AppendItem(list, VString("c"), 3, 0, false);
    if (subNumber != nullptr) *subNumber = sub;
    return list;
  }
  TreeTestHost host;
};

TEST_F(VTreeCommandsTest, NumbersAreNeverGivenTwice) {
  VTree* t1 = new VTree(host.Context());
  VTree* t2 = new VTree(host.Context());
  VTree* t3 = new VTree(host.Context());
  EXPECT_EQ(t1->GetTreeID(), 1);
  EXPECT_EQ(t2->GetTreeID(), 2);
  EXPECT_EQ(t3->GetTreeID(), 3);
  EXPECT_EQ(C().RegisterTree(t2), 2);
  int64_t watched = 0;
  EXPECT_TRUE(t3->GetWatchedPropertyValue(2, watched));
  EXPECT_EQ(watched, 3);
  EXPECT_FALSE(t3->GetWatchedPropertyValue(5, watched));
  t2->Release();
  EXPECT_EQ(C().FindTree(2), nullptr);
  VTree* t4 = new VTree(host.Context());
  EXPECT_EQ(t4->GetTreeID(), 4);
  EXPECT_EQ(C().RegisterTree(nullptr), 0);
  VTree* loose = new VTree(nullptr);  // no context: no number
  EXPECT_EQ(loose->GetTreeID(), 0);
  // Another context has its own registry.
  VTree* other = new VTree(host.Context(1));
  EXPECT_EQ(other->GetTreeID(), 1);
  for (VTree* t : {t1, t3, t4, loose, other}) t->Release();
}

TEST_F(VTreeCommandsTest, IsListAndMenus) {
  int32_t list = C().NewList(host.Context());
  EXPECT_FALSE(C().IsList(0, nullptr));
  EXPECT_TRUE(C().IsList(list, host.Context()));
  C().FindTree(list)->SetMenuTree(true);
  EXPECT_FALSE(C().IsList(list, host.Context()));
  EXPECT_TRUE(C().IsList(list, nullptr));
  C().ClearList(list, false);
  EXPECT_FALSE(C().IsList(list, nullptr));
}

TEST_F(VTreeCommandsTest, BlobRecordsOfOtherVersionsAreNotRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t offset;
  } cases[] = {
      {"version 2", {'T', 'R', 'E', 'E', 0, 0, 0, 2, 0, 0, 0, 0}, 0},
      {"no known tag", {'J', 'U', 'N', 'K', 0, 0, 0, 1}, 0},
      {"offset beyond size + 10", {'T', 'R', 'E', 'E', 0, 0, 0, 1}, 8 + 11},
      {"negative offset", {'T', 'R', 'E', 'E', 0, 0, 0, 1}, -1},
  };
  for (const Case& c : cases) {
    Handle h = NewHandle(Size(c.bytes.size()));
    std::memcpy(*h, c.bytes.data(), c.bytes.size());
    int32_t number = 99, offset = c.offset;
    C().LoadListFromBlob(h, number, offset, host.Context());
    EXPECT_EQ(number, 0) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
    DisposeHandle(h);
  }
}

TEST_F(VTreeCommandsTest, WriteTreeThenLoadListFromBlob) {
  int32_t list = MakeList();
  CHandleBuffer buffer;
  buffer.InitWrite(true, false);
  buffer.BufferWriteLong(12345);  // something before the list
  EXPECT_TRUE(C().WriteTree(buffer, list));
  ASSERT_EQ(buffer.error, 0);
  Handle h = buffer.DetachHandle();
  int32_t number = 0, offset = 4;
  C().LoadListFromBlob(h, number, offset, host.Context());
  ASSERT_NE(number, 0);
  EXPECT_NE(number, list);
  EXPECT_EQ(offset, int32_t(GetHandleSize(h)));
  EXPECT_EQ(Texts(C().FindTree(number)), "a,b,c");
  EXPECT_EQ(Texts(C().FindTree(number)->GetItem(2)->GetSubTree()), "b1,b2");
  DisposeHandle(h);
  C().ClearList(number, true);
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, ChoiceLists) {
  host.choiceLists[5] = {"x", "y"};
  host.choiceNames["Colours"] = 5;
  EXPECT_EQ(C().GetChoiceList(0, host.Context()), nullptr);
  EXPECT_EQ(C().GetChoiceList(-1, host.Context()), nullptr);
  int32_t number = 7;
  C().GetChoiceListNumber(-1, number, host.Context());
  EXPECT_EQ(number, 0);
  EXPECT_EQ(host.choiceLoads, 0);

  C().GetChoiceListNumberByName(VString("Colours"), number, host.Context());
  ASSERT_NE(number, 0);
  EXPECT_TRUE(C().FindTree(number)->IsHeld());
  EXPECT_EQ(Texts(C().FindTree(number)), "x,y");
  int32_t untouched = 55;
  C().GetChoiceListNumberByName(VString("None"), untouched, host.Context());
  EXPECT_EQ(untouched, 55);
  C().ClearList(number, false);

  std::vector<VString> texts = {VString("one"), VString("two")};
  C().ArrayToList(texts, VString("Numbers"), nullptr, host.Context());
  EXPECT_EQ(host.tableChanges, (std::vector<int32_t>{-1}));
  std::vector<VString> back;
  std::vector<int32_t> references;
  C().ListToArray(VString("Numbers"), back, &references, host.Context());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].ToUTF8(), "two");
  EXPECT_EQ(references, (std::vector<int32_t>{10, 20}));  // the test store numbers items by tens
}

TEST_F(VTreeCommandsTest, ListProperties) {
  int32_t list = C().NewList(host.Context());
  VTree* tree = C().FindTree(list);
  tree->SetLineHeight(30);
  C().SetListProperties(list, 2, 0, false, 0, true, false, true, true, true, true, false);
  int32_t appearance = 0, icon = -1, lineHeight = 0;
  bool dbl = true, multiple = false, editable = true;
  C().GetListProperties(list, appearance, icon, lineHeight, dbl, multiple, editable);
  EXPECT_EQ(appearance, 2);
  EXPECT_EQ(icon, 0);
  EXPECT_EQ(lineHeight, 30);  // a given 0 leaves it
  EXPECT_FALSE(dbl);
  EXPECT_TRUE(multiple);
  EXPECT_FALSE(editable);
  EXPECT_FALSE(tree->IsEditableDefined());
  EXPECT_FALSE(tree->IsIconDefined());
  int32_t outside = 77;
  C().GetListProperties(999, outside, outside, outside, dbl, multiple, editable);
  EXPECT_EQ(outside, 77);
  C().ClearList(list, false);
}

TEST_F(VTreeCommandsTest, AppendAndInsertItems) {
  int32_t sub = 0;
  int32_t list = MakeList(&sub);
  VTree* tree = C().FindTree(list);
  EXPECT_EQ(Texts(tree), "a,b,c");
  EXPECT_TRUE(tree->GetItem(1)->IsEditable());
  EXPECT_FALSE(tree->GetItem(2)->IsCollapsed());  // appended expanded
  EXPECT_EQ(tree->GetItem(2)->GetSubTree(), C().FindTree(sub));

  // Its own number as sub-list: nothing attached, still true.
  EXPECT_TRUE(C().AppendItem(list, VString("d"), 4, list, false));
  EXPECT_FALSE(tree->GetItem(4)->HasSubTree());
  // A sub-list that holds the list: refused as a cycle.
  EXPECT_FALSE(C().AppendItem(sub, VString("loop"), 5, list, false));

  // Inserting before an item of the sub-list goes into the sub-list; not editable.
  EXPECT_TRUE(C().InsertItem(list, kNoName, 22, false, VString("new"), 30, nullptr, 0));
  EXPECT_EQ(Texts(C().FindTree(sub)), "b1,new,b2,loop");
  VTreeItem* inserted = C().RetainTargetItem(list, kNoName, 0, false, nullptr);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->GetID(), 30);  // the last added item of the designated list
  EXPECT_FALSE(inserted->IsEditable());
  inserted->Release();
  EXPECT_FALSE(C().InsertItem(list, kNoName, 999, false, VString("none"), 31, nullptr, 0));
  C().ClearList(list, true);
  C().ClearList(sub, true);
}

TEST_F(VTreeCommandsTest, ReferenceZeroMeansDifferentItems) {
  int32_t list = MakeList();
  // The last added item is "c"; make "a" the last added by inserting before it.
  C().InsertItem(list, kNoName, 1, false, VString("first"), 9, nullptr, 0);
  C().SetItemParameterLong(list, kNoName, 0, false, nullptr, VString("k"), 5);
  int32_t value = 0;
  C().GetItemParameterLong(list, kNoName, 9, false, nullptr, VString("k"), value);
  EXPECT_EQ(value, 5);
  // SetItem with reference 0 changes the last item of the top level.
  EXPECT_TRUE(C().SetItem(list, kNoName, 0, false, VString("C"), 33, -1, true, nullptr));
  EXPECT_EQ(Texts(C().FindTree(list)), "first,a,b,C");
  EXPECT_EQ(C().FindTree(list)->GetItem(4)->GetID(), 33);
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, SetItemAttachesAndDetachesSubLists) {
  int32_t sub = 0;
  int32_t list = MakeList(&sub);
  VTree* tree = C().FindTree(list);
  EXPECT_TRUE(C().SetItem(list, kNoName, 3, false, VString("c"), 3, sub, false, nullptr));
  EXPECT_EQ(tree->GetItem(3)->GetSubTree(), C().FindTree(sub));
  EXPECT_TRUE(tree->GetItem(3)->IsCollapsed());
  EXPECT_FALSE(C().SetItem(sub, kNoName, 21, false, VString("b1"), 21, list, true, nullptr));  // cycle
  EXPECT_TRUE(C().SetItem(list, kNoName, 2, false, VString("b"), 2, 0, true, nullptr));
  EXPECT_FALSE(tree->GetItem(2)->HasSubTree());
  C().ClearList(list, true);
  C().ClearList(sub, true);
}

TEST_F(VTreeCommandsTest, DeleteItemKeepsOrEmptiesSubLists) {
  int32_t list = MakeList();
  VTree* tree = C().FindTree(list);
  // An unheld sub-list made below "c".
  VTree* lower = tree->GetItem(3)->RetainSubTree();
  lower->AddItem(VString("c1"), 31, 0, nullptr, 0)->Release();
  int32_t lowerNumber = lower->GetTreeID();
  lower->Release();
  C().DeleteItem(list, kNoName, false, 3, false, nullptr);
  EXPECT_EQ(Texts(tree), "a,b");
  ASSERT_NE(C().FindTree(lowerNumber), nullptr);  // kept alive as a list of its own
  EXPECT_TRUE(C().FindTree(lowerNumber)->IsHeld());
  EXPECT_EQ(C().FindTree(lowerNumber)->CountParents(), 0);
  C().ClearList(lowerNumber, false);
  EXPECT_EQ(C().FindTree(lowerNumber), nullptr);

  int32_t sub = tree->GetItem(2)->GetSubTree()->GetTreeID();
  C().DeleteItem(list, kNoName, false, 2, true, nullptr);
  ASSERT_NE(C().FindTree(sub), nullptr);  // still held by the language, but emptied
  EXPECT_EQ(C().FindTree(sub)->CountItems(), 0);
  C().ClearList(sub, false);
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, CountsGetItemAndPositions) {
  int32_t list = MakeList();
  VTree* tree = C().FindTree(list);
  tree->GetItem(2)->SetCollapsed(true);
  int32_t count = 0;
  C().CountItems(list, kNoName, true, count, nullptr);
  EXPECT_EQ(count, 5);
  C().CountItems(list, kNoName, false, count, nullptr);
  EXPECT_EQ(count, 3);

  int32_t reference = 0, subNumber = -1;
  bool expanded = true;
  VString text;
  C().GetItem(list, kNoName, 2, false, reference, &text, true, subNumber, true, expanded, nullptr);
  EXPECT_EQ(reference, 2);
  EXPECT_EQ(text.ToUTF8(), "b");
  EXPECT_EQ(subNumber, tree->GetItem(2)->GetSubTree()->GetTreeID());
  EXPECT_FALSE(expanded);

  // Asking for a hidden item's position opens its ancestors.
  int32_t position = 0;
  C().GetItemPosition(list, kNoName, 22, position, nullptr);
  EXPECT_EQ(position, 4);
  EXPECT_FALSE(tree->GetItem(2)->IsCollapsed());
  int32_t parent = -1;
  C().GetItemParent(list, kNoName, 22, false, nullptr, parent);
  EXPECT_EQ(parent, 2);
  C().GetItemParent(list, kNoName, 2, false, nullptr, parent);
  EXPECT_EQ(parent, 0);
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, PendingSelectionsOfUndisplayedLists) {
  int32_t list = MakeList();
  VTree* tree = C().FindTree(list);
  C().SelectItemsByPosition(list, kNoName, {0, 6}, nullptr);
  EXPECT_FALSE(tree->HasPendingPositions());
  C().SelectItemsByPosition(list, kNoName, {4}, nullptr);
  std::vector<int32_t> selected;
  C().GetSelectedItems(list, kNoName, selected, false, nullptr);
  EXPECT_EQ(selected, (std::vector<int32_t>{4}));
  C().GetSelectedItems(list, kNoName, selected, true, nullptr);
  EXPECT_EQ(selected, (std::vector<int32_t>{22}));

  C().SelectItemsByReference(list, {3}, nullptr);
  C().GetSelectedItems(list, kNoName, selected, false, nullptr);
  EXPECT_EQ(selected, (std::vector<int32_t>{5}));
  VTreeItem* current = C().RetainTargetItem(list, kNoName, 0, true, nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetID(), 3);
  current->Release();
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, ParametersAndFinding) {
  int32_t list = MakeList();
  C().SetItemParameterValue(list, kNoName, 2, false, nullptr, VString("Colour"), VString("red"));
  C().SetItemParameterReal(list, kNoName, 2, false, nullptr, VString("Weight"), 1.5);
  std::vector<VString> names, values;
  C().GetItemParameterArrays(list, kNoName, 2, false, nullptr, names, &values);
  ASSERT_EQ(names.size(), 2u);  // "DistantChildrenID" (set by attaching the sub-list) is left out
  EXPECT_EQ(names[0].ToUTF8(), "Colour");
  EXPECT_EQ(values[0].ToUTF8(), "red");
  double weight = 0;
  C().GetItemParameterReal(list, kNoName, 2, false, nullptr, VString("Weight"), weight);
  EXPECT_EQ(weight, 1.5);

  std::vector<int32_t> results = {-7};
  int32_t first = 0;
  C().FindItems(list, kNoName, list, VString("zz@"), true, &results, true, first, nullptr, nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(results, (std::vector<int32_t>{-7}));
  results.clear();
  C().FindItems(list, kNoName, list, VString("b@"), true, &results, true, first, nullptr, nullptr);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(results, (std::vector<int32_t>{2, 21, 22}));
  C().ClearList(list, true);
}

TEST_F(VTreeCommandsTest, CopyListCopiesItemsAndFlags) {
  int32_t list = MakeList();
  C().FindTree(list)->GetItem(1)->SetCollapsed(false);
  int32_t copy = 0;
  C().CopyList(list, copy, nullptr);
  ASSERT_NE(copy, 0);
  VTree* c = C().FindTree(copy);
  EXPECT_TRUE(c->IsHeld());
  EXPECT_EQ(Texts(c), "a,b,c");
  EXPECT_FALSE(c->GetItem(1)->IsCollapsed());
  EXPECT_NE(c->GetItem(2)->GetSubTree(), C().FindTree(list)->GetItem(2)->GetSubTree());
  C().ClearList(copy, true);
  EXPECT_EQ(C().FindTree(copy), nullptr);
  C().CopyList(12345, copy, nullptr);
  EXPECT_EQ(copy, 0);
  C().ClearList(list, true);
}

}  // namespace
}  // namespace oldmosa
