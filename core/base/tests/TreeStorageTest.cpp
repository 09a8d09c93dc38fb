// Stored forms of trees: bag form, tree records, the older list form and its conversion.
#include "core/base/tree/TreeStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/VTree.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {
namespace {

using mosa::VString;

// Text, reference, flags, style, icon and custom attributes of every item, depth first.
std::string Dump(const VTree* tree) {
  std::string out = "[";
  for (int32_t i = 1; i <= tree->CountItems(); ++i) {
    VTreeItem* item = tree->GetItem(i);
    char head[96];
    std::snprintf(head, sizeof head, "%s#%d f%03X s%d i%d", item->GetText().ToUTF8().c_str(), item->GetID(),
                  unsigned(item->GetFlags() & 0x7FF), item->GetFontStyle(), item->GetIconID());
    out += head;
    if (const mosa::VValueBag* bag = item->GetCustomBag()) {
      for (int32_t a = 1; a <= bag->GetAttributesCount(); ++a) {
        VString name, value;
        bag->GetNthAttribute(a, &name)->GetString(value);
        out += " " + name.ToUTF8() + "=" + value.ToUTF8();
      }
    }
    if (item->HasSubItems()) out += " " + Dump(item->GetSubTree());
    out += ";";
  }
  return out + "]";
}

// Three levels: a (b (c), d), e; with a custom bag, looks and display settings.
VTree* MakeThreeLevels() {
  VTree* tree = new VTree(nullptr);
  VTreeItem* a = tree->AddItem(VString("a"), 1, 0, nullptr, 0);
  VTreeItem* e = tree->AddItem(VString("e"), 5, 0, nullptr, 0);
  VTree* s1 = a->RetainSubTree();
  VTreeItem* b = s1->AddItem(VString("b"), 2, 0, nullptr, 0);
  s1->AddItem(VString("d"), 4, 0, nullptr, 0)->Release();
  VTree* s2 = b->RetainSubTree();
  VTreeItem* c = s2->AddItem(VString("c"), 3, 0, nullptr, 0);
  c->SetFontStyle(1);
  c->SetEditable(true);
  c->SetTip(VString("tip of c"));
  b->SetCollapsed(false);
  e->SetFont(4);
  StoreLongInBag(e->GetCustomBagAddress(), VString("n"), 42);
  tree->SetLineHeight(24);
  tree->SetEditable(true);
  tree->SetCustomLong(77);
  tree->SetDistantID(9);
  for (mosa::IRefCountable* r : std::vector<mosa::IRefCountable*>{a, e, s1, b, s2, c}) r->Release();
  return tree;
}

void ExpectSameSettings(const VTree* a, const VTree* b) {
  EXPECT_EQ(a->GetLineHeight(), b->GetLineHeight());
  EXPECT_EQ(a->GetEditable(), b->GetEditable());
  EXPECT_EQ(a->GetCustomLong(), b->GetCustomLong());
  EXPECT_EQ(a->GetDistantID(), b->GetDistantID());
}

std::vector<uint8_t> HandleBytes(Handle h) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

Handle NewHandleWith(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

TEST(TreeStorage, BagFormRoundTrip) {
  VTree* tree = MakeThreeLevels();
  mosa::VValueBag* bag = new mosa::VValueBag();
  tree->SaveToBag(*bag, nullptr);
  EXPECT_EQ(bag->GetElementsCount("TreeItem"), 2);
  EXPECT_EQ(bag->GetElementsCount("CustomData"), 1);
  VTree* back = new VTree(nullptr);
  back->LoadFromBag(*bag);
  EXPECT_EQ(Dump(back), Dump(tree));
  ExpectSameSettings(back, tree);
  VString tip;
  EXPECT_TRUE(back->GetItem(1)->GetSubTree()->GetItem(1)->GetSubTree()->GetItem(1)->GetTip(tip));
  EXPECT_EQ(tip.ToUTF8(), "tip of c");
  bag->Release();
  back->Release();
  tree->Release();
}

TEST(TreeStorage, EmptyTreesAndEmptySubTreesSaveNoElements) {
  VTree* tree = new VTree(nullptr);
  mosa::VValueBag* bag = new mosa::VValueBag();
  tree->SaveToBag(*bag, nullptr);
  EXPECT_EQ(bag->GetAttributesCount(), 3);
  EXPECT_EQ(bag->GetElementNamesCount(), 0);
  bag->Release();

  VTreeItem* item = tree->AddNewItem(0);
  item->RetainSubTree()->Release();  // exists, empty
  mosa::VValueBag* itemBag = new mosa::VValueBag();
  item->SaveToBag(*itemBag, nullptr);
  EXPECT_EQ(itemBag->GetElementsCount("Tree"), 0);
  EXPECT_EQ(itemBag->GetAttributesCount(), 18);  // "IsCollapsed" only with a view
  itemBag->Release();
  item->Release();
  tree->Release();

  // Line height 0 in a bag is not taken.
  mosa::VValueBag* zero = new mosa::VValueBag();
  zero->SetLong("ListLineHeight", 0);
  VTree* loaded = new VTree(nullptr);
  loaded->LoadFromBag(*zero);
  EXPECT_EQ(loaded->GetLineHeight(), 18);
  EXPECT_FALSE(loaded->IsLineHeightDefined());
  zero->Release();
  loaded->Release();
}

TEST(TreeStorage, ItemFlagsFromBag) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> booleans;
    bool selectable, collapsed;
  } cases[] = {
      {"no booleans clear the bits", {}, false, false},
      {"collapsed by default", {{"IsSelectable", true}, {"IsCollapsedByDefault", true}}, true, true},
      {"view state overrides", {{"IsCollapsedByDefault", true}, {"IsCollapsed", false}}, false, false},
      {"view state alone", {{"IsCollapsed", true}}, false, true},
  };
  for (const Case& c : cases) {
    VTreeItem* item = new VTreeItem(nullptr);
    item->SetFlags(0xFFF);
    mosa::VValueBag* bag = new mosa::VValueBag();
    for (const auto& [key, on] : c.booleans) bag->SetBool(key, on);
    item->LoadFromBag(*bag);
    EXPECT_EQ(item->IsSelectable(), c.selectable) << c.what;
    EXPECT_EQ(item->IsCollapsed(), c.collapsed) << c.what;
    EXPECT_FALSE(item->IsEditable()) << c.what;
    EXPECT_NE(item->GetFlags() & kTreeItemLocalizable, 0u) << "bit 11 is not stored: " << c.what;
    bag->Release();
    item->Release();
  }
}

