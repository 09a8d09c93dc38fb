// What the toolbox services and the tree classes ask of the database bridge (names, localised
// strings, the structure description, choice lists, localised references), installed by the
// database bridge. The default answers "no database".
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkDatabase;
class VTree;

class IDatabaseServices {
 public:
  virtual ~IDatabaseServices() = default;
  // The database's name without extension; "unknown" without database.
  virtual void GetDatabaseName(VZkDatabase* database, mosa::VString& name) { name.FromCString("unknown"); }
  // Item id of the database's localised string list group; emptied when there is none.
  virtual void GetDatabaseLocalizedString(VZkDatabase* database, int32_t group, int32_t id, mosa::VString& out) {
    out.Clear();
  }
  virtual void LoadStructureDescription(VZkDatabase* database) {}
  // Choice lists of the database's structure: a new tree (the caller's) or null; the id of a
  // named list (0: none); storing a list by name answers 0 on success.
  virtual VTree* LoadChoiceList(VZkDatabase* database, int32_t id) { return nullptr; }
  virtual int32_t FindChoiceListByName(VZkDatabase* database, const mosa::VString& name) { return 0; }
  virtual int32_t StoreChoiceList(VZkDatabase* database, VTree* tree, const mosa::VString& name, int32_t option) {
    return -1;
  }
  // The text localised as a reference; false without localisation manager.
  virtual bool LocalizeReference(VZkDatabase* database, const mosa::VString& reference, mosa::VString& out) {
    return false;
  }
};

IDatabaseServices& GetDatabaseServices();
// Installs the services (not owned; null restores the default).
void SetDatabaseServices(IDatabaseServices* services);

}  // namespace oldmosa
