// Tree model: insertion positions, notifications through parent items, cycles, flags,
// lazy sub-trees, clearing, sorting, display links and the shared display state.
#include "core/base/tree/VTree.h"

#include <gtest/gtest.h>

#include <string>
#include <map>
#include <vector>

#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/VTreeCommands.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {
namespace {

using mosa::VString;

std::string Texts(const VTree* tree) {
  std::string out;
  for (int32_t i = 1; i <= tree->CountItems(); ++i) {
    if (!out.empty()) out += ",";
    out += tree->GetItem(i)->GetText().ToUTF8();
  }
  return out;
}

void Add(VTree* tree, const char* text, int32_t reference = 0, int32_t position = 0) {
  tree->AddItem(VString(text), reference, 0, nullptr, position)->Release();
}

TEST(VTree, InsertPositionsAppendOrInsertBefore) {
  struct Case {
    int32_t position;
    const char* expected;
  } cases[] = {
      {0, "a,b,c,X"}, {-1, "a,b,c,X"}, {4, "a,b,c,X"}, {99, "a,b,c,X"}, {1, "X,a,b,c"}, {3, "a,b,X,c"},
  };
  for (const Case& c : cases) {
    VTree* tree = new VTree(nullptr);
    Add(tree, "a");
    Add(tree, "b");
    Add(tree, "c");
    VTreeItem* x = new VTreeItem(VString("X"), 9, 0, nullptr, nullptr);
    tree->InsertItem(x, c.position);
    EXPECT_EQ(Texts(tree), c.expected) << "position " << c.position;
    EXPECT_EQ(x->GetParentTree(), tree);
    EXPECT_EQ(x->GetRefCount(), 2);  // ours and the tree's
    x->Release();
    tree->Release();
  }
}

TEST(VTree, PositionsOutsideGiveNothing) {
  VTree* tree = new VTree(nullptr);
  Add(tree, "a");
  Add(tree, "b");
  EXPECT_EQ(tree->RetainItem(0), nullptr);
  EXPECT_EQ(tree->RetainItem(3), nullptr);
  VTreeItem* foreign = new VTreeItem(nullptr);
  EXPECT_EQ(tree->GetItemIndex(foreign), 0);
  tree->RemoveItem(foreign, false);  // not in the tree: nothing changes
  EXPECT_EQ(tree->CountItems(), 2);
  foreign->Release();
  tree->RemoveItemAt(5, true);
  EXPECT_EQ(tree->CountItems(), 2);
  tree->Release();
}

// Root R shown by a link; R's item A holds S1; S1's item B holds S2.
struct ThreeLevels {
  ThreeLevels() {
    root = new VTree(nullptr);
    root->AddNewItem(0)->Release();
    a = root->GetItem(1);
    s1 = a->RetainSubTree();
    s1->AddNewItem(0)->Release();
    b = s1->GetItem(1);
    s2 = b->RetainSubTree();
    top.SetTree(root);
    top.changes.clear();
  }
  ~ThreeLevels() {
    top.SetTree(nullptr);
    s2->Release();
    s1->Release();
    root->Release();
  }
  VTree* root;
  VTreeItem* a;
  VTree* s1;
  VTreeItem* b;
  VTree* s2;
  RecordingLink top;
};

TEST(VTree, ChangesTwoLevelsDownReachTheRootsLinks) {
  ThreeLevels t;
  RecordingLink own;
  own.SetTree(t.s2);
  own.changes.clear();

  VTreeItem* x = t.s2->AddItem(VString("x"), 1, 0, nullptr, 0);
  t.s2->RemoveItem(x, false);
  using E = RecordingLink::Entry;
  std::vector<E> expectedTop = {E{t.root, x, 0, false}, E{t.root, x, 1, false}, E{t.root, x, 2, false},
                                E{t.root, nullptr, 3, false}};
  EXPECT_EQ(t.top.changes, expectedTop);
  std::vector<E> expectedOwn = {E{t.s2, x, 0, false}, E{t.s2, x, 1, false}, E{t.s2, x, 2, false},
                                E{t.s2, nullptr, 3, false}};
  EXPECT_EQ(own.changes, expectedOwn);
  EXPECT_EQ(x->GetParentTree(), nullptr);
  EXPECT_EQ(x->GetRefCount(), 2);  // removal without release left the tree's reference with us
  x->Release();
  x->Release();
  own.SetTree(nullptr);
}

TEST(VTree, ItemChangesNotifyChangeFive) {
  ThreeLevels t;
  t.b->SetText(VString("renamed"));
  t.b->SetFontStyle(1);
  t.b->SetEditable(true);  // no notification
  t.b->SetID(5);           // no notification
  EXPECT_EQ(t.top.Codes(), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(std::get<1>(t.top.changes[0]), t.b);
}

TEST(VTree, CyclesAreRefused) {
  ThreeLevels t;
  // S1 holds B; making S1 (or the root, which holds A two levels up) B's sub-tree is a cycle.
  EXPECT_FALSE(t.b->SetSubTree(t.s1));
  EXPECT_FALSE(t.b->SetSubTree(t.root));
  EXPECT_FALSE(t.a->SetSubTree(t.root));
  EXPECT_EQ(t.b->GetSubTree(), t.s2);
  EXPECT_EQ(t.root->CountParents(), 0);
  EXPECT_EQ(t.s1->CountParents(), 1);
  // The same tree again is accepted and changes nothing.
  EXPECT_TRUE(t.b->SetSubTree(t.s2));
  EXPECT_EQ(t.s2->CountParents(), 1);
}

TEST(VTree, OneTreeUnderTwoItemsNotifiesBoth) {
  VTree* left = new VTree(nullptr);
  VTree* right = new VTree(nullptr);
  VTree* shared = new VTree(nullptr);
  VTreeItem* l = left->AddNewItem(0);
  VTreeItem* r = right->AddNewItem(0);
  ASSERT_TRUE(l->SetSubTree(shared));
  ASSERT_TRUE(r->SetSubTree(shared));
  EXPECT_EQ(shared->CountParents(), 2);
  RecordingLink a, b;
  a.SetTree(left);
  b.SetTree(right);
  a.changes.clear();
  b.changes.clear();
  shared->AddNewItem(0)->Release();
  EXPECT_EQ(a.Codes(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(b.Codes(), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(l->SetSubTree(nullptr));
  EXPECT_EQ(shared->CountParents(), 1);
  a.SetTree(nullptr);
  b.SetTree(nullptr);
  l->Release();
  r->Release();
  shared->Release();
  left->Release();
  right->Release();
}

TEST(VTreeItem, NewItemFlagsAndFont) {
  VTreeItem* item = new VTreeItem(VString("t"), 3, 0, nullptr, nullptr);
  VTreeItem* blank = new VTreeItem(nullptr);
  for (VTreeItem* i : {item, blank}) {
    EXPECT_EQ(i->GetFlags(), 0x0C28u);
    EXPECT_TRUE(i->IsSelectable());
    EXPECT_TRUE(i->IsCollapsed());
    EXPECT_FALSE(i->IsEditable());
    EXPECT_FALSE(i->IsEnabled());
  }
  item->SetFont(-1);
  EXPECT_EQ(item->GetFont(), 0);
  EXPECT_EQ(item->GetFlags() & kTreeItemFontDefined, 0u);
  item->SetFont(0);
  EXPECT_NE(item->GetFlags() & kTreeItemFontDefined, 0u);
  item->SetEnabled(true);
  EXPECT_TRUE(item->IsEditable());
  item->Release();
  blank->Release();
}

TEST(VTreeItem, DistantChildrenAreNotCreated) {
  VTreeItem* item = new VTreeItem(nullptr);
  StoreLongInBag(item->GetCustomBagAddress(), VString("DistantChildrenID"), 7);
  EXPECT_EQ(item->RetainSubTree(), nullptr);
  EXPECT_FALSE(item->HasSubTree());
  VTree* tree = new VTree(nullptr);
  EXPECT_TRUE(item->SetSubTree(tree));
  int32_t distant = -1;
  EXPECT_TRUE(ReadLongFromBag(item->GetCustomBagAddress(), VString("DistantChildrenID"), distant));
  EXPECT_EQ(distant, 0);
  EXPECT_EQ(tree->GetRefCount(), 2);
  tree->Release();
  item->Release();  // releases the sub-tree too (checked by the sanitizer)
}

TEST(VTreeItem, SiblingsParentsAndCopies) {
  ThreeLevels t;
  t.s1->AddItem(VString("c"), 3, 0, nullptr, 0)->Release();
  VTreeItem* next = t.b->RetainNextSibling();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetText().ToUTF8(), "c");
  EXPECT_EQ(next->RetainNextSibling(), nullptr);
  VTreeItem* parent = next->RetainFirstSibling();
  EXPECT_EQ(parent, t.a);
  EXPECT_EQ(t.a->RetainParentItem(), nullptr);
  parent->Release();
  next->Release();

  // The copy constructor deep-copies sub-trees.
  t.s2->AddItem(VString("deep"), 4, 0, nullptr, 0)->Release();
  VTree* copy = new VTree(*t.root);
  ASSERT_EQ(copy->CountItems(), 1);
  VTree* c1 = copy->GetItem(1)->GetSubTree();
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(c1, t.s1);
  EXPECT_EQ(Texts(c1), Texts(t.s1));
  EXPECT_EQ(Texts(c1->GetItem(1)->GetSubTree()), "deep");
  EXPECT_TRUE(copy->ContainsItem(c1->GetItem(1)->GetSubTree()->GetItem(1), true));
  EXPECT_FALSE(copy->ContainsItem(t.s2->GetItem(1), true));
  copy->Release();
}

TEST(VTree, RemoveAllItemsRecursiveNotifiesOnce) {
  ThreeLevels t;
  t.s2->AddNewItem(0)->Release();
  t.s2->AddNewItem(0)->Release();
  VTreeItem* keep = t.s2->RetainItem(1);
  t.top.changes.clear();
  t.root->SetHeld(false);
  EXPECT_FALSE(t.root->RemoveAllItems(true, false, false, false, true));
  EXPECT_EQ(t.top.Codes(), (std::vector<int32_t>{8, 9}));
  EXPECT_TRUE(std::get<3>(t.top.changes[1]));
  EXPECT_EQ(t.root->CountItems(), 0);
  EXPECT_EQ(t.s1->CountItems(), 0);
  EXPECT_EQ(t.s2->CountItems(), 0);
  EXPECT_EQ(keep->GetParentTree(), nullptr);
  keep->Release();
}

TEST(VTree, RemoveAllItemsGivesBackTheHeldReference) {
  VTree* tree = new VTree(nullptr);
  tree->Retain();  // the held reference
  tree->SetHeld(true);
  RecordingLink view;
  view.SetTree(tree);
  VTree* holderTree = new VTree(nullptr);
  VTreeItem* holder = holderTree->AddNewItem(0);
  ASSERT_TRUE(holder->SetSubTree(tree));
  EXPECT_EQ(tree->GetRefCount(), 4);
  EXPECT_TRUE(tree->RemoveAllItems(false, true, true, true, false));
  EXPECT_FALSE(tree->IsHeld());
  EXPECT_EQ(view.GetTree(), nullptr);
  EXPECT_FALSE(holder->HasSubTree());
  EXPECT_EQ(tree->GetRefCount(), 1);
  tree->Release();
  holder->Release();
  holderTree->Release();
}

TEST(VTree, ClearingATreeHeldOnlyByItsViewsAndParents) {
  // Detaching the views and parents that hold the last references frees the tree at the end
  // of the call, not in the middle of it.
  {
    RecordingLink view;
    VTree* tree = new VTree(nullptr);
    view.SetTree(tree);
    tree->Release();
    tree->RemoveAllItems(false, true, false, false, true);
    EXPECT_EQ(view.GetTree(), nullptr);
  }
  VTree* holderTree = new VTree(nullptr);
  VTreeItem* holder = holderTree->AddNewItem(0);
  VTree* tree = holder->RetainSubTree();
  tree->AddNewItem(0)->Release();
  RecordingLink view;
  view.SetTree(tree);
  tree->Release();
  ASSERT_EQ(tree->GetRefCount(), 2);
  tree->RemoveAllItems(true, true, true, true, true);
  EXPECT_EQ(view.GetTree(), nullptr);
  EXPECT_FALSE(holder->HasSubTree());
  holder->Release();
  holderTree->Release();
}

TEST(VTree, SortOrdersEveryLevelAndNotifies) {
  VTree* tree = new VTree(nullptr);
  RecordingLink view;
  view.SetTree(tree);
  view.changes.clear();
  tree->Sort(true, nullptr);
  EXPECT_TRUE(view.changes.empty());  // never had an item

  Add(tree, "b");
  Add(tree, "C");
  Add(tree, "a");
  VTree* sub = tree->GetItem(1)->RetainSubTree();
  Add(sub, "z");
  Add(sub, "y");
  tree->Sort(true, nullptr);
  EXPECT_EQ(Texts(tree), "a,b,C");
  EXPECT_EQ(Texts(sub), "y,z");
  tree->Sort(false, nullptr);
  EXPECT_EQ(Texts(tree), "C,b,a");
  EXPECT_EQ(Texts(sub), "z,y");
  // A callback replaces the collator: byte order puts capitals first.
  tree->Sort(true, nullptr, [](VTreeItem* a, VTreeItem* b, bool) { return a->GetText().ToUTF8() < b->GetText().ToUTF8(); });
  EXPECT_EQ(Texts(tree), "C,a,b");

  tree->RemoveAllItems(false, false, false, false, false);
  view.changes.clear();
  tree->Sort(true, nullptr);
  EXPECT_EQ(view.Codes(), (std::vector<int32_t>{5}));
  sub->Release();
  view.SetTree(nullptr);
  tree->Release();
}

TEST(VTree, IteratorsWalkBothWays) {
  VTree* tree = new VTree(nullptr);
  VTreeItemIterator none(tree);
  EXPECT_EQ(none.Next(), nullptr);
  VTreeItemIterator null(nullptr);
  EXPECT_EQ(null.Next(), nullptr);
  Add(tree, "a");
  Add(tree, "b");
  std::string forward, backward;
  VTreeItemIterator it(tree);
  while (VTreeItem* i = it.Next()) forward += i->GetText().ToUTF8();
  VTreeItemReverseIterator rit(tree);
  while (VTreeItem* i = rit.Next()) backward += i->GetText().ToUTF8();
  EXPECT_EQ(forward, "ab");
  EXPECT_EQ(backward, "ba");
  tree->Release();
}

TEST(IDisplayLink, DetachReportsSevenThenSixAndReleases) {
  VTree* tree = new VTree(nullptr);
  RecordingLink link;
  link.SetTree(tree);
  EXPECT_EQ(link.changes.back(), (RecordingLink::Entry{tree, nullptr, 6, true}));
  EXPECT_EQ(tree->GetRefCount(), 2);
  tree->SetOwner(VString("List"), &link);
  link.changes.clear();
  link.SetTree(nullptr);
  using E = RecordingLink::Entry;
  EXPECT_EQ(link.changes, (std::vector<E>{E{tree, nullptr, 7, true}, E{nullptr, nullptr, 6, true}}));
  EXPECT_EQ(tree->GetRefCount(), 1);
  EXPECT_EQ(tree->CountLinks(), 0);
  EXPECT_EQ(tree->GetOwnerLink(), nullptr);
  EXPECT_TRUE(tree->GetOwnerName().IsEmpty());
  tree->Release();
}

TEST(IDisplayLink, MovingToAnotherTreeLeavesTheFirst) {
  VTree* first = new VTree(nullptr);
  VTree* second = new VTree(nullptr);
  {
    RecordingLink link;
    VTreeDisplayLinkManager::AddLink(first, &link);
    VTreeDisplayLinkManager::AddLink(second, &link);
    EXPECT_EQ(first->CountLinks(), 0);
    EXPECT_EQ(second->CountLinks(), 1);
    EXPECT_EQ(link.GetTree(), second);
    EXPECT_EQ(first->GetRefCount(), 1);
  }  // the link's destructor leaves the tree and releases it
  EXPECT_EQ(second->CountLinks(), 0);
  EXPECT_EQ(second->GetRefCount(), 1);
  first->Release();
  second->Release();
}

TEST(VTreeSynchronizableData, PendingSelections) {
  VTreeSynchronizableData d;
  d.AddPendingReference(4);
  d.AddPendingReference(5);
  int32_t value = -1;
  EXPECT_EQ(d.CountPendingReferences(), 1);
  d.GetPendingReference(1, value);
  EXPECT_EQ(value, 5);
  d.GetPendingReference(2, value);
  EXPECT_EQ(value, 0);
  d.AddPendingPosition(0);
  EXPECT_FALSE(d.HasPendingPositions());
  EXPECT_TRUE(d.HasPendingReferences());
  d.AddPendingPosition(2);  // a single selection replaces the references
  EXPECT_FALSE(d.HasPendingReferences());
  EXPECT_TRUE(d.HasPendingPositions());

  d.SetMultipleSelection(true);
  d.AddPendingReference(7);  // multiple: nothing is emptied
  d.AddPendingReference(7);
  d.AddPendingReference(8);
  EXPECT_EQ(d.CountPendingReferences(), 2);
  EXPECT_EQ(d.CountPendingPositions(), 1);

  VTreeSynchronizableData copy(d);
  EXPECT_TRUE(copy.GetMultipleSelection());
  EXPECT_FALSE(copy.HasPendingReferences());
  d.SetLineHeight(30);
  d.Reset();
  EXPECT_EQ(d.GetLineHeight(), 18);
  EXPECT_FALSE(d.IsMultipleSelectionDefined());
  EXPECT_TRUE(d.GetDoubleClickExpands());
  EXPECT_EQ(d.CountPendingReferences(), 0);
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

// Links classified by the test: kind, form, installed, definition flag, focus, name.
struct LinkFacts {
  ETreeDisplayKind kind;
  int form;
  bool installed, flagClear, focus;
  const char* name;
};

class FormHost : public TreeTestHost {
 public:
  VZkForm* Form(int i) { return reinterpret_cast<VZkForm*>(&forms[i]); }
  ETreeDisplayKind GetDisplayKind(IDisplayLink* link) override { return facts.at(link).kind; }
  bool BelongsToForm(IDisplayLink* link, VZkForm* form) override { return Form(facts.at(link).form) == form; }
  bool IsInstalled(IDisplayLink* link) override { return facts.at(link).installed; }
  bool IsDefinitionFlag1Clear(IDisplayLink* link) override { return facts.at(link).flagClear; }
  bool IsFocusObject(IDisplayLink* link) override { return facts.at(link).focus; }
  bool GetFormObjectName(IDisplayLink* link, mosa::VString& name) override {
    name = mosa::VString(facts.at(link).name);
    return true;
  }
  int forms[3] = {0, 0, 0};
  std::map<IDisplayLink*, LinkFacts> facts;
};

TEST(VTreeDisplayLinkManager, FindLinkForFormScoresViews) {
  FormHost host;
  VTree* tree = new VTree(nullptr);
  RecordingLink popUp, plain, focused, elsewhere;
  host.facts[&popUp] = {ETreeDisplayKind::kPopUpMenu, 0, true, true, false, "menu"};
  host.facts[&plain] = {ETreeDisplayKind::kViewArea, 0, true, true, false, "list"};
  host.facts[&focused] = {ETreeDisplayKind::kViewArea, 0, true, true, true, "List2"};
  host.facts[&elsewhere] = {ETreeDisplayKind::kViewArea, 1, true, true, true, "list"};
  for (RecordingLink* l : {&popUp, &plain, &focused, &elsewhere}) l->SetTree(tree);

  EXPECT_EQ(tree->FindLinkForForm(true, host.Form(0)), &focused);  // score 7 wins at once
  host.facts[&focused].installed = false;
  EXPECT_EQ(tree->FindLinkForForm(true, host.Form(0)), &plain);    // 6 beats 3
  EXPECT_EQ(tree->FindLinkForForm(true, host.Form(1)), &elsewhere);
  EXPECT_EQ(tree->FindLinkForForm(true, host.Form(2)), &popUp);    // no view of that form: the first other link
  EXPECT_EQ(tree->FindLinkByName(mosa::VString("LIST"), host.Form(1)), &elsewhere);
  EXPECT_EQ(tree->FindLinkByName(mosa::VString("menu"), nullptr), &popUp);
  EXPECT_EQ(tree->FindViewAreaByName(mosa::VString("menu"), nullptr), nullptr);

  popUp.SetTree(nullptr);
  for (RecordingLink* l : {&plain, &focused}) l->SetTree(nullptr);
  EXPECT_EQ(tree->FindLinkForForm(true, host.Form(0)), nullptr);  // only another form's view
  EXPECT_EQ(tree->FindLinkForForm(false, host.Form(0)), &elsewhere);
  elsewhere.SetTree(nullptr);
  tree->Release();
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

// Icons are counted tokens; fonts a two-entry table.
class IconFontHost : public TreeTestHost {
 public:
  VZkPictureProxy* NewIconProxy(VZkDatabase*, int32_t iconID) override {
    ++live;
    return reinterpret_cast<VZkPictureProxy*>(new int32_t(iconID));
  }
  VZkPictureProxy* CopyIconProxy(const VZkPictureProxy* icon) override {
    ++live;
    return reinterpret_cast<VZkPictureProxy*>(new int32_t(*reinterpret_cast<const int32_t*>(icon)));
  }
  void DeleteIconProxy(VZkPictureProxy* icon) override {
    --live;
    delete reinterpret_cast<int32_t*>(icon);
  }
  bool GetFontName(int32_t font, mosa::VString& name) override {
    if (font != 3) return false;
    name = mosa::VString("Geneva");
    return true;
  }
  int32_t GetFontID(const mosa::VString& name) override { return name.EqualToString(mosa::VString("Geneva")) ? 3 : -1; }
  int live = 0;
};

TEST(VTreeItem, IconIdsResolveByTheirHighWord) {
  IconFontHost host;
  struct Case {
    int32_t id;
    bool icon;
  } cases[] = {{0x00010080, true}, {0x00020005, true}, {0x00000007, true}, {0, false}, {0x00030001, false},
               {0x00010000, true}};
  for (const Case& c : cases) {
    VTreeItem* item = new VTreeItem(mosa::VString("i"), 1, c.id, nullptr, host.Context());
    EXPECT_EQ(item->GetIcon() != nullptr, c.icon) << std::hex << c.id;
    VTreeItem* copy = new VTreeItem(*item, nullptr);
    EXPECT_EQ(copy->GetIcon() != nullptr, c.icon);
    item->SetIconID(c.id, false);  // dropped, not resolved again
    EXPECT_EQ(item->GetIcon(), nullptr);
    item->Release();
    copy->Release();
  }
  VTreeItem* loose = new VTreeItem(mosa::VString("i"), 1, 0x00010080, nullptr, nullptr);
  EXPECT_EQ(loose->GetIcon(), nullptr);  // no context, no icon
  loose->Release();
  EXPECT_EQ(host.live, 0);
}

TEST(VTreeCommands, ItemFonts) {
  IconFontHost host;
  int32_t list = host.Commands().NewList(host.Context());
  host.Commands().AppendItem(list, mosa::VString("a"), 1, 0, false);
  mosa::VString name;
  EXPECT_EQ(host.Commands().GetItemFont(list, mosa::VString(), 1, false, nullptr, name), 0);
  EXPECT_TRUE(name.IsEmpty());
  mosa::VString geneva("Geneva");
  host.Commands().SetItemFont(list, mosa::VString(), 1, false, nullptr, 0, &geneva);
  EXPECT_EQ(host.Commands().GetItemFont(list, mosa::VString(), 1, false, nullptr, name), 3);
  EXPECT_EQ(name.ToUTF8(), "Geneva");
  mosa::VString empty;
  host.Commands().SetItemFont(list, mosa::VString(), 1, false, nullptr, 9, &empty);  // clears
  EXPECT_EQ(host.Commands().FindTree(list)->GetItem(1)->GetFlags() & kTreeItemFontDefined, 0u);
  host.Commands().ClearList(list, true);
}

}  // namespace
}  // namespace oldmosa
