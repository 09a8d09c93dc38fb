// The stored menu bars of a structure: the first byte chooses the reader (0 the menu-bar list,
// else a menu bar's bag in stream form, loaded into a tree menu with its sub-menus and saved back).
#include <cstdint>
#include <vector>

#include "app/menus/MenuBarStore.h"
#include "app/menus/TreeMenu.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  zkfuzz::Bytes list{0};
  const zkfuzz::Bytes ids = oldmosa::WriteMenuBarList({1, 2});
  list.insert(list.end(), ids.begin(), ids.end());
  seeds.push_back({"list", list});
  seeds.push_back({"list-damaged", {0, 5, 0, 0}});
  // A bar of one menu holding an item with a method, as the menu-bar editor stores it.
  oldmosa::VTreeMenu* bar = oldmosa::VTreeMenu::Create(nullptr, false, false, false, nullptr);
  oldmosa::VTreeMenuItem* title = bar->InsertItemWithText(mosa::VString("File"), 0, false);
  oldmosa::VTreeMenu* menu = title->RetainSubMenu();
  oldmosa::VTreeMenuItem* item = menu->InsertItemWithText(mosa::VString("Open<B/O"), 0, true);
  item->SetMethodName(mosa::VString("M_Open"));
  mosa::VValueBag bag;
  bar->SaveToBag(bag);
  mosa::VPtrStream s;
  zkfuzz::Bytes stream{1};
  if (s.OpenWriting() == mosa::VE_OK && bag.WriteToStream(&s) == mosa::VE_OK) {
    const uint8_t* p = static_cast<const uint8_t*>(s.GetDataPtr());
    stream.insert(stream.end(), p, p + s.GetDataSize());
  }
  s.CloseWriting();
  seeds.push_back({"bar", stream});
  item->Release();
  menu->Release();
  title->Release();
  bar->Release();
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size);
  std::vector<uint8_t> bytes(data, data + size);
  if (form == 0) {
    std::vector<int32_t> ids;
    if (oldmosa::ReadMenuBarList(bytes.data(), bytes.size(), ids)) {
      std::vector<uint8_t> copy = oldmosa::WriteMenuBarList(ids);
      if (!ids.empty()) oldmosa::RemoveFromMenuBarList(copy, ids.front());
    }
    return 0;
  }
  auto* bag = new mosa::VValueBag;
  mosa::VPtrStream s(bytes.data(), int64_t(bytes.size()));
  if (s.OpenReading() == mosa::VE_OK && bag->ReadFromStream(&s) == mosa::VE_OK) {
    oldmosa::VTreeMenu* menu = oldmosa::VTreeMenu::Create(nullptr, false, false, false, nullptr);
    menu->LoadFromBag(*bag, true);
    mosa::VValueBag saved;
    menu->SaveToBag(saved);
    menu->Release();
  }
  s.CloseReading();
  bag->Release();
  return 0;
}
