#include "language/editor/VLegacyLanguage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/text/intl/CharacterByteType.h"
#include "language/runtime/EvaluatorCalls.h"
#include "language/runtime/syntax/SyntaxAnalyser.h"
#include "language/values/text/LanguageTerms.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"

VLegacyLanguage gLegacyLanguage;

namespace {

constexpr const char* kNoThemeName = "!! COMMANDS WITH NO THEME !!";
constexpr const char* kSyntaxFileName = "gram.zksyntax";
// The file holds at most 2000 lines of at most 255 bytes plus their breaks; anything past this
// bound is not read.
constexpr std::streamsize kMaxSyntaxFileBytes = 4 * 1024 * 1024;

VLegacyLanguage::KnownFolderRetainer gKnownFolderRetainer = nullptr;
constexpr uint32_t kResourcesFolderKind = 34;

void Log(const char* what) { std::fprintf(stderr, "language tables: %s\n", what); }

// Command k's parameter states (index k-1), copied from the syntax records.
std::vector<std::vector<CommandSyntaxState>> gCommandSyntaxStates;

const std::vector<CommandSyntaxState>* ProvideCommandSyntax(int32_t command) {
  if (command < 1 || size_t(command) > gCommandSyntaxStates.size()) return nullptr;
  return &gCommandSyntaxStates[size_t(command - 1)];
}

bool ProvideCommandName(int32_t command, mosa::VString& out) {
  if (command < 1 || command > gLegacyLanguage.CountCommands()) return false;
  gLegacyLanguage.GetCommandName(command, out);
  return true;
}

int CompareBytes(const uint8_t* a, const uint8_t* b, int32_t maxLength) {
  const int32_t la = std::min<int32_t>(a[0], maxLength), lb = std::min<int32_t>(b[0], maxLength);
  const int c = std::memcmp(a + 1, b + 1, size_t(std::min(la, lb)));
  if (c != 0) return c;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

}  // namespace

bool VLegacyLanguage::NameLess::operator()(const mosa::VString& a, const mosa::VString& b) const {
  return a.CompareToString(b, false) == mosa::CR_SMALLER;
}

VLegacyLanguage::~VLegacyLanguage() = default;

void VLegacyLanguage::SetKnownFolderRetainer(KnownFolderRetainer retainer) { gKnownFolderRetainer = retainer; }

bool VLegacyLanguage::Init(VResourceChain* resourceChain, VZkLocalizationManager* localizationManager,
                           bool useLocalizedNames) {
  std::vector<mosa::VString> themes;
  if (localizationManager == nullptr || !localizationManager->GetSTRSharpList(4, themes)) {
    Log("the theme names (list 4) are missing");
    return false;
  }
  fThemeNames = themes;
  if (!ReadSyntaxFile(localizationManager, useLocalizedNames)) {
    Log("the syntax file \"gram.zksyntax\" could not be read");
    return false;
  }
  oldmosa::SetCommandNameProvider(&ProvideCommandName);
  InstallCommandSyntax();
  Handle symbols = resourceChain != nullptr ? resourceChain->GetResource(MacFourCC("STR#"), 104) : nullptr;
  if (symbols == nullptr || *symbols == nullptr) {
    Log("the symbol list ('STR#' 104) is missing");
    return false;
  }
  // The double-byte text flag of the program's text settings (set at start-up).
  const bool doubleByteText = oldmosa::GetTextConversionSettings().fDoubleByteScript;
  if (!SetSymbolList(reinterpret_cast<const uint8_t*>(*symbols), int32_t(GetHandleSize(symbols)), doubleByteText)) {
    Log("the symbol list ('STR#' 104) is too short");
    return false;
  }
  // Smart constants come later: nothing to load.
  if (!LoadTranscriptionTable(resourceChain)) {
    Log("the transcription table ('w2mT' 128) is missing");
    return false;
  }
  return true;
}

bool VLegacyLanguage::ReadSyntaxFile(VZkLocalizationManager* localizationManager, bool useLocalizedNames) {
  mosa::VFolder* resources = gKnownFolderRetainer != nullptr ? gKnownFolderRetainer(kResourcesFolderKind) : nullptr;
  if (resources == nullptr) return false;
  std::string folder = resources->GetPath().GetPosixPath();
  resources->Release();
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  std::ifstream file(folder + kSyntaxFileName, std::ios::binary);
  if (!file) return false;
  std::string bytes;
  bytes.resize(size_t(kMaxSyntaxFileBytes));
  file.read(bytes.data(), kMaxSyntaxFileBytes);
  bytes.resize(size_t(file.gcount()));
  std::vector<mosa::VString> localized;
  const bool haveLocalized =
      useLocalizedNames && localizationManager != nullptr && localizationManager->GetSTRSharpList(8, localized);
  return ReadSyntaxBytes(bytes, haveLocalized ? &localized : nullptr);
}

bool VLegacyLanguage::ReadSyntaxBytes(const std::string& bytes, const std::vector<mosa::VString>* localizedNames) {
  std::vector<SyntaxCommandRecord> records;
  {
    VListSyntaxAnalyser analyser(bytes);
    fSyntaxTable = VMakeSYNT::Build(analyser, records);
  }
  if (fSyntaxTable.empty()) return false;
  fThemes.clear();
  fNameIndex.clear();
  const int32_t themeCount = int32_t(fThemeNames.size());
  for (int32_t t = 1; t <= themeCount; ++t) fThemes.push_back({t, {}});
  std::vector<int32_t> noTheme;
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t k = int32_t(i + 1);
    SyntaxCommandRecord& r = records[i];
    if (localizedNames != nullptr && localizedNames->size() >= i + 1) r.name = (*localizedNames)[i];
    if (r.name.IsEmpty()) continue;
    if (r.name[0] == u'@') {
      r.name = mosa::VString();
      continue;
    }
    fNameIndex[r.name] = k;  // names that compare equal: the later command wins
    if (r.theme >= 1 && r.theme <= themeCount) fThemes[size_t(r.theme - 1)].commands.push_back(k);
    else noTheme.push_back(k);
  }
  fThemeNames.push_back(mosa::VString(kNoThemeName));
  fThemes.insert(fThemes.begin(), ThemeEntry{int32_t(fThemeNames.size()), std::move(noTheme)});
  fCommands.clear();
  fCommands.reserve(records.size());
  for (SyntaxCommandRecord& r : records) fCommands.push_back({std::move(r.name), r.theme});
  if (!SortThemes()) return false;
  VListSyntaxAnalyser analyser(bytes);
  fGrammarTable = VMakeGRAM::Build(analyser);
  return !fGrammarTable.empty();
}

