// Localised string-list items and XLIFF keys with their fallbacks.
#include "core/base/system/LocalizationServices.h"

#include <string>

#include "core/base/text-conversion/LocalizedStrings.h"

namespace oldmosa {

void GetLocalizedSTRString(int16_t listId, int16_t item, mosa::VString& out) {
  ILocalizationManager* manager = GetLocalizationManager();
  if (manager != nullptr && manager->LocalizeSTRSharp(listId, item, out)) return;
  std::string text = "STR# " + std::to_string(listId) + "," + std::to_string(item);
  out.FromCString(text.c_str());
}

mosa::VString LocalizeXliffKey(const mosa::VString& key) {
  mosa::VString out;
  ILocalizationManager* manager = GetLocalizationManager();
  if (manager != nullptr && manager->LocalizeStringWithKey(key, out)) return out;
  out.FromCString(":xliff:");
  out.AppendString(key);
  return out;
}

}  // namespace oldmosa
