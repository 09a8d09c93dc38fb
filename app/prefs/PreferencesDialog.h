// The preferences and settings dialogs: one open dialog per kind (opening again brings it
// forward) and the named functions the dialog forms call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Kinds: 1 user preferences ("pref_Motor"), 2 structure settings, 3 user settings ("pref_Database").
class IPreferencesDialogWindow {
public:
  virtual ~IPreferencesDialogWindow() = default;
  virtual void Open(int32_t kind, int32_t page, bool lockOtherPages) = 0;
  // Brings the dialog's window to the front.
  virtual void Select() = 0;
};

// The engine settings the dialogs change.
class IPreferencesEngine {
public:
  virtual ~IPreferencesEngine() = default;
  virtual int32_t GetDialect() = 0;
  virtual uint8_t GetCollationOptions() = 0;
  // A new international manager of the dialect and options; false on an engine error.
  virtual bool SetIntlManager(int32_t dialect, uint8_t options) = 0;
  // Kinds: 0 "data", 2 "structure", 3 "system", 4 "custom".
  virtual bool SetTemporaryFolderSetting(int32_t kind, const std::string& customPath) = 0;
};

class VZkPreferences {
public:
  using WindowFactory = std::function<std::unique_ptr<IPreferencesDialogWindow>()>;
  explicit VZkPreferences(WindowFactory factory) : fFactory(std::move(factory)) {}
  void OpenUserPreferences(int32_t page, bool lockOtherPages);
  // userSettings: kind 3, else kind 2; nothing without a database.
  void OpenDatabaseSettings(bool hasDatabase, bool userSettings, int32_t page, bool lockOtherPages);
  // The dialog of the kind closed (with its changed flag).
  void OnDialogClosed(int32_t kind, bool changed);
  bool IsOpen(int32_t kind) const;
  bool GetChanged() const { return fChanged; }

private:
  WindowFactory fFactory;
  std::unique_ptr<IPreferencesDialogWindow> fUserDialog;
  std::unique_ptr<IPreferencesDialogWindow> fDatabaseDialog;
  int32_t fDatabaseKind = 0;
  bool fChanged = false;
};

// A named function's argument or result.
using PrefsValue = std::variant<std::monostate, int64_t, bool, std::string>;
struct PrefsCall {
  std::vector<PrefsValue> parameters;
  PrefsValue result;
  bool changed = false;  // the call marked the dialog changed
};
using PrefsNamedFunction = std::function<void(PrefsCall&)>;

// The functions over the engine, by name (null when the name is unknown).
PrefsNamedFunction FindPreferencesFunction(const std::string& name, IPreferencesEngine* engine);

// The option byte for a dialect: bit 1 b2, bit 5 b3, bits 2-4 for 1041, bit 6 for 1041 with b4.
uint8_t ComputeCollationOptions(uint8_t current, int32_t dialect, bool b2, bool b3, bool b4);
// The kind of a temporary folder name; any other name gives "data" (0).
int32_t TemporaryFolderKindFromName(const std::string& name);
