// Which database the application opens and how: a local structure and data file with their
// opening options, or a server's database; the user's login and one-shot requests. Travels as
// a "database_shortcut" value bag, and as link files holding that bag in XML.
//
// Logins: a bag never receives "password" nor "md5_password". A bag's "password" (older
// links) still logs in; a digest read from a bag never does. A login the user asks to
// remember goes only to the per-user file of VRememberedLogins (mode 0600).
//
// Not built yet (client/server layer): resolved server addresses are opaque pointer-sized
// handles duplicated and deleted through an installable address service (none by default).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

enum ECompilerOpeningMode : int32_t { kOpeningModeNotSpecified = 0, kOpeningModeInterpreted = 1, kOpeningModeCompiled = 2 };
enum EConversionMode : int32_t { kConversionNotDecided = 0, kConversionDoNotConvert = 1, kConversionConvert = 2 };
enum EDataFileOpeningOptions : int32_t { kDataOpeningOrdinary = 1, kDataOpeningMaintenance = 4 };

// What the connection layer does with a resolved server address (installed by it).
class IServerAddressService {
 public:
  virtual ~IServerAddressService() = default;
  virtual intptr_t Duplicate(intptr_t address) = 0;
  virtual void Delete(intptr_t address) = 0;
};
// Null restores the default (addresses are not owned resources: copied as they are).
void SetServerAddressService(IServerAddressService* service);

class VDatabaseStartupParameters : public mosa::VObject, public mosa::IRefCountable {
 public:
  VDatabaseStartupParameters();
  VDatabaseStartupParameters(const VDatabaseStartupParameters& other);
  ~VDatabaseStartupParameters() override;
  VDatabaseStartupParameters& operator=(const VDatabaseStartupParameters&) = delete;

  // ---- Login
  void GetCredentials(mosa::VString& user, mosa::VString& password, mosa::VString& md5) const;
  void SetCredentials(const mosa::VString& user, const mosa::VString& password, const mosa::VString& md5);
  void SetLogin(const mosa::VString& user, const mosa::VString& password, const mosa::VString& md5) {
    SetCredentials(user, password, md5);
  }
  // Reads "user_name" and "password" of the bag; with either not empty stores them (the digest
  // emptied) and answers true, else changes nothing. A bag's "md5_password" is ignored.
  bool LoadCredentialsFromBag(const mosa::VValueBag* bag);
  bool ReadLoginFromBag(const mosa::VValueBag* bag) { return LoadCredentialsFromBag(bag); }
  // Takes the login remembered for this database in the per-user file; false when none.
  bool LoadRememberedLogin();
  // Remembers the current user name and password for this database in the per-user file
  // (an empty user name forgets it).
  bool RememberLogin() const;

  // ---- Server
  void GetServerDatabaseName(mosa::VString& out) const { out = fServerDatabaseName; }
  const mosa::VString& GetServerDatabaseName() const { return fServerDatabaseName; }
  const mosa::VString& GetServerPath() const { return fServerPath; }
  intptr_t GetServerAddress() const { return fServerAddress; }
  // Takes ownership of the address (0: none); a different held address is deleted first.
  void SetServerAddress(const mosa::VString& name, const mosa::VString& path, intptr_t address);
  bool IsRemote() const { return !fServerDatabaseName.IsEmpty(); }

  // ---- Files (retained; null clears)
  mosa::VFile* GetStructureFile() const { return fStructureFile; }
  void SetStructureFile(mosa::VFile* file);
  mosa::VFile* GetDataFile() const { return fDataFile; }
  void SetDataFile(mosa::VFile* file);
  mosa::VFile* GetDefinitionImportFile() const { return fDefinitionImportFile; }
  void SetDefinitionImportFile(mosa::VFile* file);
  mosa::VFile* GetResourcesImportFile() const { return fResourcesImportFile; }
  void SetResourcesImportFile(mosa::VFile* file);
  void GetLegacyDataFiles(std::vector<mosa::VFile*>& out) const;  // each retained for the caller
  void SetLegacyDataFiles(const std::vector<mosa::VFile*>& files);
  int32_t CountLegacyDataFiles() const { return int32_t(fLegacyDataFiles.size()); }

  // ---- Options
  ECompilerOpeningMode GetStructureOpeningMode() const { return fStructureOpeningMode; }
  void SetStructureOpeningMode(ECompilerOpeningMode mode) { fStructureOpeningMode = mode; }
  EConversionMode GetStructureConversionMode() const { return fStructureConversionMode; }
  void SetStructureConversionMode(EConversionMode mode) { fStructureConversionMode = mode; }
  EConversionMode GetDataConversionMode() const { return fDataConversionMode; }
  void SetDataConversionMode(EConversionMode mode) { fDataConversionMode = mode; }
  EDataFileOpeningOptions GetDataOpeningMode() const { return fDataOpeningMode; }
  void SetDataOpeningMode(EDataFileOpeningOptions mode) { fDataOpeningMode = mode; }
  int64_t GetOlderFormatMarker() const { return fOlderFormatMarker; }
  void SetOlderFormatMarker(int64_t marker) { fOlderFormatMarker = marker; }
  bool IsOlderFormat() const { return fOlderFormatMarker == -1; }

