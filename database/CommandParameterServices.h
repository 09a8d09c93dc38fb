// The database bridge's answers to the command parameter readers: forms of a table by name and
// the current user's access to them, the files of a database's resource chain, the folder that
// relative document paths start from, and the resources of the program's dialog database.
#pragma once

#include <cstdint>

#include "language/runtime/CommandDesignations.h"
#include "language/runtime/DocumentParameters.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VZkFormDesignationServices : public IFormDesignationServices {
 public:
  int32_t GetFormIDByName(VZkDatabase* database, VDBZkTableProxy* table, const mosa::VString& name) override;
  // The form's access group admits the current user (a form not listed has none to check).
  bool IsFormAccessible(VZkDatabase* database, VDBZkTableProxy* table, int32_t form) override;
};

class VZkDocumentServices : public IDocumentServices {
 public:
  // The folder of the structure file (for the internal dialog database, that of the current
  // database); null without one.
  mosa::VFolder* RetainBaseFolder(VZkDatabase* database) override;
  // Processes that serve web requests (their context holds a web session) stay inside it.
  bool IsConfinedProcess(calcblock* block) override;
};

// The reference names a file of the database's resource chain.
bool IsResourceChainFile(VZkDatabase* database, int16_t reference);

// A copy of resource (type, id) of the program's dialog database (the caller disposes it), null
// when there is none.
Handle ReadInternalResource(uint32_t type, int16_t id);

// Installed with the database services.
void InstallCommandParameterServices();
void UninstallCommandParameterServices();

}  // namespace oldmosa
