// The framework's international manager: the static services on dialect codes and language
// folders. A dialect code is a Windows LCID (1033 US English, 1036 French, 3084 Canadian
// French), mapped by ICU; 0 is an unknown language, -2 no language.
// An instance is the international settings of a process: its dialect, its collator and the
// like-comparisons, which the older library's international manager answers through an
// installed comparer (core/text installs it at start-up).
// Not emulated: number and date formats of the manager (the older library's manager serves
// those).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VCollator.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

using DialectCode = int32_t;
constexpr DialectCode DC_NONE = -2;
constexpr DialectCode DC_ENGLISH_US = 1033;

// Options of word searches.
class VCompareOptions {
public:
  bool IsDiacriticalSensitive() const { return fDiacritical; }
  void SetDiacriticalSensitive(bool on) { fDiacritical = on; }

private:
  bool fDiacritical = false;
};

// The comparison that the instances use: -1, 0 or 1 between two UTF-16 texts of the dialect,
// a wildcard ending the second matching the rest of the first; strict also tells case and
// accents apart.
class IIntlLikeComparer {
public:
  virtual ~IIntlLikeComparer() = default;
  virtual int32_t CompareLike(DialectCode dialect, const char16_t* a, int32_t lenA, const char16_t* b,
                              int32_t lenB, bool strict) = 0;
};

class VIntlMgr : public VObject, public IRefCountable {
public:
  explicit VIntlMgr(DialectCode dialect) : fDialect(dialect) {}
  ~VIntlMgr() override;
  VIntlMgr(const VIntlMgr&) = delete;
  VIntlMgr& operator=(const VIntlMgr&) = delete;

  // A copy of the settings (a new object, count 1).
  VIntlMgr* Clone() const;
  DialectCode GetDialectCode() const { return fDialect; }
  // The collator of the dialect, made on first request (null when none can be made).
  VCollator* GetCollator() const;

  // Through the installed comparer; without one, unit by unit with the trailing wildcard.
  int32_t CompareString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB,
                             bool diacritical) const;
  bool EqualString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB, bool diacritical) const {
    return CompareString_Like(a, lenA, b, lenB, diacritical) == 0;
  }
  // Whether the word occurs in the text as a whole word (bounded by non-letters, non-digits).
  bool FindWord(const VString& text, const VString& word, const VCompareOptions& options) const;

  // Installs the comparer (not owned; null: the fallback).
  static void SetLikeComparer(IIntlLikeComparer* comparer);

  // "fr" -> 1036: the language with its likely region; 0 when ICU knows no code for it.
  static DialectCode GetDialectCodeWithISOLanguageName(const VString& name);
  // "fr-CA" -> 3084; a code without region maps as an ISO language name. The flags of the
  // framework (fallback to the language, case) are always on here.
  static DialectCode GetDialectCodeWithRFC3066BisLanguageCode(const VString& code, bool fallbackToLanguage = true,
                                                              bool ignoreCase = true);
  // A language folder's name without ".lproj": ISO language name, else RFC 3066bis code.
  static DialectCode GetDialectCodeWithLanguageFolderName(const VString& name);
  // "fr-CA" for 3084; false for a code ICU does not know.
  static bool GetRFC3066BisLanguageCode(DialectCode dialect, VString& out);
  // Same language, any region (the low 10 bits of the codes).
  static bool IsSameLanguage(DialectCode a, DialectCode b) { return a > 0 && b > 0 && (a & 0x3FF) == (b & 0x3FF); }

  // The ".lproj" sub-folders of the folder for the dialect: those named for exactly that
  // dialect first, then the other regions of its language; sorted by name within each.
  static void GetLocalizationFoldersWithDialect(DialectCode dialect, const VFilePath& folder,
                                                std::vector<VFilePath>& out);
  // The file of that name in the first language folder of the dialect that holds it (retained),
  // or null; outHasFolders (may be null) tells whether the folder has folders for the dialect.
  static VFile* RetainLocalizationFile(const VFilePath& folder, const VString& name, DialectCode dialect,
                                       bool* outHasFolders);

  // Whether ICU's data can be used: a collator and the Mac Roman converter open.
  static bool IsICUAvailable();
  // Tests stand in for a damaged installation with their own check; null restores ICU's.
  using ICUCheck = bool (*)();
  static void SetICUCheck(ICUCheck check);

private:
  DialectCode fDialect;
  mutable VCollator* fCollator = nullptr;
};

}  // namespace mosa
