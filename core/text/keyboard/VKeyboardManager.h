// Keyboard manager: keyboard settings, switching the keyboard to a language, key translation.
//
// Keyboard settings record (host byte order): version, enabled, default entry, entry count,
// entry size (int32 each), then the entries one entry size apart:
//   0 layout name (UTF-16, zero-ended, 510 bytes), 510 layout identifier (int32), 514 LCID (int32),
//   518 language constant (UTF-16, zero-ended, 510 bytes), 1028 kind (int16),
//   1030 input source id (UTF-16, zero-ended, to the end of the entry).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mac/script/TextInputSources.h"

namespace oldmosa {

// 16-byte event record: kind, message (bits 0-7 character, 8-15 key code), time, position, modifiers.
struct IntlEventRecord {
  int16_t what = 0;
  uint32_t message = 0;
  uint32_t when = 0;
  int32_t where = 0;
  uint16_t modifiers = 0;
};

constexpr int16_t kKeyDownEvent = 3, kKeyUpEvent = 4, kAutoKeyEvent = 5;

// What key translation needs of a key switch of the views layer.
struct IntlKeySwitchView {
  IntlEventRecord event;
  bool holdsText = false;
  bool hasFirstByte = false;  // a pending first byte of a two-byte character
  IntlEventRecord firstByteEvent;
};

class VKeyboardInfo {
public:
  virtual ~VKeyboardInfo() = default;
  std::u16string fLayoutName;
  std::u16string fInputSourceId;
  int32_t fLayoutIdentifier = 0;
  int32_t fLcid = 0;
  std::u16string fLanguageConstant;
  int16_t fKind = 0;  // 0 no keyboard, 1 by input source id or name, 2 by layout identifier
  KeyboardLayoutRef fLayout = nullptr;
  TISInputSourceRef fInputSource = nullptr;
};

// The older form of a keyboard setting (no input source id), for the plug-in host's older callers.
class VKeyboardInfo_old {
public:
  virtual ~VKeyboardInfo_old() = default;
  std::u16string fLayoutName;
  int32_t fLayoutIdentifier = 0;
  int32_t fLcid = 0;
  std::u16string fLanguageConstant;
  int16_t fKind = 0;
  KeyboardLayoutRef fLayout = nullptr;
};

class VKeyboardSettingsV2 {
public:
  int32_t fVersion = 3;
  int32_t fEnabled = 1;
  int32_t fDefaultEntry = -1;
  std::vector<std::unique_ptr<VKeyboardInfo>> fEntries;
};

// The settings record as the engine hands it over.
struct KeyboardSettingsRecord {
  int32_t version = 0;
  int32_t enabled = 0;
  int32_t defaultEntry = -1;
  int32_t entryCount = 0;
  int32_t entrySize = 0;
  std::vector<uint8_t> entries;
};

constexpr int32_t kKeyboardEntryMinSize = 1032;

// Where the engine keeps the keyboard settings (installed by the engine at start-up).
class IKeyboardSettingsStore {
public:
  virtual ~IKeyboardSettingsStore() = default;
  // The stored record; false when the engine has none or fails.
  virtual bool GetKeyboardSettings(KeyboardSettingsRecord& out) = 0;
  virtual void SaveKeyboardSettings(const VKeyboardSettingsV2& settings) = 0;
};
void SetKeyboardSettingsStore(IKeyboardSettingsStore* store);

// Appends one older-form setting per entry of the record.
void BuildOldKeyboardSettings(const KeyboardSettingsRecord& record,
                              std::vector<std::unique_ptr<VKeyboardInfo_old>>& out);

// Builds the settings record of the given settings (what the engine stores).
KeyboardSettingsRecord MakeKeyboardSettingsRecord(const VKeyboardSettingsV2& settings);

// The Text Input Sources functions and constants, bound by name in the running process.
class xTISManager {
public:
  xTISManager();
  virtual ~xTISManager() = default;
  // The first select-capable input source with that identifier (case ignored); null when none.
  TISInputSourceRef FindInputSourceById(const std::string& id) const;

  decltype(&::TISCreateInputSourceList) fCreateInputSourceList = nullptr;
  decltype(&::TISGetInputSourceProperty) fGetInputSourceProperty = nullptr;
  decltype(&::TISCopyCurrentKeyboardInputSource) fCopyCurrentKeyboardInputSource = nullptr;
  decltype(&::TISCopyCurrentKeyboardLayoutInputSource) fCopyCurrentKeyboardLayoutInputSource = nullptr;
  decltype(&::TISSelectInputSource) fSelectInputSource = nullptr;
  decltype(&::TISDeselectInputSource) fDeselectInputSource = nullptr;
  decltype(&::TISEnableInputSource) fEnableInputSource = nullptr;
  decltype(&::TISDisableInputSource) fDisableInputSource = nullptr;
  decltype(&::TISInputSourceListGetCount) fListGetCount = nullptr;
  decltype(&::TISInputSourceListGetAt) fListGetAt = nullptr;
  decltype(&::TISInputSourceListRelease) fListRelease = nullptr;
  decltype(&::TISRetainInputSource) fRetain = nullptr;
  decltype(&::TISReleaseInputSource) fRelease = nullptr;
  // The 25 property, category and type constants by name, in the order of kConstantNames;
  // empty when the system lacks one.
  static constexpr int kConstantCount = 25;
  static const char* const kConstantNames[kConstantCount];
  enum { kInputSourceID = 7, kInputSourceIsSelectCapable = 4, kUnicodeKeyLayoutData = 12 };
  std::string fConstants[kConstantCount];
};

class VKeyboardManager {
public:
  VKeyboardManager();
  virtual ~VKeyboardManager();
  VKeyboardManager(const VKeyboardManager&) = delete;
  VKeyboardManager& operator=(const VKeyboardManager&) = delete;

  void LoadKeyboardSettings();
  static void ReadKeyboardSettings(VKeyboardSettingsV2& settings, const KeyboardSettingsRecord& record);
  void BuildDefaultKeyboardSettings(bool save);
  bool SelectKeyboardForLanguage(int32_t lcid, bool force);
  int32_t GetKeyboardLayoutId() const;
  void RefreshKeyboardLayout();
  bool TranslateKeyEvent(const IntlEventRecord& event, char16_t& out);
  bool TrackDeadKey(const IntlEventRecord& event);
  bool TranslateKeySwitch(const IntlKeySwitchView& keySwitch, char16_t& out);
  const IntlEventRecord& GetLastKeyEvent() const { return fLastKeyEvent; }
  const VKeyboardSettingsV2* GetSettings() const { return fSettings.get(); }
  int32_t GetCurrentLanguage() const { return fCurrentLanguage; }
  uint32_t GetDeadKeyState() const { return fDeadKeyState; }

private:
  bool Translate(const IntlEventRecord& event, char16_t& out);
  void KeepKeyScriptInStep(int32_t lcid);

  std::unique_ptr<xTISManager> fInputSources;
  int16_t fTextServiceScript = 0;
  int16_t fLayoutIdentifier = 0;
  uint32_t fDeadKeyState = 0;
  const UCKeyboardLayout* fLayoutData = nullptr;
  char16_t fOutput[16] = {};
  int32_t fDefaultEntry = -1;
  int32_t fCurrentLanguage = 0;
  std::unique_ptr<VKeyboardSettingsV2> fSettings;
  IntlEventRecord fLastKeyEvent;
};

}  // namespace oldmosa
