// Plug-in command prototypes (the items of a plug-in's command list): every item parses into
// at most one entry with at most 25 parameters, a name of at most 30 characters and kinds from
// the tables; look-ups by the same bytes never read past them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "plugins/host/PluginCommandTable.h"
#include "plugins/host/VZkPluginList.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const char* items[] = {"wq_Flash(&L;&S):L", "_About", "_Run(&T)", "Foo(&Q)", "Bar:X",
                         "Many(&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L;&L)",
                         "&", ":", "(", "a&"};
  int n = 0;
  for (const char* item : items) seeds.push_back({"item-" + std::to_string(n++), zkfuzz::Bytes(item, item + std::strlen(item))});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VZkPluginList* list = [] {
    auto* l = new VZkPluginList();
    l->SetLoaded(true);
    l->AddPlugin(mosa::VString("F"), "", nullptr, 15001, 15001, 3, nullptr, nullptr, 2, 0);
    SetCurrentPluginList(l);
    return l;
  }();
  ClearPluginCommandTable();
  std::vector<uint8_t> item(1 + std::min<size_t>(size, 255));
  item[0] = uint8_t(item.size() - 1);
  std::memcpy(item.data() + 1, data, item.size() - 1);
  AddPluginCommand(*list->GetPlugin(1), 15001, 1, item.data());
  if (CountPluginCommands() > 1) __builtin_trap();
  if (const PluginCommandEntry* e = GetPluginCommandEntry(1)) {
    if (e->name[0] > 30 || e->paramCount < 0 || e->paramCount > 25) __builtin_trap();
    for (int i = 1; i <= 25; ++i)
      if (GetPluginCommandParamKind(1, i) > 20) __builtin_trap();
  }
  std::vector<uint8_t> name(1 + std::min<size_t>(size, 255));
  name[0] = uint8_t(name.size() - 1);
  std::memcpy(name.data() + 1, data, name.size() - 1);
  const int16_t found = FindPluginCommand(name.data(), size % 2 == 0);
  if (found < 0 || found > CountPluginCommands()) __builtin_trap();
  return 0;
}
