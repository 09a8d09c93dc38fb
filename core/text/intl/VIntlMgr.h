// International managers: one per language (LCID), owned by the manager root; the current one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/text/intl/VIntlConverterData.h"
#include "core/text/keyboard/VKeyboardManager.h"
#include "platform/mosa/core/VObject.h"

namespace oldmosa {

constexpr int32_t kIntlResourceMissing = -8232;
constexpr uint32_t kTextEncodingMacRoman = 0;

// A table detached from its resource; the copy belongs to the manager.
struct IntlTable {
  std::vector<uint8_t> data;
  bool loaded = false;
};

class VIntlMgr : public mosa::IRefCountable {
public:
  VIntlMgr() = default;
  ~VIntlMgr() override;
  VIntlMgr(const VIntlMgr&) = delete;
  VIntlMgr& operator=(const VIntlMgr&) = delete;

  // Initialises the manager for the LCID: 0, or -8232 when a table resource is missing.
  int32_t Init(int32_t lcid);
  // A copy of the resource (the caller owns it); false when there is none.
  virtual bool GetDetachedResource(uint32_t type, int16_t id, std::vector<uint8_t>& out);

  // Comparison and case mapping.
  int32_t CompareChars(char16_t a, char16_t b, bool strict);
  // Strings of UTF-16 units; null pointers are null strings. len < 0: up to the zero unit.
  int32_t CompareUniStrings(const char16_t* s1, int32_t len1, const char16_t* s2, int32_t len2, bool strict);
  // Strings in character set 0 (Mac), 1 (Windows), 2 (UTF-16) or 3 (UTF-8); data of set 2 is UTF-16.
  int32_t CompareStrings(const void* s1, int32_t len1, int32_t charSet1, const void* s2, int32_t len2,
                         int32_t charSet2, bool strict);
  void ToUpper(char16_t* text, int32_t count, bool variant);
  void ToLower(char16_t* text, int32_t count, bool variant);
  bool IsLineBreakChar(char16_t u);

  int32_t GetLcid() const { return fLcid; }
  int32_t GetScript() const { return fScript; }
  uint32_t GetTextEncoding() const { return fTextEncoding; }
  VIntlConverterData* GetConverterData() const { return fConverterData; }

  IntlBytesToUniProc fBytesToUni = nullptr;
  IntlUniToBytesProc fUniToBytes = nullptr;
  VIntlConverterData* fConverterData = nullptr;
  int32_t fLcid = -2;
  int32_t fScript = 0;
  uint32_t fTextEncoding = kTextEncodingMacRoman;
  bool fComplexScript = false;
  bool fRightToLeft = false;
  char16_t fWildcardChar = u'@';
  bool fWildcardEnabled = true;
  IntlTable fLowerCase, fLowerCaseVariant, fUpperCase, fUpperCaseVariant;
  IntlTable fCharSets[4];

private:
  void ResolveDefaultLanguage();
  void MapCase(const IntlTable& table, char16_t* text, int32_t count);
};

class VIntlManagerRoot {
public:
  explicit VIntlManagerRoot(int32_t lcid);
  virtual ~VIntlManagerRoot();
  VIntlManagerRoot(const VIntlManagerRoot&) = delete;
  VIntlManagerRoot& operator=(const VIntlManagerRoot&) = delete;

  // The manager of the LCID, created on first request, with one reference for the caller.
  VIntlMgr* GetMgr(int32_t lcid);
  VIntlMgr* GetInputMgr();
  // The converter data of the index with one reference for the caller; null for -1 or above 16.
  VIntlConverterData* GetConverterData(int32_t index);
  VIntlMgr* GetDefaultMgr() const { return fDefaultMgr; }
  VKeyboardManager& GetKeyboardManager() { return fKeyboardManager; }
  bool IsSystemScriptDoubleByte() const { return fSystemScriptDoubleByte; }
  int32_t GetApplicationLcid() const { return fApplicationLcid; }

  bool TranslateKeyEvent(const IntlEventRecord& event, char16_t& out) {
    return fKeyboardManager.TranslateKeyEvent(event, out);
  }
  bool TrackDeadKey(const IntlEventRecord& event) { return fKeyboardManager.TrackDeadKey(event); }
  void GetLastKeyEvent(IntlEventRecord& out) const { out = fKeyboardManager.GetLastKeyEvent(); }

  std::map<int32_t, VIntlMgr*> fManagers;
  VIntlMgr* fDefaultMgr = nullptr;
  VIntlMgr* fInputMgr = nullptr;
  VKeyboardManager fKeyboardManager;
  bool fSystemScriptDoubleByte = false;
  int32_t fApplicationLcid = -2;
  VIntlConverterData* fConverters[kIntlConverterCount] = {};
};

// The program-wide root and current manager (null before IntlInit).
VIntlManagerRoot* GetIntlManagerRoot();
VIntlMgr* GetCurrentIntlMgr();
// Makes the manager current, adopting the caller's reference and releasing the previous one.
void SetCurrentIntlMgr(VIntlMgr* mgr);

// Installs the managers' comparison as the framework's like-comparison (IntlInit does), or
// removes it.
void InstallMosaLikeComparer(bool install);
VIntlMgr* IntlInit(int32_t lcid);
// What the core classes call at their start and end: IntlInit with the program's language,
// then the keyboard settings; IntlDeinit.
VIntlMgr* CreateIntlManager(int32_t lcid);
void FinishIntlSetUp(VIntlMgr* mgr);
void ReleaseIntlManager();
void IntlDeinit();
VIntlMgr* GetIntlMgr(int32_t lcid);
bool SelectInputLanguage(VIntlManagerRoot* root, int32_t lcid, bool force);
void InitKeyboardSettings(VIntlManagerRoot* root);
bool IsRightToLeftLanguage(int32_t lcid);
bool IsComplexScriptLanguage(int32_t lcid);
bool IsDoubleByteLanguage(int32_t lcid);
int32_t GetWindowsCharset(uint8_t primaryLanguage);
int16_t GetSystemLanguage();
bool LanguageNameToCode(const std::string& name, std::string& code);
bool LcidToMacLanguage(int32_t lcid, int16_t& language);
int32_t MacLanguageToLcid(int16_t language);
bool LcidToScript(int32_t lcid, int16_t& script);
bool LcidToKeyboard(int32_t lcid, int16_t& keyboard);
int32_t ScriptToLcid(int16_t script);
// Appends each named language's LCID to lcids and its name (Mac set, as stored) to names.
void GetLanguageList(std::vector<int32_t>* lcids, std::vector<std::string>* names);
int16_t GetSystemScript();
int16_t GetApplicationScript();
uint32_t GetTextEncodingForLcid(int32_t lcid);

}  // namespace oldmosa
