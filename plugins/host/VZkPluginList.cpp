// The plug-in command table stand-in and its name map.
#include "plugins/host/VZkPluginList.h"

void VZkPluginList::SetCommands(std::vector<Command> commands) {
  fCommands = std::move(commands);
  fReady = true;
}

const VZkPluginList::Command* VZkPluginList::GetCommand(int32_t number) const {
  if (number < 1 || number > CountCommands()) return nullptr;
  return &fCommands[size_t(number - 1)];
}

int32_t VZkPluginList::GetCommandNames(const mosa::VString& name) const {
  if (!fReady) return 0;
  std::call_once(fMapOnce, [this] {
    for (size_t i = 0; i < fCommands.size(); ++i)
      if (!fCommands[i].name.IsEmpty()) fByName.emplace(fCommands[i].name, int32_t(i + 1));
  });
  const auto it = fByName.find(name);
  return it == fByName.end() ? 0 : it->second;
}
