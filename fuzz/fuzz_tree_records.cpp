// Stored trees: the tree record ('TREE', version, bag stream) and the older list form, read
// straight and converted in place. The first byte chooses: 0 record, 1 older list after its
// tag, 2 older list converted to a record, then read; bit 7 reads byte-reversed.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/TreeStorage.h"
#include "core/base/tree/VTree.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValueBag.h"

using namespace oldmosa;

namespace {

Handle NewHandleWith(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (h != nullptr && size != 0) std::memcpy(*h, data, size);
  return h;
}

zkfuzz::Bytes Record() {
  VTree* tree = new VTree(nullptr);
  VTreeItem* a = tree->AddItem(mosa::VString("a"), 1, 0, nullptr, 0);
  VTreeItem* e = tree->AddItem(mosa::VString("e"), 5, 0, nullptr, 0);
  VTree* sub = a->RetainSubTree();
  VTreeItem* b = sub->AddItem(mosa::VString("b"), 2, 0, nullptr, 0);
  b->SetTip(mosa::VString("tip"));
  e->SetFont(4);
  tree->SetLineHeight(24);
  Handle h = nullptr;
  SaveTreeToHandle(tree, h);
  zkfuzz::Bytes out{0};
  if (h != nullptr) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    out.insert(out.end(), p, p + GetHandleSize(h));
    DisposeHandle(h);
  }
  for (mosa::IRefCountable* r : std::vector<mosa::IRefCountable*>{a, e, sub, b, tree}) r->Release();
  return out;
}

// The older list form, big-endian: header, then items with a long text and a sub-list.
zkfuzz::Bytes Legacy(uint8_t form) {
  zkfuzz::Bytes out{form};
  std::vector<uint8_t> head(44, 0xEE);
  head[32] = 0, head[33] = 0, head[34] = 1, head[35] = 1, head[37] = 1, head[38] = 0, head[39] = 22;
  out.insert(out.end(), head.begin(), head.end());
  auto item = [&](const std::string& text, uint32_t ref, bool sub) {
    zkfuzz::PutBE16(out, 1);
    zkfuzz::PutBE32(out, 0);
    zkfuzz::PutBE32(out, ref);
    out.push_back(0), out.push_back(1);
    std::vector<uint8_t> field(36, 0);
    bool longText = text.size() > 35;
    if (!longText) field[0] = uint8_t(text.size()), std::memcpy(field.data() + 1, text.data(), text.size());
    out.insert(out.end(), field.begin(), field.end());
    out.push_back(sub ? 1 : 0), out.push_back(longText ? 1 : 0);
    zkfuzz::PutBE16(out, 0);
    if (longText) out.push_back(uint8_t(text.size())), out.insert(out.end(), text.begin(), text.end());
  };
  item("Alpha", 1, true);
  item(std::string(40, 'L'), 2, false);
  zkfuzz::PutBE16(out, 0);
  item("Delta", 4, false);
  zkfuzz::PutBE16(out, 0);
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  TreeTestHost host;
  return {{"record", Record()}, {"legacy", Legacy(1)}, {"legacy-convert", Legacy(2)}};
}

void Use(VTree* tree) {
  if (tree == nullptr) return;
  Handle h = nullptr;
  SaveTreeToHandle(tree, h);
  if (h != nullptr) DisposeHandle(h);
  tree->Release();
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TreeTestHost* host = new TreeTestHost();
  (void)host;
  uint8_t selector = zkfuzz::Selector(data, size);
  bool swap = (selector & 0x80) == 0;  // stored big-endian: swapped on this machine
  Handle h = NewHandleWith(data, size);
  if (h == nullptr) return 0;
  switch (selector & 0x7F) {
    case 0: {
      CHandleBuffer reader;
      reader.InitRead(swap, h);
      if (ReadTreeHeader(reader) > 0) Use(ReadTreeBag(reader, nullptr));
      break;
    }
    case 1: {
      CHandleBuffer reader;
      reader.InitRead(swap, h);
      Use(ReadLegacyList(reader, nullptr));
      break;
    }
    default: {
      if (ConvertLegacyListHandle(h)) {
        CHandleBuffer reader;
        reader.InitRead(true, h);
        if (ReadTreeHeader(reader) > 0) Use(ReadTreeBag(reader, nullptr));
      }
      break;
    }
  }
  DisposeHandle(h);
  return 0;
}
