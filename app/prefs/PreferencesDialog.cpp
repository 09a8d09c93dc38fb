#include "app/prefs/PreferencesDialog.h"

namespace {

bool PrefsBool(const PrefsCall& call, size_t index) {
  if (index >= call.parameters.size()) return false;
  const PrefsValue& value = call.parameters[index];
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const int64_t* n = std::get_if<int64_t>(&value)) return *n != 0;
  return false;
}

int64_t PrefsLong(const PrefsCall& call, size_t index) {
  if (index >= call.parameters.size()) return 0;
  const PrefsValue& value = call.parameters[index];
  if (const int64_t* n = std::get_if<int64_t>(&value)) return *n;
  if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}

const std::string* PrefsText(const PrefsCall& call, size_t index) {
  return index < call.parameters.size() ? std::get_if<std::string>(&call.parameters[index]) : nullptr;
}

uint8_t SetOptionBit(uint8_t byte, int bit, bool on) {
  return on ? uint8_t(byte | (1u << bit)) : uint8_t(byte & ~(1u << bit));
}

}  // namespace

void VZkPreferences::OpenUserPreferences(int32_t page, bool lockOtherPages) {
  if (fUserDialog) {
    fUserDialog->Select();
    return;
  }
  fUserDialog = fFactory();
  if (fUserDialog) fUserDialog->Open(1, page < 0 ? 0 : page, lockOtherPages);
}

void VZkPreferences::OpenDatabaseSettings(bool hasDatabase, bool userSettings, int32_t page, bool lockOtherPages) {
  if (fDatabaseDialog) {
    fDatabaseDialog->Select();
    return;
  }
  if (!hasDatabase) return;
  fDatabaseKind = userSettings ? 3 : 2;
  fDatabaseDialog = fFactory();
  if (fDatabaseDialog) fDatabaseDialog->Open(fDatabaseKind, page < 0 ? 0 : page, lockOtherPages);
}

void VZkPreferences::OnDialogClosed(int32_t kind, bool changed) {
  fChanged = changed;
  if (kind == 1)
    fUserDialog.reset();
  else if (kind == 2 || kind == 3)
    fDatabaseDialog.reset();
}

bool VZkPreferences::IsOpen(int32_t kind) const {
  return kind == 1 ? bool(fUserDialog) : (bool(fDatabaseDialog) && fDatabaseKind == kind);
}

uint8_t ComputeCollationOptions(uint8_t current, int32_t dialect, bool b2, bool b3, bool b4) {
  const bool japanese = dialect == 1041;
  uint8_t byte = SetOptionBit(current, 1, b2);
  byte = SetOptionBit(byte, 5, b3);
  for (int bit : {2, 3, 4}) byte = SetOptionBit(byte, bit, japanese);
  return SetOptionBit(byte, 6, japanese && b4);
}

int32_t TemporaryFolderKindFromName(const std::string& name) {
  if (name == "structure") return 2;
  if (name == "system") return 3;
  if (name == "custom") return 4;
  return 0;
}

PrefsNamedFunction FindPreferencesFunction(const std::string& name, IPreferencesEngine* engine) {
  if (engine == nullptr) return nullptr;
  if (name == "C_PREFS_SetDialectAndTextComparison") {
    return [engine](PrefsCall& call) {
      const int32_t dialect = int32_t(PrefsLong(call, 0));
      const uint8_t current = engine->GetCollationOptions();
      const uint8_t byte = ComputeCollationOptions(current, dialect, PrefsBool(call, 1), PrefsBool(call, 2),
                                                   PrefsBool(call, 3));
      bool ok = true;
      if (dialect != engine->GetDialect() || byte != current) ok = engine->SetIntlManager(dialect, byte);
      call.changed = true;
      call.result = int64_t(ok ? 0 : -1);
    };
  }
  if (name == "C_PREFS_SetTempoFolder") {
    return [engine](PrefsCall& call) {
      const std::string* kind = PrefsText(call, 0);
      if (kind == nullptr) {
        call.result = int64_t(7);
        return;
      }
      const std::string* custom = PrefsText(call, 1);
      const bool ok = engine->SetTemporaryFolderSetting(TemporaryFolderKindFromName(*kind),
                                                        custom != nullptr ? *custom : std::string());
      call.changed = true;
      call.result = int64_t(ok ? 0 : -1);
    };
  }
  if (name == "C_PREFS_GetCurrentDialectCode") {
    return [engine](PrefsCall& call) { call.result = int64_t(engine->GetDialect()); };
  }
  if (name == "C_PREFS_GetArobaseWildcardOnlyAtBeginAndEnd") {
    return [engine](PrefsCall& call) { call.result = bool(engine->GetCollationOptions() & 0x02); };
  }
  return nullptr;
}
