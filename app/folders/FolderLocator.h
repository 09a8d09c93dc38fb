// Well-known folders by kind (application, structure, user, plug-in, cache, log folders), the
// settings defaults file, the client cache folder and the maintenance log files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"

// What the locator needs of a database object.
class IKnownFolderDatabase {
public:
  virtual ~IKnownFolderDatabase() = default;
  // POSIX paths; empty when the database has no such file.
  virtual std::string GetStructureFilePath() const = 0;
  virtual std::string GetDataFilePath() const = 0;
  // The name with its extension.
  virtual mosa::VString GetName() const = 0;
  // The database this one is a component of (null when none).
  virtual const IKnownFolderDatabase* GetHostDatabase() const { return nullptr; }
  // The host database is opened from a server.
  virtual bool IsHostRemote() const { return false; }
  virtual bool IsInternalDialogDatabase() const { return false; }
};

// The current database of the process (null when none is open); not owned.
void SetCurrentKnownFolderDatabase(const IKnownFolderDatabase* database);
const IKnownFolderDatabase* GetCurrentKnownFolderDatabase();

// The folder of the kind, retained; null for an unknown kind, a missing source, a missing folder
// when create is false, or a folder that cannot be made.
mosa::VFolder* RetainKnownFolder(uint32_t kind, bool create, const IKnownFolderDatabase* database);
// The display name of the kind; kinds without one leave the text untouched.
void GetKnownFolderName(uint32_t kind, mosa::VString& name);
// The folder's full path (empty when there is none).
void GetKnownFolderPath(const IKnownFolderDatabase* database, mosa::VString& path, uint32_t kind, bool create);
// The folder of the language's folder command by selector; unknown selectors leave the text.
void GetFolderPathBySelector(const IKnownFolderDatabase* database, mosa::VString& path, int32_t selector, bool create);
// "default.ZkSettings" of the resources folder, retained (made once).
mosa::VFile* DefaultSettingsFile();
// The "ClientLocal" folder of the application package when it exists, else the folder of the
// database and server in the cache folder (not created itself).
mosa::VFolder* ClientLocalFolder(const mosa::VString& databaseName, const mosa::VString& serverAddress);
// "<name>_Verify_Log.xml" (1), "_Compact_Log.xml" (2), "_Repair_Log.xml" (3) in "Logs" next to
// the file (made when missing); null when that folder cannot be made.
mosa::VFile* MaintenanceLogFile(int32_t logKind, const mosa::VFile& file);
mosa::VFile* DatabaseMaintenanceLogFile(int32_t logKind, const IKnownFolderDatabase* database);

// File extensions of the system's documents.
extern const char* const kSettingsExtension;     // "ZkSettings"
extern const char* const kPreferencesExtension;  // "ZkPreferences"
extern const char* const kLogFolderName;         // "Logs"
