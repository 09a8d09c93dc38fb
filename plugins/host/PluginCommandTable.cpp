// Parsing command prototypes into the table, the sorted name index and the command lists.
#include "plugins/host/PluginCommandTable.h"

#include <algorithm>
#include <cstring>

#include "plugins/host/PluginHostServices.h"
#include "plugins/host/VZkPluginList.h"

namespace {

std::vector<PluginCommandEntry> gTable;
std::vector<int16_t> gNameIndex;  // 0-based positions sorted by name; empty until first use
bool gNameIndexBuilt = false;
std::vector<int16_t> gVisible;
std::vector<int16_t> gMenuCommands;

uint8_t ParamCode(uint8_t letter) {
  if (letter == '8') return 14;
  switch (letter & ~0x20) {
    case 'B': return 20;
    case 'D': return 6;
    case 'H': return 17;
    case 'I': return 1;
    case 'L': return 2;
    case 'N': return 13;
    case 'O': return 16;
    case 'P': return 9;
    case 'R': return 18;
    case 'S': return 4;
    case 'T': return 5;
    case 'X': return 19;
    case 'Y': return 15;
    case 'Z': return 11;
    default: return 0;
  }
}

uint8_t ResultCode(uint8_t letter) {
  if (letter == '8') return 14;
  switch (letter & ~0x20) {
    case 'B':
    case 'I': return 1;
    case 'D': return 6;
    case 'H': return 17;
    case 'L': return 2;
    case 'N':
    case 'R': return 13;
    case 'O': return 16;
    case 'P': return 9;
    case 'S': return 4;
    case 'T': return 5;
    default: return 0;
  }
}

uint8_t CallerKind(uint8_t code) {
  switch (code) {
    case 18: return 13;
    case 19: return 10;
    case 20: return 1;
    default: return code;
  }
}

mosa::VString EntryName(const PluginCommandEntry& e) {
  return mosa::VString(reinterpret_cast<const char*>(e.name + 1), e.name[0], mosa::VTC_SystemCharSet);
}

mosa::VString MacName(const uint8_t* p) {
  return mosa::VString(reinterpret_cast<const char*>(p + 1), p[0], mosa::VTC_SystemCharSet);
}

// Index of the first byte c in the item's text (from 0), -1 when none.
int32_t FindByte(const uint8_t* item, uint8_t c) {
  for (int32_t i = 1; i <= item[0]; ++i)
    if (item[i] == c) return i - 1;
  return -1;
}

void SetName(PluginCommandEntry& e, const uint8_t* chars, int32_t length) {
  length = std::clamp(length, 0, 30);
  e.name[0] = uint8_t(length);
  std::memcpy(e.name + 1, chars, size_t(length));
}

mosa::CompareResult CompareNames(const mosa::VString& a, const mosa::VString& b) { return a.CompareToString(b, false); }

void BuildNameIndex() {
  gNameIndex.clear();
  for (size_t i = 0; i < gTable.size(); ++i)
    if (gTable[i].name[0] > 0 && gTable[i].name[1] != '@') gNameIndex.push_back(int16_t(i));
  std::stable_sort(gNameIndex.begin(), gNameIndex.end(), [](int16_t a, int16_t b) {
    return CompareNames(EntryName(gTable[size_t(a)]), EntryName(gTable[size_t(b)])) == mosa::CR_SMALLER;
  });
  gNameIndexBuilt = true;
}

}  // namespace

void AddPluginCommand(const VZkPlugin& plugin, int16_t commandListId, int16_t commandIndex, uint8_t* item) {
  if (item == nullptr || item[0] == 0) return;
  if (gTable.capacity() < gTable.size() + 1) gTable.reserve(gTable.size() + 1 + 100);
  gTable.emplace_back();
  gNameIndexBuilt = false;
  PluginCommandEntry& e = gTable.back();
  e.commandListId = commandListId;
  e.pluginIndex = int16_t(plugin.listIndex);
  e.commandIndex = commandIndex;
  int32_t at = FindByte(item, '(');
  if (at < 0) at = FindByte(item, ':');
  const uint8_t* text = item + 1;
  if (at < 0) {
    SetName(e, text, item[0]);
    if (text[0] == '_') e.hidden = e.menuCommand = 1;
    if (text[0] == '%') e.hidden = 1;
    return;
  }
  SetName(e, text, std::min(at, 29));
  if (text[0] == '%') e.hidden = 1;
  if (text[0] == '_') e.hidden = e.menuCommand = 1;
  const mosa::VString name = EntryName(e);
  int32_t count = 0;
  for (int32_t amp; (amp = FindByte(item, '&')) >= 0;) {
    item[1 + amp] = '*';
    const uint8_t letter = amp + 1 < item[0] ? item[2 + amp] : 0;
    const uint8_t code = ParamCode(letter);
    if (code == 0)
      PluginHostAlert(kPrototypeAlertList, kAlertUnknownParameter, name);
    else if (count < kPluginMaxParameters)
      e.paramKinds[count++] = code;
    else
      PluginHostAlert(kPrototypeAlertList, kAlertTooManyParameters, name);
  }
  if (const int32_t colon = FindByte(item, ':'); colon >= 0) {
    const uint8_t letter = colon + 1 < item[0] ? item[2 + colon] : 0;
    e.resultKind = ResultCode(letter);
    if (e.resultKind == 0) PluginHostAlert(kPrototypeAlertList, kAlertUnknownResult, name);
  }
  e.paramCount = int16_t(count);
  if (count > 0) e.hidden = 0;
}