TEST(TreeStorage, RecordBeginsWithTagAndVersionAndRoundTrips) {
  TreeTestHost host;
  VTree* tree = MakeThreeLevels();
  Handle h = nullptr;
  ASSERT_EQ(SaveTreeToHandle(tree, h), 0);
  ASSERT_NE(h, nullptr);
  std::vector<uint8_t> bytes = HandleBytes(h);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TREE");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 1}));
  uint32_t n = (uint32_t(bytes[8]) << 24) | (bytes[9] << 16) | (bytes[10] << 8) | bytes[11];
  EXPECT_EQ(n + 12, bytes.size());

  int32_t number = 0, offset = 0;
  host.Commands().LoadListFromBlob(h, number, offset, host.Context());
  ASSERT_NE(number, 0);
  EXPECT_EQ(offset, int32_t(bytes.size()));
  VTree* back = host.Commands().FindTree(number);
  EXPECT_TRUE(back->IsHeld());
  EXPECT_EQ(Dump(back), Dump(tree));
  ExpectSameSettings(back, tree);
  host.Commands().ClearList(number, true);
  EXPECT_EQ(host.Commands().FindTree(number), nullptr);
  DisposeHandle(h);
  tree->Release();
}

TEST(TreeStorage, DamagedRecordsGiveNothingOrAnEmptyTree) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool tree;
  } cases[] = {
      {"zero length", {0, 0, 0, 0}, false},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFE}, false},
      {"length beyond the data", {0, 0, 1, 0, 'V', 'B'}, true},
      {"not a bag", {0, 0, 0, 4, 'j', 'u', 'n', 'k'}, true},
  };
  for (const Case& c : cases) {
    Handle h = NewHandleWith(c.bytes);
    CHandleBuffer reader;
    reader.InitRead(true, h);
    VTree* tree = ReadTreeBag(reader, nullptr);
    EXPECT_EQ(tree != nullptr, c.tree) << c.what;
    if (tree != nullptr) {
      EXPECT_EQ(tree->CountItems(), 0) << c.what;
      tree->Release();
    }
    DisposeHandle(h);
  }
}

