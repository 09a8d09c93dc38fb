// The program's localisation manager: joins a secondary framework localiser (a language set
// at run time), the main localiser of its base language (XLIFF files of the ".lproj" folders
// of its localisation folder) and the 'STR#' lists of its resource chain, and resolves the
// program's localised reference texts (":xliff:KEY", ":LIST,ITEM", form-object keys).
// One manager for the application, one per open database and per plug-in bundle with
// localisations. Takes no lock: main task and cooperative language processes only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VLocalizationManager;
}
class VResourceChain;
namespace oldmosa {
class VArrayValue;
}
// The language runtime's execution context (subsystem 8); opaque here.
class VDBLanguageContext;

// Reads an interprocess variable of a language context as a 32-bit integer; false when the
// variable is missing or not convertible. The language runtime installs its reader.
using InterprocessLongReader = bool (*)(VDBLanguageContext* context, const mosa::VString& name, int32_t& out);
void SetInterprocessLongReader(InterprocessLongReader reader);

class VZkLocalizationManager : public mosa::VObject, public mosa::IRefCountable, public oldmosa::ILocalizationManager {
 public:
  // None for the dialect -2; else a manager whose main localiser loaded the folder's
  // language folders (that result is not looked at).
  static VZkLocalizationManager* Create(VResourceChain* chain, mosa::DialectCode dialect, mosa::VFolder* folder);
  VZkLocalizationManager(VResourceChain* chain, mosa::DialectCode dialect, mosa::VFolder* folder);
  VZkLocalizationManager(const VZkLocalizationManager&) = delete;
  VZkLocalizationManager& operator=(const VZkLocalizationManager&) = delete;

  // --- Look-ups
  bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) override;
  // Secondary localiser, main localiser, then the chain's 'STR#' (an empty item is missing);
  // a miss empties the output.
  bool LocalizeSTRSharp(int32_t listId, int32_t item, mosa::VString& out);
  bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) override {
    return LocalizeSTRSharp(int32_t(listId), int32_t(item), out);
  }
  bool GetSTRSharpList(int32_t listId, std::vector<mosa::VString>& out);
  bool GetOrderedStringsOfGroup(const mosa::VString& group, std::vector<mosa::VString>& out);
  // Empties the array, then appends items 1, 2, ... as text until the first missing one;
  // true when at least one was appended.
  bool FillArrayWithSTRSharp(int32_t listId, oldmosa::VArrayValue& array);
  // A localised reference text; names are object, form and (may be absent) table. False and
  // a copy of the source when nothing applies.
  bool LocalizeString(const mosa::VString& source, const std::vector<mosa::VString>* names,
                      VDBLanguageContext* context, mosa::VString& out);
  mosa::DialectCode GetLocalizationLanguage() const;
  mosa::DialectCode GetBaseLanguage() const { return fBaseLanguage; }
  // The framework localiser of the base language (the XLIFF files); the manager keeps it.
  mosa::VLocalizationManager* GetLocalizer() const { return fMain; }
  // A file of that name from the language folders, retained; none when missing.
  mosa::VFile* RetainLocalizedFile(const mosa::VString& name) const;

  // --- Changes
  bool SetLanguage(mosa::DialectCode dialect);
  bool LoadFile(const mosa::VFile* file, bool flag);
  bool UpdateIfNeeded();

  // --- Language choice
  static bool GetMainBundleLanguage(mosa::DialectCode& out);
  static bool GetUserPreferredLanguage(mosa::DialectCode& out, const mosa::VFolder* folder);
  static bool GetFirstLanguageFolder(mosa::DialectCode& out, const mosa::VFolder* folder);
  static bool ChooseLanguage(const mosa::VFolder* folder, mosa::DialectCode requested, mosa::DialectCode& out);

  // The form-object key: table (or "[ProjectForm]"), form and object joined by "#}[{@".
  static mosa::VString MakeFormObjectKey(const mosa::VString& table, const mosa::VString& form,
                                         const mosa::VString& object);

 protected:
  ~VZkLocalizationManager() override;

 private:
  VResourceChain* fChain;
  mosa::DialectCode fBaseLanguage;
  mosa::VFolder* fFolder;
  mosa::VLocalizationManager* fMain;
  mosa::VLocalizationManager* fSecondary = nullptr;
};

// The application's manager, held from start-up on; installing it also makes it the core
// classes' localisation manager. Null uninstalls.
void InstallApplicationLocalizationManager(VZkLocalizationManager* manager);
VZkLocalizationManager* GetApplicationLocalizationManager();
// The base language of the application's manager, -2 without one.
mosa::DialectCode GetApplicationLanguage();

// Replaces the placeholder "{name}" of the text by the value (value-bag formatting).
void FillPlaceholder(mosa::VString& text, const char* name, const mosa::VString& value);
