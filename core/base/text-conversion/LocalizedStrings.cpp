// Localised strings: indexed string lists, XLIFF keys and the boolean words.
#include "core/base/text-conversion/LocalizedStrings.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/PluginResourceHost.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

namespace {

ILocalizationManager* gLocalizationManager = nullptr;
IndexedStringListLoader gListLoader = nullptr;
PluginThemeListLoader gThemeLoader = nullptr;
CommandNameProvider gCommandNames = nullptr;

// The one-entry cache of GetIndexedPString.
struct IndexedStringCache {
  int16_t listId = 0;
  bool hasList = false;
  Handle handle = nullptr;
  bool owned = false;  // a copy of the resource, freed when the cache moves on
  int32_t lastOffset = 2;
  int16_t lastIndex = 0;
};
IndexedStringCache gCache;

}  // namespace

ILocalizationManager* GetLocalizationManager() { return gLocalizationManager; }
void SetLocalizationManager(ILocalizationManager* manager) { gLocalizationManager = manager; }
void SetIndexedStringListLoader(IndexedStringListLoader loader) {
  gListLoader = loader;
  ResetIndexedStringCache();
}

void SetPluginThemeListLoader(PluginThemeListLoader loader) { gThemeLoader = loader; }

void CopyStringListItem(Handle list, int16_t item, uint8_t* dest, int32_t maxChars) {
  dest[0] = 0;
  if (list == nullptr || *list == nullptr || item < 1) return;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(*list);
  int32_t size = int32_t(GetHandleSize(list));
  int16_t count = 0;
  if (size >= 2) std::memcpy(&count, data, 2);  // native: the resource layer flips it
  if (size < 2 || item > count) return;
  int32_t offset = 2;
  for (int32_t i = 1; i < item; ++i) {
    if (offset >= size) return;
    offset += data[offset] + 1;
  }
  if (offset >= size || offset + 1 + data[offset] > size) return;
  SetPString(dest, data + offset + 1, data[offset], maxChars);
}

namespace {

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kThemeListType = 0x54484D23;   // 'THM#'

// Restores the current resource file at the end of a scope.
class StCurrentResFile {
 public:
  StCurrentResFile() : fSaved(CurResFile()) {}
  ~StCurrentResFile() { UseResFile(fSaved); }
  StCurrentResFile(const StCurrentResFile&) = delete;
  StCurrentResFile& operator=(const StCurrentResFile&) = delete;