int32_t CountPluginCommands() { return int32_t(gTable.size()); }

const PluginCommandEntry* GetPluginCommandEntry(int32_t number) {
  return number >= 1 && number <= CountPluginCommands() ? &gTable[size_t(number - 1)] : nullptr;
}

int16_t FindPluginCommand(const uint8_t* name, bool upperCase) {
  if (name == nullptr || gTable.empty()) return 0;
  if (const VZkPluginList* list = GetCurrentPluginList(); list != nullptr && !list->IsLoaded()) return 0;
  int32_t number = 0;
  if (name[0] == 5 && name[1] == 2) {
    int16_t id, index;
    std::memcpy(&id, name + 2, 2);
    std::memcpy(&index, name + 4, 2);
    const VZkPluginList* list = GetCurrentPluginList();
    const int32_t pluginIndex = list != nullptr ? list->FindPluginIndexById(id) : 0;
    const VZkPlugin* plugin = list != nullptr ? list->GetPlugin(pluginIndex) : nullptr;
    if (plugin == nullptr) return 0;
    number = index + plugin->commandBase;
    const PluginCommandEntry* e = GetPluginCommandEntry(number);
    return e != nullptr && e->pluginIndex == pluginIndex ? int16_t(number) : 0;
  }
  const mosa::VString wanted = MacName(name);
  auto nameOf = [upperCase](const PluginCommandEntry& e) {
    mosa::VString n = EntryName(e);
    if (upperCase) n.MapCase(mosa::eCM_Upper);
    return n;
  };
  if (!gNameIndexBuilt) BuildNameIndex();
  size_t low = 0, high = gNameIndex.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const mosa::CompareResult r = CompareNames(nameOf(gTable[size_t(gNameIndex[middle])]), wanted);
    if (r == mosa::CR_BIGGER)
      high = middle;
    else if (r == mosa::CR_SMALLER)
      low = middle + 1;
    else {
      number = gNameIndex[middle] + 1;
      break;
    }
  }
  return number >= 1 && number <= CountPluginCommands() ? int16_t(number) : 0;
}

uint8_t GetPluginCommandStoredParamKind(int32_t command, int32_t parameter) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  if (e == nullptr || parameter < 1 || parameter > kPluginMaxParameters) return 0;
  return e->paramKinds[parameter - 1];
}

uint8_t GetPluginCommandParamKind(int32_t command, int32_t parameter) {
  return CallerKind(GetPluginCommandStoredParamKind(command, parameter));
}

uint8_t GetPluginCommandResultKind(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  return e != nullptr ? CallerKind(e->resultKind) : 0;
}

const std::vector<int16_t>& GetVisiblePluginCommands() { return gVisible; }
const std::vector<int16_t>& GetPluginMenuCommands() { return gMenuCommands; }

void BuildPluginCommandLists() {
  gVisible.clear();
  gMenuCommands.clear();
  const VZkPluginList* list = GetCurrentPluginList();
  for (size_t i = 0; i < gTable.size(); ++i) {
    const PluginCommandEntry& e = gTable[i];
    const VZkPlugin* plugin = list != nullptr ? list->GetPlugin(e.pluginIndex) : nullptr;
    if (e.hidden == 0 && (plugin == nullptr || plugin->themeCount == 0)) gVisible.push_back(int16_t(i + 1));
    if (e.hidden != 0 && e.menuCommand != 0 && plugin != nullptr && plugin->enabled != 0)
      gMenuCommands.push_back(int16_t(i + 1));
  }
}

void TrimPluginCommandTable() { gTable.shrink_to_fit(); }

void ClearPluginCommandTable() {
  gTable.clear();
  gTable.shrink_to_fit();
  gNameIndex.clear();
  gNameIndexBuilt = false;
  gVisible.clear();
  gMenuCommands.clear();
}
