// The language's built-in vocabulary: commands (numbers, names, themes), the command-syntax and
// grammar tables, the operator and separator symbols and the operator transcription table.
// Filled once at start-up from "gram.zksyntax" and a few resources; read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

struct CommandSyntaxState;

class VResourceChain;
class VZkLocalizationManager;
class VSmartConstants;

class VLegacyLanguage : public mosa::VObject {
 public:
  struct CommandEntry {
    mosa::VString name;  // empty for a hidden command
    int32_t theme = 0;
  };
  struct ThemeEntry {
    int32_t themeNumber = 0;
    std::vector<int32_t> commands;
  };

  VLegacyLanguage() = default;
  ~VLegacyLanguage() override;

  // Start-up: theme names (list 4), the syntax file, the symbols ('STR#' 104), smart constants,
  // the transcription table ('w2mT' 128). Stops at the first step that fails (logged).
  bool Init(VResourceChain* resourceChain, VZkLocalizationManager* localizationManager, bool useLocalizedNames);

  // The steps, also used on their own.
  void SetThemeNames(const std::vector<mosa::VString>& names) { fThemeNames = names; }
  // Reads the syntax file's bytes; localizedNames (list 8) replaces the file's names when given.
  bool ReadSyntaxBytes(const std::string& bytes, const std::vector<mosa::VString>* localizedNames);
  bool ReadSyntaxFile(VZkLocalizationManager* localizationManager, bool useLocalizedNames);
  // Also fills the language's shared symbol slots (LanguageTerms.h) from the symbols and string
  // list 404; the sorted indexes are built only for double-byte text.
  bool SetSymbolList(const uint8_t* bytes, int32_t size, bool doubleByteText = false);
  bool LoadTranscriptionTable(VResourceChain* resourceChain);

  // The application's known folders by kind, retained (released by the caller); null when
  // there is none. Installed by the application (its folder locator); the syntax file is read
  // from kind 34, the application's Resources folder. Without a retainer no file is read.
  using KnownFolderRetainer = mosa::VFolder* (*)(uint32_t kind);
  static void SetKnownFolderRetainer(KnownFolderRetainer retainer);

  // Commands.
  void GetCommandName(int32_t number, mosa::VString& out) const;
  void GetCommandNamePString(int32_t number, uint8_t* out, int32_t size) const;
  int32_t GetCommandTheme(int32_t number) const;
  int32_t CountCommands() const { return int32_t(fCommands.size()); }
  int32_t FindCommandNumber(const mosa::VString& name) const;
  void FindCommandsLike(const UniChar* pattern, int32_t length, bool onlyCommand949,
                        std::vector<mosa::VString>& out, bool all) const;
  void GetCommandNumbersByName(std::vector<int32_t>& out) const;
  // Null out of range or when nothing is loaded.
  const uint8_t* GetCommandSyntax(int32_t number) const;
  const uint8_t* GetGrammarTable() const { return fGrammarTable.empty() ? nullptr : fGrammarTable.data(); }
  // Makes the interpreter read call parameters by these commands' syntax records (Init does it
  // once the file is read); the records are copied, so this object may change or go afterwards.
  void InstallCommandSyntax() const;
  // The states installed for command number (what the interpreter reads); null out of range.
  static const std::vector<CommandSyntaxState>* GetInstalledCommandSyntax(int32_t number);

  // Themes.
  int32_t CountThemeNames() const { return int32_t(fThemeNames.size()); }
  void GetThemeName(int32_t number, mosa::VString& out) const;
  int32_t CountThemes() const { return int32_t(fThemes.size()); }
  void GetSortedThemeName(int32_t position, mosa::VString& out) const;
  void GetSortedThemeCommands(int32_t position, std::vector<int32_t>& out) const;

  // Symbols.
  int32_t CountSymbols() const { return int32_t(fSymbols.size()); }
  void GetSymbol(int32_t index, uint8_t* out, int32_t size) const;
  int32_t FindSymbolByName(const uint8_t* pstring) const;
  int32_t FindSymbolByCode(uint32_t code) const;

  const uint8_t* GetTranscriptionTable() const {
    return fTranscriptionTable.empty() ? nullptr : fTranscriptionTable.data();
  }
  int32_t GetTranscriptionTableSize() const { return int32_t(fTranscriptionTable.size()); }
  void SetTranscriptionTable(const uint8_t* bytes, int32_t size) {
    fTranscriptionTable.assign(bytes, bytes + (bytes != nullptr && size > 0 ? size : 0));
  }
  VSmartConstants* GetSmartConstants() const { return nullptr; }

 private:
  struct NameLess {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const;
  };
  bool SortThemes();
  void FillSymbolSlots() const;
  uint32_t PackedCode(int32_t symbol) const;

  std::vector<CommandEntry> fCommands;
  std::map<mosa::VString, int32_t, NameLess> fNameIndex;
  std::vector<mosa::VString> fThemeNames;
  std::vector<ThemeEntry> fThemes;
  std::vector<uint8_t> fSyntaxTable;
  std::vector<uint8_t> fGrammarTable;
  std::vector<uint8_t> fSymbolData;
  std::vector<const uint8_t*> fSymbols;
  std::vector<int16_t> fSymbolsByName;  // word 0 the count, then symbol numbers
  std::vector<int16_t> fSymbolsByCode;
  std::vector<uint8_t> fTranscriptionTable;
};

extern VLegacyLanguage gLegacyLanguage;

// Same as gLegacyLanguage.Init (the application's start-up calls it by this name).
bool InitLegacyLanguage(VResourceChain* resourceChain, VZkLocalizationManager* localizationManager,
                        bool useLocalizedNames);
