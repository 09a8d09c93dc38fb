// Reading structure definitions and creating structure files.
#include "app/utilities/StructureDefinition.h"

#include <mutex>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/startup/VZkCoreApplication.h"
#include "app/utilities/AppUtilities.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/mosa/xml/VBagXML.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/pseudo/PseudoResXML.h"

namespace {

constexpr int32_t kDialectJapanese = 1041;
constexpr int32_t kDefaultDialect = 1033;

std::mutex sCreatorLock;
StructureElementsCreator sCreator;

void Alert(const char* key) { mosa::VAlert::Alert(oldmosa::LocalizeXliffKeyCString(key)); }

// The dialect of the preference: 0 stands for the default.
int32_t ResolveDialectCode(int32_t dialect) { return dialect != 0 ? dialect : kDefaultDialect; }

int32_t PreferredDialect() {
  int32_t dialect = zkprefs::zk::general::new_databases::dialect.GetDefault();
  VZkCoreApplication* app = VZkCoreApplication::Get();
  if (app != nullptr && app->GetPreferences() != nullptr)
    dialect = app->GetPreferences()->GetValue(zkprefs::zk::general::new_databases::dialect);
  return ResolveDialectCode(dialect);
}

}  // namespace

mosa::VBagArray* RetainBagElementsOrEmpty(const mosa::VValueBag& bag, const mosa::StPackedDictionaryKey& key) {
  return bag.RetainElements(key);
}

mosa::VValueBag* ReadStructureDefinition(const mosa::VFile* file) {
  if (file == nullptr || !file->Exists()) return nullptr;
  std::string bytes;
  mosa::VValueBag* bag = nullptr;
  // External documents (the DTD) are never loaded: no entity reaches outside the document.
  if (file->GetContent(bytes, mosa::kMaxBagXMLBytes) == mosa::VE_OK) bag = mosa::ReadBagFromXML(bytes, "base");
  if (bag == nullptr) Alert("XmlStruct_FailedToParseDefinition");
  return bag;
}

void SetStructureElementsCreator(StructureElementsCreator creator) {
  std::lock_guard<std::mutex> lock(sCreatorLock);
  sCreator = std::move(creator);
}

void InstallStructureElementsCreator() {
  SetStructureElementsCreator([](dbmg::CDBZkBase* base, const mosa::VValueBag& definition) {
    mosa::StErrorContextInstaller errors(false);
    return base != nullptr && base->CreateElementsFromBag(definition, nullptr, nullptr) == mosa::VE_OK;
  });
}

bool CreateStructureFile(const mosa::VFile& structureFile, const mosa::VFile* definitionFile,
                         const mosa::VFile* resourceExportFile, bool flag) {
  dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
  if (engine == nullptr) return false;
  int32_t dialect = PreferredDialect();
  mosa::VUUID uuid(true);
  uint8_t option = 1;
  bool result = false;
  mosa::VValueBag* definition = nullptr;
  if (definitionFile != nullptr) {
    definition = ReadStructureDefinition(definitionFile);
    if (definition != nullptr) {
      mosa::VBagArray* tables = RetainBagElementsOrEmpty(*definition, "table");
      for (int32_t t = 1; t <= tables->GetCount(); ++t) {
        mosa::VBagArray* fields = RetainBagElementsOrEmpty(*tables->GetNth(t), "field");
        for (int32_t f = 1; f <= fields->GetCount(); ++f)
          if (mosa::VValueBag* extra = fields->GetNth(f)->GetUniqueElement("field_extra"))
            extra->SetLong("enumeration_id", -1);
        fields->Release();
      }
      tables->Release();
      mosa::VString text;
      if (definition->GetString("uuid", text)) {
        mosa::VUUID given;
        given.FromString(text);
        if (given.GetBytes() != mosa::VUUID::Bytes{}) uuid = given;
      }
      if (definition->GetString("collation_locale", text))
        dialect = mosa::VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(text, true, true);
      bool ignoresMiddle = false, deadChars = false;
      definition->GetBool("collator_ignores_middle_wildchar", ignoresMiddle);
      definition->GetBool("consider_only_dead_chars_for_keywords", deadChars);
      option = uint8_t(1 | (ignoresMiddle ? 2 : 0) | (deadChars ? 32 : 0));
      result = true;
    }
  }
  if (dialect == kDialectJapanese) option |= definitionFile != nullptr ? 0x5C : 0x7C;
  mosa::VString locale;
  if (!mosa::VIntlMgr::GetRFC3066BisLanguageCode(dialect, locale)) locale = mosa::VString("root");
  std::string icuLocale = locale.ToUTF8();
  for (char& c : icuLocale) if (c == '-') c = '_';
  dbmg::CDBZkIntlManager* intl = dbmg::CDBZkIntlManager::New(icuLocale, option);

  dbmg::VError err = mosa::VE_OK;
  const dbmg::DBZkUUID bytes = uuid.GetBytes();
  dbmg::CDBZkBase* base = engine->CreateBase(structureFile.GetPath().GetPosixPath(), flag ? 2 : 0, intl, &err, &bytes);
  if (base == nullptr) {
    result = false;
  } else {
    if (definition != nullptr) {
      StructureElementsCreator creator;
      {
        std::lock_guard<std::mutex> lock(sCreatorLock);
        creator = sCreator;
      }
      result = creator != nullptr && creator(base, *definition);
      if (!result) Alert("XmlStruct_FailedToCreateElements");
    }
    CreatePseudoResManager();
    CPseudoResManager* manager = GetPseudoResManager();
    CPseudoResContainer* store = manager->OpenDBZk(nullptr, base, false);
    if (store != nullptr) {
      if (resourceExportFile != nullptr) {
        auto* database = dynamic_cast<CPseudoResDBZk*>(store);
        result = database != nullptr && ImportPseudoResources(database, *resourceExportFile);
        if (!result) Alert("XmlStruct_CannotImportResources");
      } else {
        result = InitNewStructureResources(store);
      }
      manager->UnlinkContainer(store);
      store->Close(true);
    }
    engine->FlushCache(true);
    base->CloseBase(true);
    base->Release();
    engine->FlushCache(true);
  }
  if (definition != nullptr) definition->Release();
  if (intl != nullptr) intl->Release();
  engine->Release();
  return result;
}