  bool fOpenLoginDialog = false;
  bool fClearCacheFolder = false;
  bool fCreateStructureFile = false;
  bool fCreateDataFile = false;
  bool fSkipOnStartupMethod = false;
  bool fOpenTools = false;
  bool fOpenInCustomMode = false;
  bool fAllowedToOpenOneVersionMoreRecentData = false;
  // A reopen queued after a repair or restore changed the data file: a second failure of the
  // data file queues no other one.
  bool fReopenAfterRepair = false;

  // The maintenance operation to carry out at open (made empty on first request; owned).
  mosa::VValueBag* GetOperationBag();
  bool HasOperationBag() const { return fOperationBag != nullptr; }

  // A reduced copy designating the same database (the caller releases it), null when this
  // object designates none.
  VDatabaseStartupParameters* CloneForReopen() const;

  // ---- The "database_shortcut" bag
  // Sets the keys it writes (replacing them), leaves other keys of the bag.
  void SaveToBag(mosa::VValueBag& bag) const;
  void WriteToBag(mosa::VValueBag& bag) const { SaveToBag(bag); }
  // Resets every field but the legacy data files, then reads the bag.
  void LoadFromBag(const mosa::VValueBag& bag);
  void ReadFromBag(const mosa::VValueBag& bag) { LoadFromBag(bag); }

  // The key under which a remembered login is kept: the server database name with the server
  // path, or the structure file's path; empty when the object designates no database.
  std::string GetLoginKey() const;

 private:
  void Reset();

  mosa::VString fUserName;
  mosa::VString fPassword;
  mosa::VString fMD5Password;
  mosa::VValueBag* fOperationBag = nullptr;
  ECompilerOpeningMode fStructureOpeningMode = kOpeningModeNotSpecified;
  mosa::VString fServerDatabaseName;
  mosa::VString fServerPath;
  intptr_t fServerAddress = 0;
  mosa::VFile* fStructureFile = nullptr;
  mosa::VFile* fDataFile = nullptr;
  EConversionMode fStructureConversionMode = kConversionNotDecided;
  EConversionMode fDataConversionMode = kConversionNotDecided;
  int64_t fOlderFormatMarker = 0;
  EDataFileOpeningOptions fDataOpeningMode = kDataOpeningOrdinary;
  mosa::VFile* fDefinitionImportFile = nullptr;
  mosa::VFile* fResourcesImportFile = nullptr;
  std::vector<mosa::VFile*> fLegacyDataFiles;
};

// ---- Link files: the bag as XML with the root element "database_shortcut".
constexpr const char* kDatabaseShortcutElement = "database_shortcut";
// Writes the parameters' bag to the file (created or replaced); false when it cannot be written.
// The file never holds "password" nor "md5_password": with remember, the login (user name and
// password) goes to the per-user file of VRememberedLogins instead, and the link keeps the user
// name only.
bool WriteDatabaseLinkFile(const VDatabaseStartupParameters& parameters, mosa::VFile* file, bool remember = false);
// Writes the parameters into the bag the file holds (an empty one when it is missing or does not
// parse), keeping its other keys but any "password" or "md5_password", and writes it back.
bool UpdateDatabaseLinkFile(const VDatabaseStartupParameters& parameters, mosa::VFile* file);
// The name of the start-up link of a built application whose database lies outside its package.
constexpr const char* kStartupLinkFileName = "startup.zklink";
// Reads the file's "database_shortcut" element into the parameters; false (parameters
// untouched) when the file is missing, too large or not such a document.
bool ReadDatabaseLinkFile(mosa::VFile* file, VDatabaseStartupParameters& parameters);
// The bag of a link file (new, the caller releases it); an empty bag when it does not parse.
mosa::VValueBag* ReadDatabaseLinkBag(mosa::VFile* file);

// A file URL ("file://" and the absolute path) and back; text that is no file URL gives null.
mosa::VString FileToURLText(const mosa::VFile& file);
mosa::VFile* FileFromURLText(const mosa::VString& text);

// ---- Remembered logins: one per-user file, mode 0600, keyed by database.
class VRememberedLogins {
 public:
  static constexpr const char* kFileName = "remembered_logins.xml";
  // The folder of the file (a test's folder); empty restores the user preferences folder.
  static void SetFolder(const std::string& posixFolder);
  static std::string GetFilePath();
  static bool Find(const std::string& key, mosa::VString& user, mosa::VString& password);
  // Stores (or, with an empty user, removes) the login of the key; false when the file cannot
  // be written.
  static bool Store(const std::string& key, const mosa::VString& user, const mosa::VString& password);
};
