// The settings stores of a database (structure settings in the 'DBSt' resource, user settings
// in a file or on the server), and the conversions some settings need before use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/app/VPreferences.h"

class CPseudoResContainer;
struct VZkRemoteConnection;

// Structure settings: the bag in the value-bag stream form as pseudo-resource 'DBSt' 0.
class VDBSettingsDelegate : public mosa::VObject, public mosa::IPreferencesDelegate {
public:
  explicit VDBSettingsDelegate(CPseudoResContainer* container) : fContainer(container) {}
  bool WriteBag(const mosa::VValueBag& bag) override;
  mosa::VValueBag* RetainBag() override;

private:
  CPseudoResContainer* fContainer;
};

// User settings of a database opened as a client: "settings.ZkSettings" on the server, read and
// written whole (requests 42 and 43 on the database's connection).
class VDBRemoteSettingsDelegate : public mosa::VObject, public mosa::IPreferencesDelegate {
public:
  VDBRemoteSettingsDelegate(VZkRemoteConnection* database, const mosa::VString& fileName)
      : fDatabase(database), fFileName(fileName) {}
  bool WriteBag(const mosa::VValueBag& bag) override;
  mosa::VValueBag* RetainBag() override;
  // A refresh never goes to the server.
  mosa::VValueBag* RetainUpdatedBag() override { return nullptr; }

private:
  VZkRemoteConnection* fDatabase;
  mosa::VString fFileName;
};

// The bytes of a settings file and back (null for bytes that hold no settings).
std::string RemoteSettingsBytes(const mosa::VValueBag& bag);
mosa::VValueBag* ReadRemoteSettingsBytes(const std::string& bytes);

// "settings.ZkSettings"
mosa::VString UserSettingsFileName();

// The cache flush delay in milliseconds ("20s" seconds, "5" minutes, "" 0).
int32_t GetFlushBufferDelay(const mosa::VPreferences& settings);
void SetFlushBufferDelay(mosa::VPreferences& settings, int32_t milliseconds);
int32_t ParseFlushBufferDelay(const std::string& text);
// value * unit of a number read from a settings file, kept within 32 bits (clamped, never
// overflowed).
int32_t ScaleSettingNumber(long long value, int32_t unit);
std::string FormatFlushBufferDelay(int32_t milliseconds);

// Compatibility settings of databases made by older versions: parallel lists of
// "/preferences/..." paths, attribute names and value kinds (6 boolean, 9 long integer).
// compatibilityVersion is the long at offset 8 of the structure's 'PRZk' 0; asClient picks
// the web section of a client. Nothing is listed without settings or with version 0.
void GetSettingsCompatibilityKeys(int32_t compatibilityVersion, const mosa::VPreferences* settings, bool asClient,
                                  std::vector<std::string>& paths, std::vector<std::string>& names,
                                  std::vector<int32_t>& kinds);

// Key code and modifier word of the add-subform, accept and cancel shortcuts; into the record
// (six words) and into bytes 6..17 of the 92-byte legacy options record, either may be null.
void ReadInputFormShortcuts(const mosa::VPreferences& settings, uint16_t* record, uint8_t* legacyRecord);

// The page and dialog kind of a settings path ("/Database/Backup") from "PreferencesPages.xml"
// of the application's resources folder (or the given file). page starts at 1, kind keeps the
// caller's value unless an item gives 1 or 2.
void ResolveSettingsPath(const mosa::VString& path, int32_t& kind, int32_t& page);
void ResolveSettingsPathWithFile(const mosa::VString& path, const std::string& pagesFile, int32_t& kind, int32_t& page);
// The path after trimming, leading "/" and removal of trailing "/".
std::string NormalizeSettingsPath(const std::string& path);

// The legacy zero character settings: resources 'ZRNT' 1 and 'SHDT' 1 of the current resource
// file, replaced by the user preferences' own values when they hold them.
void ReadAsciiZeroSettings(const mosa::VPreferences* userPreferences, int16_t& zero, int16_t& next,
                           int16_t& noLongDate);
