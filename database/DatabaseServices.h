// The database bridge's answers to the lower layers: the numbering of the tables of a database
// (structure provider), names, localised strings, the structure description, choice lists and
// localised references. InstallDatabaseServices installs them for the program.
#pragma once

#include "core/base/system/DatabaseServices.h"
#include "core/base/system/StructureServices.h"

namespace oldmosa {

// Choice lists are 'List' pseudo-resources of the structure, named after the list.
constexpr uint32_t kChoiceListType = 0x4C697374;  // 'List'

class VZkStructureProvider : public IStructureProvider {
 public:
  VZkDatabase* GetCurrentDatabase() override;
  int16_t GetFirstTableNumber(VZkDatabase* database) override;
  int16_t GetNextTableNumber(VZkDatabase* database, int16_t n) override;
  VDBZkTableProxy* GetTableProxy(VZkDatabase* database, int16_t n) override;
  int16_t CountTables(VZkDatabase* database) override;
  dbmg::CDBZkBase* GetEngineBase(VZkDatabase* database) override;
  VVirtualStructure* GetVirtualStructure(VZkDatabase* database, int16_t number) override;
};

class VZkDatabaseServices : public IDatabaseServices {
 public:
  void GetDatabaseName(VZkDatabase* database, mosa::VString& name) override;
  void GetDatabaseLocalizedString(VZkDatabase* database, int32_t group, int32_t id, mosa::VString& out) override;
  void LoadStructureDescription(VZkDatabase* database) override;
  VTree* LoadChoiceList(VZkDatabase* database, int32_t id) override;
  int32_t FindChoiceListByName(VZkDatabase* database, const mosa::VString& name) override;
  int32_t StoreChoiceList(VZkDatabase* database, VTree* tree, const mosa::VString& name, int32_t option) override;
  bool LocalizeReference(VZkDatabase* database, const mosa::VString& reference, mosa::VString& out) override;
};

// Installs the structure provider and the database services (null-safe to call twice);
// UninstallDatabaseServices restores the defaults.
void InstallDatabaseServices();
void UninstallDatabaseServices();

}  // namespace oldmosa