bool VLegacyLanguage::SortThemes() {
  fThemes.erase(std::remove_if(fThemes.begin(), fThemes.end(), [](const ThemeEntry& t) { return t.commands.empty(); }),
                fThemes.end());
  for (ThemeEntry& theme : fThemes)
    std::stable_sort(theme.commands.begin(), theme.commands.end(), [&](int32_t a, int32_t b) {
      return fCommands[size_t(a - 1)].name.CompareToString(fCommands[size_t(b - 1)].name, true) == mosa::CR_SMALLER;
    });
  // Themes by name; themes whose names compare equal each stay once, by number.
  std::stable_sort(fThemes.begin(), fThemes.end(), [&](const ThemeEntry& a, const ThemeEntry& b) {
    const auto c = fThemeNames[size_t(a.themeNumber - 1)].CompareToString(fThemeNames[size_t(b.themeNumber - 1)], false);
    if (c != mosa::CR_EQUAL) return c == mosa::CR_SMALLER;
    return a.themeNumber < b.themeNumber;
  });
  return true;
}

void VLegacyLanguage::GetCommandName(int32_t number, mosa::VString& out) const {
  if (number < 1 || number > CountCommands()) {
    out = mosa::VString();
    return;
  }
  out = fCommands[size_t(number - 1)].name;
}

void VLegacyLanguage::GetCommandNamePString(int32_t number, uint8_t* out, int32_t size) const {
  if (out == nullptr || size < 1) return;
  mosa::VString name;
  GetCommandName(number, name);
  oldmosa::VStringToPString(name, out, std::min<int32_t>(size - 1, 255));
}

int32_t VLegacyLanguage::GetCommandTheme(int32_t number) const {
  return number < 1 || number > CountCommands() ? 0 : fCommands[size_t(number - 1)].theme;
}

int32_t VLegacyLanguage::FindCommandNumber(const mosa::VString& name) const {
  if (name.FindUniChar(u'@') > 0) {
    for (const auto& [candidate, number] : fNameIndex)
      if (candidate.EqualToString_Like(name, false)) return number;
    return 0;
  }
  const auto it = fNameIndex.find(name);
  return it == fNameIndex.end() ? 0 : it->second;
}

