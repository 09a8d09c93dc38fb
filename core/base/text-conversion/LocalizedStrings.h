// Localised strings: indexed string lists ('STR#'), XLIFF keys and the boolean words.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

// The application's localisation manager as the core classes call it. The resources layer
// installs its manager once start-up has created it.
class ILocalizationManager {
public:
  virtual ~ILocalizationManager() = default;
  // Item n (from 1) of string list id; answers whether it was found.
  virtual bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) = 0;
  // The text of an XLIFF key; answers whether it was found.
  virtual bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) = 0;
};

// Null until the localisation manager exists.
ILocalizationManager* GetLocalizationManager();
void SetLocalizationManager(ILocalizationManager* manager);

// Loads 'STR#' id in place of the application's own resource file (null when absent); the
// caller keeps the handle in the string-list cache and never releases it. Without a loader the
// list comes from the application's resource file (LMGetCurApRefNum).
using IndexedStringListLoader = Handle (*)(int16_t listId);
void SetIndexedStringListLoader(IndexedStringListLoader loader);
// Loads 'THM#' id when the plug-in's own resource file has none (null when absent); the handle
// is read at once and not kept. Without a loader the current resource chain is searched.
using PluginThemeListLoader = Handle (*)(int16_t listId);
void SetPluginThemeListLoader(PluginThemeListLoader loader);

// Item n (from 1) of a list in the 'STR#' layout (its count in native order, as the resource
// layer delivers it), at most maxChars characters; empty when the list is null, purged,
// damaged or shorter.
void CopyStringListItem(Handle list, int16_t item, uint8_t* dest, int32_t maxChars);

// Item n of the 'THM#' list of plug-in n (from 1) of the current database: from the plug-in's
// resource file (or the host's), else over the resource chain; at most 80 characters
// (destination of 81 bytes or more); empty when missing.
void GetPluginThemeName(uint8_t* dest, int32_t pluginNumber, int16_t item);

// Item n of list id as a length-prefixed string (destination of 256 bytes); empty when missing.
void GetIndexedPString(uint8_t* dest, int16_t listId, int16_t item);
// Forgets the cached list (tests, and when the application's resource file changes).
void ResetIndexedStringCache();

bool GetLocalizedStringByIndex(mosa::VString& dest, int16_t listId, int16_t item);
// Item n of the localised list id: through the localisation manager, else GetIndexedPString
// (which cannot tell an empty item from a missing one); a missing item gives "STR# id,n".
void GetLocalizedSTRString(int16_t listId, int16_t item, mosa::VString& dest);
// Never fails: the localised text, else the fallback (UTF-8, may be null), else empty.
mosa::VString GetLocalizedStringByKey(const mosa::VString& key, const char* fallback);
// The localised text of the key; ":xliff:" followed by the key when it is missing.
mosa::VString LocalizeXliffKey(const mosa::VString& key);
// The same with the key as 8-bit text (NUL-terminated, each byte one character).
mosa::VString LocalizeXliffKeyCString(const char* key);

// Names of language commands as the language gives them (214 the true constant, 215 the false
// one). The language tables install their provider once the syntax file is read (numbers of
// the command table); until then, and for numbers it does not hold, the English names serve.
using CommandNameProvider = bool (*)(int32_t command, mosa::VString& out);
void SetCommandNameProvider(CommandNameProvider provider);
mosa::VString GetCommandName(int32_t command);

// The true or the false word (81-byte destination).
void BooleanToPString(bool flag, uint8_t* dest);
// 1 when the text is the true word in any letter case, else 0.
void EqualsLanguageTerm214(const uint8_t* text, int16_t* result);

}  // namespace oldmosa
