// The framework's preferences: a user file over a defaults file.
// Stand-in: no keys, values, change signal or saving of values yet. Creating preferences on a
// user file that does not exist writes an empty preferences document there, as the first save
// would.
#pragma once

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {

class VPreferences : public VObject, public IRefCountable {
public:
  // Retains both files (either may be null); null when the user file cannot be written.
  static VPreferences* Create(VFile* userFile, VFile* defaultsFile);
  // The defaults file "<name>" of the resources folder, retained, or null when missing.
  static VFile* RetainDefaultPreferencesFile(const VString& name);

  VFile* GetUserFile() const { return fUser; }
  VFile* GetDefaultsFile() const { return fDefaults; }

protected:
  ~VPreferences() override;

private:
  VPreferences(VFile* user, VFile* defaults);
  VFile* fUser;
  VFile* fDefaults;
};

}  // namespace mosa