// Writers of the older list form (big-endian), used to build fixtures by hand.
struct LegacyWriter {
  std::vector<uint8_t> out;
  void U16(uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v >> 16));
    U16(uint16_t(v));
  }
  void Header(int32_t icon, bool editable, int16_t lineHeight) {
    std::vector<uint8_t> h(44, 0xEE);  // other header bytes are ignored
    for (int i = 0; i < 4; ++i) h[32 + i] = uint8_t(uint32_t(icon) >> (24 - 8 * i));
    h[37] = editable ? 1 : 0;
    h[38] = uint8_t(lineHeight >> 8);
    h[39] = uint8_t(lineHeight);
    out.insert(out.end(), h.begin(), h.end());
  }
  // An entry: marker, record, long text when the text does not fit, then (caller) the sub-list.
  void Item(const std::string& text, int32_t reference, int32_t icon, uint8_t style, bool editable,
            bool subList, uint8_t countByte = 0) {
    U16(1);
    size_t at = out.size();
    U32(uint32_t(icon));
    U32(uint32_t(reference));
    out.push_back(style);
    out.push_back(editable ? 1 : 0);
    std::vector<uint8_t> field(36, 0);
    bool longText = text.size() > 35;
    if (!longText) {
      field[0] = countByte != 0 ? countByte : uint8_t(text.size());
      std::memcpy(field.data() + 1, text.data(), text.size());
    }
    out.insert(out.end(), field.begin(), field.end());
    out.push_back(subList ? 1 : 0);
    out.push_back(longText ? 1 : 0);
    U16(0);
    EXPECT_EQ(out.size() - at, 50u);
    if (longText) {
      out.push_back(uint8_t(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    }
  }
  void End() { U16(0); }
};

std::vector<uint8_t> LegacyFixture(bool tag) {
  LegacyWriter w;
  if (tag) w.U32(0x424C4C53);
  w.Header(0x101, true, 22);
  w.Item("Alpha", 1, 0, 0, false, true);
  w.Item(std::string(40, 'L'), 2, 0, 0, true, true);  // long text
  w.Item("Gamma", 3, 0, 1, false, false);
  w.End();
  w.End();
  w.Item("Delta", 4, 0, 1, true, false);
  w.End();
  return w.out;
}

const char* const kLegacyDump =
    "[Alpha#1 f408 s0 i0 X=1 Xl=1 DistantChildrenID=0 "
    "[LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL#2 f418 s0 i0 X=2 Xl=2 DistantChildrenID=0 "
    "[Gamma#3 f42A s1 i0 X=3 Xl=3;];];Delta#4 f43A s1 i0 X=4 Xl=4;]";

TEST(TreeStorage, OlderListFormLoadsFromBlobsAndConverts) {
  TreeTestHost host;
  // From a BLOB (tagged), at an offset behind other bytes.
  std::vector<uint8_t> blob = {9, 9, 9};
  std::vector<uint8_t> list = LegacyFixture(true);
  blob.insert(blob.end(), list.begin(), list.end());
  Handle h = NewHandleWith(blob);
  int32_t number = 0, offset = 3;
  host.Commands().LoadListFromBlob(h, number, offset, host.Context());
  ASSERT_NE(number, 0);
  EXPECT_EQ(offset, int32_t(blob.size()));
  VTree* tree = host.Commands().FindTree(number);
  EXPECT_EQ(Dump(tree), kLegacyDump);
  EXPECT_EQ(tree->GetLineHeight(), 22);
  EXPECT_TRUE(tree->GetEditable());
  EXPECT_EQ(tree->GetIcon(), 0x101);
  DisposeHandle(h);

  // A 'List' resource (no tag) converted in place, then read as a tree record.
  Handle resource = NewHandleWith(LegacyFixture(false));
  ASSERT_TRUE(ConvertLegacyListHandle(resource));
  CHandleBuffer reader;
  reader.InitRead(true, resource);
  ASSERT_EQ(ReadTreeHeader(reader), 1);
  VTree* converted = ReadTreeBag(reader, nullptr);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(Dump(converted), kLegacyDump);
  EXPECT_EQ(converted->GetLineHeight(), 22);
  EXPECT_EQ(reader.GetPosition(), int32_t(GetHandleSize(resource)));
  converted->Release();
  DisposeHandle(resource);
  host.Commands().ClearList(number, true);
}

TEST(TreeStorage, OlderListFormEdges) {
  {  // First marker 0: an empty tree with the header's settings.
    LegacyWriter w;
    w.Header(7, false, 0);
    w.End();
    Handle h = NewHandleWith(w.out);
    CHandleBuffer reader;
    reader.InitRead(true, h);
    VTree* tree = ReadLegacyList(reader, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->CountItems(), 0);
    EXPECT_EQ(tree->GetLineHeight(), 18);
    EXPECT_FALSE(tree->IsLineHeightDefined());
    EXPECT_TRUE(tree->IsEditableDefined());
    EXPECT_EQ(tree->GetIcon(), 7);
    tree->Release();
    DisposeHandle(h);
  }
  {  // A short header gives nothing.
    Handle h = NewHandleWith(std::vector<uint8_t>(43, 0));
    CHandleBuffer reader;
    reader.InitRead(true, h);
    EXPECT_EQ(ReadLegacyList(reader, nullptr), nullptr);
    DisposeHandle(h);
  }
  {  // A count byte beyond the field is cut to 35 characters; a cut list keeps what was read.
    LegacyWriter w;
    w.Item("abc", 1, 0, 0, false, false, 200);
    w.Item("second", 2, 0, 0, false, false);
    w.out.resize(w.out.size() - 10);
    Handle h = NewHandleWith(w.out);
    CHandleBuffer reader;
    reader.InitRead(true, h);
    int16_t error = 0;
    VTree* tree = ReadLegacyItems(reader, error, nullptr);
    EXPECT_NE(error, 0);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->CountItems(), 1);
    EXPECT_EQ(tree->GetItem(1)->GetText().GetLength(), 35);
    tree->Release();
    DisposeHandle(h);
  }
  {  // Sub-lists nested beyond any sensible depth stop with an error instead of the stack.
    LegacyWriter w;
    for (int i = 0; i < kLegacyMaxDepth + 10; ++i) w.Item("n", i, 0, 0, false, true);
    Handle h = NewHandleWith(w.out);
    CHandleBuffer reader;
    reader.InitRead(true, h);
    int16_t error = 0;
    VTree* tree = ReadLegacyItems(reader, error, nullptr);
    EXPECT_NE(error, 0);
    ASSERT_NE(tree, nullptr);
    tree->Release();
    DisposeHandle(h);
  }
}

}  // namespace
}  // namespace oldmosa
