// The scoped writer of a database's settings: the user settings when the database has them,
// else the structure settings under the design-object lock "database_settings".
#pragma once

#include <string>

#include "platform/mosa/app/VPreferences.h"

// Stand-in of the design-object locks of the structure model: granted locally; a test switch
// refuses them. The real lock manager replaces this class in place.
class VDesignObjectLock {
public:
  explicit VDesignObjectLock(const std::string& name) : fName(name) {}
  const std::string& GetName() const { return fName; }

private:
  std::string fName;
};
// The lock "database_settings" in the mode for the owner, or null after telling the user
// ("LOCKED_CS_DatabaseSettings", "LOCKED_CS_ExplainRetryLater") when it is refused.
VDesignObjectLock* AcquireDatabaseSettingsLock(int32_t mode, const void* owner);
void ReleaseDesignObjectLock(VDesignObjectLock* lock);
void SetRefuseDesignObjectLocks(bool refuse);
// Any lock by name, for the owner; refused ones tell the user the object and explanation keys.
VDesignObjectLock* AcquireDesignObjectLock(const std::string& name, const char* objectKey, const char* explainKey,
                                           const void* owner);
// Locks asked for so far (granted or not).
int32_t CountDesignObjectLockRequests();

// What the writer needs of the application's database object (which implements it).
class IZkSettingsDatabase {
public:
  virtual ~IZkSettingsDatabase() = default;
  // False for component, library and dialog databases.
  virtual bool IsMainDatabase() const = 0;
  // The user settings (not retained), null when the database has none.
  virtual mosa::VPreferences* GetUserSettings() const = 0;
  // The structure settings for writing under the lock (not retained).
  virtual mosa::VPreferences* GetStructureSettingsForWriting(VDesignObjectLock* lock) const = 0;
};

class VZkSettingsWriter {
public:
  VZkSettingsWriter(const IZkSettingsDatabase* database, const void* owner);
  ~VZkSettingsWriter();
  VZkSettingsWriter(const VZkSettingsWriter&) = delete;
  VZkSettingsWriter& operator=(const VZkSettingsWriter&) = delete;
  // The settings to write (null when the lock was refused: nothing may be written).
  mosa::VPreferences* GetSettings() const { return fSettings; }

private:
  VDesignObjectLock* fLock = nullptr;
  mosa::VPreferences* fSettings = nullptr;
};

// A window's rectangle in its bag form ("left", "top", "right", "bottom").
struct ZkWindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
bool LoadWindowPosition(mosa::VPreferences* preferences, const mosa::VString& name, ZkWindowRect& rect,
                        bool& maximized, double& maximizedX, double& maximizedY);
void SaveWindowPosition(mosa::VPreferences* preferences, const mosa::VString& name, const ZkWindowRect& rect,
                        bool maximized, double maximizedX, double maximizedY, const mosa::VValueBag* formBag);
