// Bag form of trees and items, tree records and the older list form.
#include "core/base/tree/TreeStorage.h"

#include <cstring>
#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tree/VTree.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

namespace {

using Key = mosa::StPackedDictionaryKey;

const Key kString("String");
const Key kFont("Font");
const Key kFontSize("FontSize");
const Key kFontStyle("FontStyle");
const Key kIconID("IconID");
const Key kSelectedIconID("SelectedIconID");
const Key kTreeItemRef("TreeItemRef");
const Key kIsCollapsed("IsCollapsed");
const Key kCustomData("CustomData");
const Key kTree("Tree");
const Key kTreeItem("TreeItem");
const Key kListLineHeight("ListLineHeight");
const Key kEditableByUser("EditableByUser");
const Key kCustomDataLong("CustomDataLong");

struct FlagKey {
  Key key;
  uint32_t bit;
};

// The boolean attributes of an item, in the order they are written.
const std::vector<FlagKey>& FlagKeysBeforeIcons() {
  static const std::vector<FlagKey> keys = {
      {Key("FontDefined"), kTreeItemFontDefined},
      {Key("FontSizeDefined"), kTreeItemFontSizeDefined},
      {Key("FontStyleDefined"), kTreeItemFontStyleDefined},
  };
  return keys;
}

const std::vector<FlagKey>& FlagKeysAfterIcons() {
  static const std::vector<FlagKey> keys = {
      {Key("IsSelectable"), kTreeItemSelectable},
      {Key("IsEditable"), kTreeItemEditable},
      {Key("IsCollapsedByDefault"), kTreeItemCollapsed},
      {Key("IsFakeParenthood"), kTreeItemFakeParenthood},
      {Key("IsExclusiveExpandable"), kTreeItemExclusiveExpandable},
      {Key("IsHideCollapseExpand"), kTreeItemHideCollapseExpand},
      {Key("IsCollapseExpandOnFullItem"), kTreeItemCollapseExpandOnFullItem},
      {Key("IsSelectOnCollapseExpand"), kTreeItemSelectOnCollapseExpand},
  };
  return keys;
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t BigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

}  // namespace

// ---- bag form

void VTreeItem::SaveToBag(mosa::VValueBag& bag, IDisplayLink* view) const {
  bag.SetString(kString, fText);
  bag.SetLong(kFont, fFont);
  bag.SetLong(kFontSize, fFontSize);
  bag.SetLong(kFontStyle, fFontStyle);
  for (const FlagKey& f : FlagKeysBeforeIcons()) bag.SetBool(f.key, (fFlags & f.bit) != 0);
  bag.SetLong(kIconID, fIconID);
  bag.SetLong(kSelectedIconID, fSelectedIconID);
  bag.SetLong(kTreeItemRef, fReference);
  for (const FlagKey& f : FlagKeysAfterIcons()) bag.SetBool(f.key, (fFlags & f.bit) != 0);
  if (mosa::VValueBag* custom = RetainCustomBag()) {
    bag.AddElement(kCustomData, custom);
    custom->Release();
  }
  bool collapsed = false;
  if (view != nullptr && GetTreeHost().GetDisplayKind(view) == ETreeDisplayKind::kViewArea &&
      GetTreeHost().GetViewCollapsed(view, const_cast<VTreeItem*>(this), collapsed)) {
    bag.SetBool(kIsCollapsed, collapsed);
  }
  if (HasSubItems()) {
    mosa::VValueBag* sub = new mosa::VValueBag();
    fSubTree->SaveToBag(*sub, view);
    bag.AddElement(kTree, sub);
    sub->Release();
  }
}

void VTreeItem::LoadFromBag(const mosa::VValueBag& bag) {
  if (!bag.GetString(kString, fText)) fText.Clear();
  bag.GetLong(kFont, fFont);
  bag.GetLong(kFontSize, fFontSize);
  bag.GetLong(kFontStyle, fFontStyle);
  bag.GetLong(kIconID, fIconID);
  bag.GetLong(kSelectedIconID, fSelectedIconID);
  bag.GetLong(kTreeItemRef, fReference);
  for (const auto* keys : {&FlagKeysBeforeIcons(), &FlagKeysAfterIcons()}) {
    for (const FlagKey& f : *keys) {
      bool on = false;
      SetFlag(f.bit, bag.GetBool(f.key, on) && on);
    }
  }
  bool collapsed = false;
  if (bag.GetBool(kIsCollapsed, collapsed)) SetCollapsed(collapsed);
  SetCustomBag(bag.GetUniqueElement(kCustomData));
  if (const mosa::VValueBag* subBag = bag.GetUniqueElement(kTree)) {
    if (VTree* sub = RetainSubTree()) {
      sub->LoadFromBag(*subBag);
      sub->Release();
    }
  }
  if (fIconID != 0) SetIconID(fIconID, true);
}

void VTree::SaveToBag(mosa::VValueBag& bag, IDisplayLink* view) const {
  bag.SetLong(kListLineHeight, GetLineHeight());
  bag.SetBool(kEditableByUser, GetEditable());
  bag.SetLong(kCustomDataLong, fCustomLong);
  if (mosa::VValueBag* custom = RetainCustomBag()) {
    bag.AddElement(kCustomData, custom);
    custom->Release();
  }
  VTreeItemIterator it(this);
  while (VTreeItem* item = it.Next()) {
    mosa::VValueBag* itemBag = new mosa::VValueBag();
    item->SaveToBag(*itemBag, view);
    bag.AddElement(kTreeItem, itemBag);
    itemBag->Release();
  }
}

void VTree::LoadFromBag(const mosa::VValueBag& bag) {
  int32_t lineHeight = 0;
  if (bag.GetLong(kListLineHeight, lineHeight) && lineHeight != 0) {
    SetLineHeight(lineHeight);
    DataChanged();
  }
  bool editable = false;
  if (bag.GetBool(kEditableByUser, editable)) {
    SetEditable(editable);
    DataChanged();
  }
  bag.GetLong(kCustomDataLong, fCustomLong);
  if (bag.GetElementsCount(kCustomData) > 0) {
    if (const mosa::VValueBag* custom = bag.GetUniqueElement(kCustomData)) SetCustomBag(custom);
  } else {
    SetCustomBag(nullptr);
  }
  for (int32_t i = 1; i <= bag.GetElementsCount(kTreeItem); ++i) {
    const mosa::VBagArray* items = bag.GetElements(kTreeItem);
    const mosa::VValueBag* itemBag = items != nullptr ? items->GetNth(i) : nullptr;
    if (itemBag == nullptr) break;
    VTreeItem* item = AddNewItem(0);
    int32_t given = item->GetID();
    item->LoadFromBag(*itemBag);
    if (given != 0) item->SetID(given);
    item->Release();
  }
}

// ---- tree record

int16_t WriteTreeHeader(CHandleBuffer& buffer) {
  buffer.BufferWriteLong(int32_t(kTreeRecordTag));
  return buffer.BufferWriteLong(kTreeRecordVersion);
}

int16_t WriteTreeBag(CHandleBuffer& buffer, VTree* tree) {
  if (buffer.error != 0) return buffer.error;
  mosa::VValueBag* bag = new mosa::VValueBag();
  if (tree != nullptr) tree->SaveToBag(*bag, tree->GetLink(1));
  mosa::VPtrStream stream;
  mosa::VError err = stream.OpenWriting();
  if (err == 0) err = bag->WriteToStream(&stream, 0);
  if (err == 0) err = stream.CloseWriting(true);
  bag->Release();
  if (err != 0 || stream.GetDataSize() > INT32_MAX) return buffer.error = -1;
  int32_t n = int32_t(stream.GetDataSize());
  buffer.BufferWriteLong(n);
  return buffer.PutData(stream.GetDataPtr(), n);
}

int16_t SaveTreeToHandle(VTree* tree, Handle& handle) {
  handle = nullptr;
  CHandleBuffer buffer;
  buffer.InitWrite(true, false);
  int16_t error = buffer.error;
  if (error == 0) error = WriteTreeHeader(buffer);
  if (error == 0) error = WriteTreeBag(buffer, tree);
  if (error == 0) {
    handle = buffer.DetachHandle();
    if (handle == nullptr) error = buffer.error != 0 ? buffer.error : int16_t(-108);
  }
  buffer.Dispose();
  return error;
}

int32_t ReadTreeHeader(CHandleBuffer& reader) {
  int32_t tag = 0;
  if (reader.BufferReadLong(tag) != 0) return 0;
  if (uint32_t(tag) == 0x45455254u) {
    reader.SetSwap(reader.swap == 0);
  } else if (uint32_t(tag) != kTreeRecordTag) {
    return 0;
  }
  int32_t version = 0;
  if (reader.BufferReadLong(version) != 0) return 0;
  return version;
}

VTree* ReadTreeBag(CHandleBuffer& reader, VZkDatabase* context) {
  int32_t n = 0;
  if (reader.BufferReadLong(n) != 0 || n <= 0) return nullptr;
  std::vector<uint8_t> bytes;
  bool copied = n <= reader.GetLength() - reader.GetPosition();
  if (copied) {
    bytes.resize(size_t(n));
    copied = reader.BufferReadData(bytes.data(), n) == 0;
  } else {
    reader.BufferReadData(nullptr, n);  // records the failure in the reader
  }
  VTree* tree = new VTree(context);
  if (copied) {
    mosa::VPtrStream stream(bytes.data(), n);
    mosa::VValueBag* bag = new mosa::VValueBag();
    if (stream.OpenReading() == 0 && bag->ReadFromStream(&stream, 0) == 0) tree->LoadFromBag(*bag);
    stream.CloseReading();
    bag->Release();
  }
  return tree;
}

// ---- older list form

namespace {

VTree* ReadLegacyLevel(CHandleBuffer& reader, int16_t& error, VZkDatabase* context, int32_t depth) {
  if (depth > kLegacyMaxDepth) {
    error = -1;
    return nullptr;
  }
  VTree* tree = nullptr;
  for (;;) {
    int16_t marker = 0;
    int16_t e = reader.BufferReadWord(marker);
    if (e != 0) {
      error = e;
      break;
    }
    if (marker == 0) break;
    uint8_t record[kLegacyItemSize];
    e = reader.BufferReadData(record, kLegacyItemSize);
    if (e != 0) {
      error = e;
      break;
    }
    uint8_t text[256];
    if (record[47] != 0) {
      e = reader.BufferReadPString(text);
      if (e != 0) {
        error = e;
        break;
      }
    } else {
      uint8_t count = record[10] <= 35 ? record[10] : 35;  // the field holds 35 characters
      text[0] = count;
      std::memcpy(text + 1, record + 11, count);
    }
    int32_t iconID = int32_t(BigEndian32(record));
    int32_t reference = int32_t(BigEndian32(record + 4));
    if (tree == nullptr) tree = new VTree(context);
    VTreeItem* item = tree->AddItemFromPString(text, reference, iconID, nullptr, 0);
    if (record[8] != 0) item->SetFontStyle(record[8]);
    StoreLongInBag(item->GetCustomBagAddress(), mosa::VString("X"), reference);
    StoreLongInBag(item->GetCustomBagAddress(), mosa::VString("Xl"), reference);
    item->SetEditable(record[9] != 0);
    if (record[46] != 0) {
      VTree* sub = ReadLegacyLevel(reader, error, context, depth + 1);
      if (sub != nullptr) {
        item->SetSubTree(sub);
        sub->Release();
        item->SetCollapsed(false);
      }
    }
    item->Release();
    if (error != 0) break;
  }
  return tree;
}

}  // namespace

VTree* ReadLegacyItems(CHandleBuffer& reader, int16_t& error, VZkDatabase* context) {
  return ReadLegacyLevel(reader, error, context, 0);
}

VTree* ReadLegacyList(CHandleBuffer& reader, VZkDatabase* context) {
  uint8_t header[kLegacyHeaderSize];
  if (reader.BufferReadData(header, kLegacyHeaderSize) != 0) return nullptr;
  int16_t error = 0;
  VTree* tree = ReadLegacyItems(reader, error, context);
  if (tree == nullptr) tree = new VTree(context);
  int32_t lineHeight = int16_t(BigEndian16(header + 38));
  if (lineHeight != 0) {
    tree->SetLineHeight(lineHeight);
    tree->DataChanged();
  }
  tree->SetEditable(header[37] != 0);
  tree->DataChanged();
  tree->SetIcon(int32_t(BigEndian32(header + 32)));
  tree->DataChanged();
  return tree;
}

bool ConvertLegacyListHandle(Handle handle) {
  if (handle == nullptr) return false;
  CHandleBuffer reader;
  reader.InitRead(true, handle);
  VTree* tree = ReadLegacyList(reader, nullptr);
  if (tree == nullptr) tree = new VTree(nullptr);
  CHandleBuffer writer;
  writer.InitWrite(true, false);
  WriteTreeHeader(writer);
  WriteTreeBag(writer, tree);
  tree->Release();
  bool ok = writer.error == 0;
  if (ok) {
    SetHandleSize(handle, writer.GetLength());
    ok = MemError() == 0 && GetHandleSize(handle) == writer.GetLength();
    if (ok) std::memcpy(*handle, *writer.handle, size_t(writer.GetLength()));
  }
  writer.Dispose();
  return ok;
}

}  // namespace oldmosa
