// Base and language contexts of language processes over the application database.
#include "app/database/ProcessContexts.h"

#include "app/database/VZkDatabase_application.h"
#include "database/VDBBaseContext.h"
#include "database/engine/VDBLanguageExpression.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"

namespace {

oldmosa::VZkDatabase* DatabaseOf(taskuser* record, oldmosa::VZkDatabase* database) {
  if (database != nullptr) return database;
  if (record != nullptr && record->options != nullptr && record->options->GetDatabase() != nullptr)
    return record->options->GetDatabase();
  return GetCurrentApplicationDatabase();
}

bool MakeBase(taskuser* record, oldmosa::VZkDatabase* database) {
  if (record->databaseContext != nullptr) return true;
  if (database == nullptr || database->GetEngineBase() == nullptr) return false;
  mosa::VRefPtr<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
  mosa::VRefPtr<dbmg::CDBZkUser> user(manager->NewUser(nullptr));
  auto* base = new VDBBaseContext_dbzk(database, user.Get());
  if (base->GetEngineContext() == nullptr) {
    base->Release();
    return false;
  }
  record->databaseContext = base;
  return true;
}

bool MakeLanguage(taskuser* record, oldmosa::VZkDatabase* database) {
  if (record->languageContext != nullptr) return true;
  auto* base = static_cast<VDBBaseContext*>(record->databaseContext);
  if (database == nullptr) return false;
  VDBLanguageContext* language = database->NewLanguageContext(base, nullptr);
  if (language == nullptr) return false;
  record->languageContext = language;
  if (base != nullptr) AttachLanguageContext(base->GetEngineContext(), language);
  return true;
}

}  // namespace

bool MakeProcessContexts(taskuser* record, oldmosa::VZkDatabase* database) {
  if (record == nullptr) return false;
  database = DatabaseOf(record, database);
  return MakeBase(record, database) && MakeLanguage(record, database);
}

void ReleaseProcessContexts(taskuser* record) {
  if (record == nullptr) return;
  if (VDBLanguageContext* language = record->languageContext) {
    record->languageContext = nullptr;
    language->Release();
  }
  if (auto* base = static_cast<VDBBaseContext*>(record->databaseContext)) {
    record->databaseContext = nullptr;
    base->Release();
  }
}

void InstallProcessContextServices() {
  LanguageProcessServices services;
  services.makeDatabaseContext = [](taskuser* record) { return MakeBase(record, DatabaseOf(record, nullptr)); };
  services.makeLanguageContext = [](taskuser* record, bool) {
    return MakeLanguage(record, DatabaseOf(record, nullptr));
  };
  services.releaseContexts = &ReleaseProcessContexts;
  SetLanguageProcessServices(services);
}