void VLegacyLanguage::FindCommandsLike(const UniChar* pattern, int32_t length, bool onlyCommand949,
                                       std::vector<mosa::VString>& out, bool all) const {
  if (pattern == nullptr || length < 0) return;
  mosa::VString like(std::u16string(reinterpret_cast<const char16_t*>(pattern), size_t(length)).c_str());
  for (int32_t k = onlyCommand949 ? 949 : 1; k <= CountCommands(); ++k) {
    const mosa::VString& name = fCommands[size_t(k - 1)].name;
    if (!name.IsEmpty() && name.EqualToString_Like(like, false)) out.push_back(name);
    if (onlyCommand949) break;
    if (!all && out.size() > 2) break;
  }
}

void VLegacyLanguage::GetCommandNumbersByName(std::vector<int32_t>& out) const {
  out.clear();
  out.reserve(fNameIndex.size());
  for (const auto& entry : fNameIndex) out.push_back(entry.second);
}

const uint8_t* VLegacyLanguage::GetCommandSyntax(int32_t number) const {
  if (fSyntaxTable.size() < 4) return nullptr;
  int32_t count = 0;
  std::memcpy(&count, fSyntaxTable.data(), 4);
  if (number < 1 || number > count || number > CountCommands()) return nullptr;
  int32_t offset = 0;
  std::memcpy(&offset, fSyntaxTable.data() + 4 * size_t(number), 4);
  if (offset < 0 || size_t(offset) >= fSyntaxTable.size()) return nullptr;
  return fSyntaxTable.data() + offset;
}

const std::vector<CommandSyntaxState>* VLegacyLanguage::GetInstalledCommandSyntax(int32_t number) {
  return ProvideCommandSyntax(number);
}

void VLegacyLanguage::InstallCommandSyntax() const {
  // A record: 16-bit entry count, 16 bits unused, then 12-byte entries numbered from 1: code,
  // 0, alternative, optional mark, repeat mark, separator flag, 0, next, loop link.
  std::vector<std::vector<CommandSyntaxState>> all(static_cast<size_t>(CountCommands()));
  for (int32_t k = 1; k <= CountCommands(); ++k) {
    const uint8_t* record = GetCommandSyntax(k);
    if (record == nullptr) continue;
    int16_t count = 0;
    std::memcpy(&count, record, 2);
    const size_t end = fSyntaxTable.size() - size_t(record - fSyntaxTable.data());
    if (count <= 0 || 4 + 12 * size_t(count) > end) continue;
    auto& states = all[size_t(k - 1)];
    states.resize(size_t(count));
    for (int16_t i = 0; i < count; ++i) {
      const uint8_t* e = record + 4 + 12 * size_t(i);
      CommandSyntaxState& s = states[size_t(i)];
      s.kind = e[0];
      std::memcpy(&s.alternative, e + 2, 2);
      s.optional = e[4];
      s.mode = e[5];
      s.separatorRequired = e[6];
      std::memcpy(&s.nextA, e + 8, 2);
      std::memcpy(&s.nextB, e + 10, 2);
    }
  }
  gCommandSyntaxStates = std::move(all);
  SetCommandSyntaxProvider(&ProvideCommandSyntax);
}

void VLegacyLanguage::GetThemeName(int32_t number, mosa::VString& out) const {
  out = number < 1 || number > CountThemeNames() ? mosa::VString() : fThemeNames[size_t(number - 1)];
}

void VLegacyLanguage::GetSortedThemeName(int32_t position, mosa::VString& out) const {
  if (position < 1 || position > CountThemes()) {
    out = mosa::VString();
    return;
  }
  GetThemeName(fThemes[size_t(position - 1)].themeNumber, out);
}

void VLegacyLanguage::GetSortedThemeCommands(int32_t position, std::vector<int32_t>& out) const {
  out.clear();
  if (position >= 1 && position <= CountThemes()) out = fThemes[size_t(position - 1)].commands;
}

