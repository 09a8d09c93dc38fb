// A plug-in registry for the tests: the program-wide command table as 72-byte entries (plug-in
// index i16 at 34, command index i16 at 36, result kind at 40, parameter count at 41, parameter
// kinds from 43; stored kinds 18, 19 and 20 read as 13, 10 and 1) and plug-ins of both APIs
// whose entries are test functions.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "language/runtime/PluginCalls.h"

namespace runtime_test {

class TestPluginRegistry : public IPluginCommandHost {
 public:
  // selector = the command index within its plug-in; count = the parameters the call gave.
  using Entry = std::function<void(int16_t selector, PluginArgument** arguments, int32_t count, PluginArgument* result)>;
  static constexpr size_t kEntrySize = 72;
  static constexpr size_t kMaxParameters = kEntrySize - 43;

  struct Plugin {
    std::string name;
    bool newer = true;
    Entry entry;
    int32_t firstCommand = 0;
    int32_t calls = 0;
  };

  // Plug-ins are numbered from 1.
  int32_t AddPlugin(const std::string& name, bool newer, Entry entry) {
    fPlugins.push_back(Plugin{name, newer, std::move(entry), 0, 0});
    return int32_t(fPlugins.size());
  }
  // The command's global number (from 1).
  int32_t AddCommand(int32_t plugin, const std::string& name, uint8_t resultKind, const std::vector<uint8_t>& kinds) {
    std::vector<uint8_t> entry(kEntrySize, 0);
    size_t n = std::min(name.size(), size_t(31));
    entry[0] = uint8_t(n);
    std::memcpy(entry.data() + 1, name.data(), n);
    int16_t pluginIndex = int16_t(plugin);
    int16_t commandIndex = 1;
    for (size_t i = 0; i + 1 <= fTable.size() / kEntrySize; ++i)
      if (Get16(i, 34) == pluginIndex) ++commandIndex;
    std::memcpy(entry.data() + 34, &pluginIndex, 2);
    std::memcpy(entry.data() + 36, &commandIndex, 2);
    entry[40] = resultKind;
    entry[41] = uint8_t(std::min(kinds.size(), kMaxParameters));
    for (size_t i = 0; i < kinds.size() && i < kMaxParameters; ++i) entry[43 + i] = kinds[i];
    fTable.insert(fTable.end(), entry.begin(), entry.end());
    int32_t number = int32_t(fTable.size() / kEntrySize);
    Plugin& p = fPlugins[size_t(plugin - 1)];
    if (p.firstCommand == 0) p.firstCommand = number;
    return number;
  }
  const Plugin& GetPlugin(int32_t plugin) const { return fPlugins[size_t(plugin - 1)]; }

  int32_t FindPluginCommand(const TokenItem& item) override {
    for (int32_t number = 1; number <= Count(); ++number) {
      size_t i = size_t(number - 1);
      if (item.IsNumbered()) {
        if (item.NumberedFirst() == Get16(i, 34) && item.NumberedSecond() == Get16(i, 36)) return number;
      } else if (std::memcmp(item.Name(), &fTable[i * kEntrySize], size_t(fTable[i * kEntrySize]) + 1) == 0) {
        return number;
      }
    }
    return 0;
  }
  int32_t CountCommandParameters(int32_t command) override { return Valid(command) ? At(command, 41) : 0; }
  uint8_t GetCommandParamKind(int32_t command, int32_t index) override {
    if (!Valid(command) || index < 1 || index > At(command, 41)) return kPluginArgNone;
    return StoredKind(At(command, 42 + index));
  }
  uint8_t GetCommandResultKind(int32_t command) override { return Valid(command) ? StoredKind(At(command, 40)) : 0; }
  bool UsesNewerApi(int32_t command) override { return Valid(command) && PluginOf(command).newer; }
  int32_t GetCommandPlugin(int32_t command) override { return Valid(command) ? Get16(size_t(command - 1), 34) : 0; }
  int32_t GetCommandSelector(int32_t command) override {
    return Valid(command) ? Get16(size_t(command - 1), 36) : 0;
  }
  std::string GetCommandName(int32_t command) override {
    if (!Valid(command)) return {};
    const uint8_t* entry = &fTable[size_t(command - 1) * kEntrySize];
    return std::string(reinterpret_cast<const char*>(entry + 1), entry[0]);
  }
  std::string GetPluginName(int32_t plugin) override {
    return plugin >= 1 && plugin <= int32_t(fPlugins.size()) ? fPlugins[size_t(plugin - 1)].name : std::string();
  }
  int32_t GetFirstCommand(int32_t plugin) override {
    return plugin >= 1 && plugin <= int32_t(fPlugins.size()) ? fPlugins[size_t(plugin - 1)].firstCommand : 0;
  }
  void CallPluginCommandByNumber(calcblock*, int32_t command, PluginArgument** arguments, int32_t count,
                                 PluginArgument* result) override {
    if (!Valid(command)) return;
    Plugin& plugin = PluginOf(command);
    ++plugin.calls;
    if (plugin.entry) plugin.entry(Get16(size_t(command - 1), 36), arguments, count, result);
  }

 private:
  static uint8_t StoredKind(uint8_t kind) { return kind == 18 ? 13 : kind == 19 ? 10 : kind == 20 ? 1 : kind; }
  int32_t Count() const { return int32_t(fTable.size() / kEntrySize); }
  bool Valid(int32_t command) const { return command >= 1 && command <= Count(); }
  uint8_t At(int32_t command, size_t offset) const { return fTable[size_t(command - 1) * kEntrySize + offset]; }
  int16_t Get16(size_t index, size_t offset) const {
    int16_t v;
    std::memcpy(&v, &fTable[index * kEntrySize + offset], 2);
    return v;
  }
  Plugin& PluginOf(int32_t command) { return fPlugins[size_t(Get16(size_t(command - 1), 34) - 1)]; }

  std::vector<uint8_t> fTable;
  std::vector<Plugin> fPlugins;
};

}  // namespace runtime_test