 private:
  ResFileRefNum fSaved;
};

// 'STR#' id of the application's own resource file, copied: the cache outlives the file's
// handles (closing a resource file frees them). Null when there is no such list.
Handle LoadApplicationStringList(int16_t listId) {
  ResFileRefNum app = LMGetCurApRefNum();
  if (app == -1) return nullptr;
  StCurrentResFile saved;
  UseResFile(app);
  if (ResError() != noErr) return nullptr;
  Handle resource = GetResource(kStringListType, listId);
  if (resource == nullptr || *resource == nullptr) return nullptr;
  Handle copy = resource;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

}  // namespace

void GetPluginThemeName(uint8_t* dest, int32_t pluginNumber, int16_t item) {
  dest[0] = 0;
  VPluginResourceRecord plugin;
  if (!GetCurrentDatabasePlugin(pluginNumber, &plugin)) return;
  StCurrentResFile saved;
  if (plugin.resFile != -1)
    UseResFile(plugin.resFile);
  else
    UsePluginHostResFile();
  Handle list = Get1Resource(kThemeListType, plugin.themeListId);
  if (list == nullptr)
    list = gThemeLoader != nullptr ? gThemeLoader(plugin.themeListId) : GetResourceKeepError(kThemeListType, plugin.themeListId);
  CopyStringListItem(list, item, dest, 80);
}

void ResetIndexedStringCache() {
  if (gCache.owned && gCache.handle != nullptr) DisposeHandle(gCache.handle);
  gCache = IndexedStringCache();
}

void GetIndexedPString(uint8_t* dest, int16_t listId, int16_t item) {
  dest[0] = 0;
  if (gLocalizationManager != nullptr) {
    mosa::VString text;
    gLocalizationManager->LocalizeSTRSharp(listId, item, text);
    VStringToPString(text, dest, 255);
    return;
  }
  if (!gCache.hasList || gCache.listId != listId || gCache.handle == nullptr || *gCache.handle == nullptr) {
    ResetIndexedStringCache();
    bool owned = false;
    Handle h = gListLoader != nullptr ? gListLoader(listId) : nullptr;
    if (h == nullptr && (h = LoadApplicationStringList(listId)) != nullptr) owned = true;
    gCache.hasList = true;
    gCache.listId = listId;
    gCache.handle = h;
    gCache.owned = owned;
    gCache.lastOffset = 2;
    gCache.lastIndex = 0;
  }
  if (gCache.handle == nullptr || *gCache.handle == nullptr) {
    // No list could be loaded: the Resource Manager's own reader, from the application's file.
    StCurrentResFile saved;
    if (LMGetCurApRefNum() != -1) UseResFile(LMGetCurApRefNum());
    GetIndString(dest, listId, item);
    return;
  }
  if (item < 1) return;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(*gCache.handle);
  int32_t size = int32_t(GetHandleSize(gCache.handle));
  if (size < 2) return;
  int32_t count = (int32_t(data[0]) << 8) | data[1];
  if (item > count) return;
  int32_t offset = 2;
  int32_t skip = item - 1;
  if (item > gCache.lastIndex && gCache.lastOffset >= 2 && gCache.lastOffset <= size) {
    offset = gCache.lastOffset;
    skip = item - gCache.lastIndex - 1;
  }
  for (int32_t i = 0; i < skip; ++i) {
    if (offset >= size) return;
    offset += data[offset] + 1;
  }
  if (offset >= size || offset + 1 + data[offset] > size) return;  // damaged list
  gCache.lastIndex = int16_t(item - 1);
  gCache.lastOffset = offset;
  SetPString(dest, data + offset + 1, data[offset], 255);
}

bool GetLocalizedStringByIndex(mosa::VString& dest, int16_t listId, int16_t item) {
  if (gLocalizationManager == nullptr) return false;
  return gLocalizationManager->LocalizeSTRSharp(listId, item, dest);
}

void GetLocalizedSTRString(int16_t listId, int16_t item, mosa::VString& dest) {
  dest.Clear();
  bool found;
  if (gLocalizationManager != nullptr) {
    found = gLocalizationManager->LocalizeSTRSharp(listId, item, dest);
  } else {
    uint8_t text[kLongPStringSize];
    GetIndexedPString(text, listId, item);
    found = text[0] != 0;
    if (found) dest = PStringToVString(text);
  }
  if (!found) {
    std::string missing = "STR# " + std::to_string(listId) + "," + std::to_string(item);
    dest.FromCString(missing.c_str());
  }
}

mosa::VString GetLocalizedStringByKey(const mosa::VString& key, const char* fallback) {
  mosa::VString out;
  if (gLocalizationManager != nullptr && gLocalizationManager->LocalizeStringWithKey(key, out)) return out;
  out.Clear();
  if (fallback != nullptr) out.FromCString(fallback);
  return out;
}

mosa::VString LocalizeXliffKey(const mosa::VString& key) {
  mosa::VString out;
  if (gLocalizationManager != nullptr && gLocalizationManager->LocalizeStringWithKey(key, out)) return out;
  out.FromCString(":xliff:");
  out.AppendString(key);
  return out;
}

mosa::VString LocalizeXliffKeyCString(const char* key) {
  mosa::VString text;
  if (key != nullptr)
    for (const char* c = key; *c != 0; ++c) text.AppendUniChar(char16_t(uint8_t(*c)));
  return LocalizeXliffKey(text);
}

void SetCommandNameProvider(CommandNameProvider provider) { gCommandNames = provider; }

mosa::VString GetCommandName(int32_t command) {
  mosa::VString name;
  if (gCommandNames != nullptr && gCommandNames(command, name)) return name;
  if (command == 214) return mosa::VString("True");
  if (command == 215) return mosa::VString("False");
  return mosa::VString();
}

void BooleanToPString(bool flag, uint8_t* dest) {
  VStringToPString(GetCommandName(flag ? 214 : 215), dest, 80);
}

void EqualsLanguageTerm214(const uint8_t* text, int16_t* result) {
  mosa::VString s = PStringToVString(text);
  mosa::VString word = GetCommandName(214);
  bool same = s.GetLength() == word.GetLength();
  for (int32_t i = 0; same && i < s.GetLength(); ++i) {
    char16_t a = s[i], b = word[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    same = a == b;
  }
  *result = same ? 1 : 0;
}

}  // namespace oldmosa