bool VLegacyLanguage::SetSymbolList(const uint8_t* bytes, int32_t size, bool doubleByteText) {
  fSymbols.clear();
  fSymbolData.clear();
  fSymbolsByName.clear();
  fSymbolsByCode.clear();
  const bool copied = bytes != nullptr && size >= 3;
  if (copied) {
    int16_t count = 0;
    std::memcpy(&count, bytes, 2);
    fSymbolData.assign(bytes + 2, bytes + size);
    // Only the strings that lie wholly inside the data are set.
    size_t at = 0;
    for (int32_t i = 0; i < count && at < fSymbolData.size() && at + 1 + fSymbolData[at] <= fSymbolData.size(); ++i) {
      fSymbols.push_back(fSymbolData.data() + at);
      at += 1 + size_t(fSymbolData[at]);
    }
  }
  if (doubleByteText) {
    const int16_t n = int16_t(fSymbols.size());
    std::vector<int16_t> numbers;
    for (int16_t i = 1; i <= n; ++i) numbers.push_back(i);
    std::vector<int16_t> byName = numbers, byCode = numbers;
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int16_t a, int16_t b) { return CompareBytes(fSymbols[a - 1], fSymbols[b - 1], 255) < 0; });
    std::stable_sort(byCode.begin(), byCode.end(), [&](int16_t a, int16_t b) { return PackedCode(a) < PackedCode(b); });
    fSymbolsByName.push_back(n);
    fSymbolsByName.insert(fSymbolsByName.end(), byName.begin(), byName.end());
    fSymbolsByCode.push_back(n);
    fSymbolsByCode.insert(fSymbolsByCode.end(), byCode.begin(), byCode.end());
  }
  // The slots are set in any case (empty without symbols).
  FillSymbolSlots();
  return copied;
}

void VLegacyLanguage::FillSymbolSlots() const {
  // Symbols 1 to 31 and 33 to 39 (32 is not copied; 39 also gives the framework string of the
  // interprocess prefix), then operator words 1 to 8 of list 404; each slot cut to 3 bytes.
  uint8_t symbol[256];
  for (int32_t n = 1; n <= kLanguageTermCount; ++n) {
    if (n == 32) continue;
    GetSymbol(n, symbol, sizeof symbol);
    SetLanguageTerm(n, symbol);
  }
  for (int32_t n = 1; n <= kOperatorWordCount; ++n) {
    oldmosa::GetIndexedPString(symbol, 404, int16_t(n));
    SetOperatorWord(n, symbol);
  }
}

uint32_t VLegacyLanguage::PackedCode(int32_t symbol) const {
  // The first character's bytes as the current script classifies them (a lead byte takes the
  // bytes that follow it; at most four), packed big-endian.
  const uint8_t* s = fSymbols[size_t(symbol - 1)];
  if (s[0] == 0) return 0;
  uint32_t code = s[1];
  for (int32_t at = 1; at < s[0] && at < 4; ++at) {
    const int16_t type = oldmosa::CharacterByteType(s + 1, at, -2);
    if (type != oldmosa::smLastByte && type != oldmosa::smMiddleByte) break;
    code = code << 8 | s[1 + at];
  }
  return code;
}

void VLegacyLanguage::GetSymbol(int32_t index, uint8_t* out, int32_t size) const {
  if (out == nullptr || size < 1) return;
  out[0] = 0;
  if (index < 1 || index > CountSymbols()) return;
  const uint8_t* s = fSymbols[size_t(index - 1)];
  const int32_t n = std::min<int32_t>(s[0], size - 1);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s + 1, size_t(n));
}

int32_t VLegacyLanguage::FindSymbolByName(const uint8_t* pstring) const {
  if (pstring == nullptr || fSymbolsByName.empty()) return 0;
  const auto it = std::lower_bound(fSymbolsByName.begin() + 1, fSymbolsByName.end(), pstring,
                                   [&](int16_t n, const uint8_t* key) { return CompareBytes(fSymbols[n - 1], key, 20) < 0; });
  if (it == fSymbolsByName.end() || CompareBytes(fSymbols[*it - 1], pstring, 20) != 0) return 0;
  return *it;
}

int32_t VLegacyLanguage::FindSymbolByCode(uint32_t code) const {
  if (fSymbolsByCode.empty()) return 0;
  const auto it = std::lower_bound(fSymbolsByCode.begin() + 1, fSymbolsByCode.end(), code,
                                   [&](int16_t n, uint32_t key) { return PackedCode(n) < key; });
  if (it == fSymbolsByCode.end() || PackedCode(*it) != code) return 0;
  return *it;
}

bool VLegacyLanguage::LoadTranscriptionTable(VResourceChain* resourceChain) {
  fTranscriptionTable.clear();
  Handle table = resourceChain != nullptr ? resourceChain->GetResource(MacFourCC("w2mT"), 128) : nullptr;
  if (table == nullptr || *table == nullptr) return false;
  const Size size = GetHandleSize(table);
  if (size <= 0) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(*table);
  fTranscriptionTable.assign(data, data + size);
  return true;
}

bool InitLegacyLanguage(VResourceChain* resourceChain, VZkLocalizationManager* localizationManager,
                        bool useLocalizedNames) {
  return gLegacyLanguage.Init(resourceChain, localizationManager, useLocalizedNames);
}
