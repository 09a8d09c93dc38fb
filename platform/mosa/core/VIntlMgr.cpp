// Dialect codes through ICU's LCID tables, and the language folders of a folder.
#include "platform/mosa/core/VIntlMgr.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <unicode/uchar.h>
#include <atomic>

#include <string>

namespace mosa {

namespace {
IIntlLikeComparer* gLikeComparer = nullptr;
}  // namespace

VIntlMgr::~VIntlMgr() { ReleaseRefCountable(&fCollator); }

VIntlMgr* VIntlMgr::Clone() const { return new VIntlMgr(fDialect); }

VCollator* VIntlMgr::GetCollator() const {
  if (fCollator == nullptr) fCollator = VICUCollator::Create(fDialect);
  return fCollator;
}

void VIntlMgr::SetLikeComparer(IIntlLikeComparer* comparer) { gLikeComparer = comparer; }

int32_t VIntlMgr::CompareString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB,
                                     bool diacritical) const {
  if (lenA < 0) lenA = 0;
  if (lenB < 0) lenB = 0;
  if (gLikeComparer != nullptr) return gLikeComparer->CompareLike(fDialect, a, lenA, b, lenB, diacritical);
  if (lenB >= 1 && b[lenB - 1] == u'@' && lenA >= lenB - 1) lenA = lenB = lenB - 1;
  for (int32_t i = 0;; ++i) {
    if (i == lenA || i == lenB) return lenA == lenB ? 0 : (i == lenA ? -1 : 1);
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
}

bool VIntlMgr::FindWord(const VString& text, const VString& word, const VCompareOptions& options) const {
  const char16_t* t = text.GetCPointer();
  const char16_t* w = word.GetCPointer();
  int32_t tn = text.GetLength(), wn = word.GetLength();
  if (wn == 0 || tn < wn) return false;
  auto isWordChar = [](char16_t c) { return u_isalnum(c) != 0 || c == u'_'; };
  for (int32_t i = 0; i + wn <= tn; ++i) {
    if (i > 0 && isWordChar(t[i - 1])) continue;
    if (i + wn < tn && isWordChar(t[i + wn])) continue;
    if (CompareString_Like(t + i, wn, w, wn, options.IsDiacriticalSensitive()) == 0) return true;
  }
  return false;
}

namespace {

DialectCode LcidOf(const char* locale) {
  uint32_t lcid = uloc_getLCID(locale);
  return lcid > 0 && lcid < 0x7FFFFFFF ? DialectCode(lcid) : 0;
}

bool IsPlainLanguage(const std::string& s) {
  if (s.size() < 2 || s.size() > 3) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

DialectCode VIntlMgr::GetDialectCodeWithISOLanguageName(const VString& name) {
  std::string lang = name.ToUTF8();
  if (!IsPlainLanguage(lang)) return 0;
  for (char& c : lang) c = char(c | 0x20);
  char likely[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  uloc_addLikelySubtags(lang.c_str(), likely, sizeof likely, &error);
  if (U_SUCCESS(error)) {
    char region[ULOC_COUNTRY_CAPACITY] = {0};
    UErrorCode e = U_ZERO_ERROR;
    uloc_getCountry(likely, region, sizeof region, &e);
    if (U_SUCCESS(e) && region[0] != 0) {
      std::string withRegion = lang + "_" + region;
      if (DialectCode d = LcidOf(withRegion.c_str()); d >= 0x400) return d;
    }
    if (DialectCode d = LcidOf(likely); d >= 0x400) return d;
  }
  return LcidOf(lang.c_str());
}

DialectCode VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(const VString& code, bool, bool) {
  std::string tag = code.ToUTF8();
  if (tag.empty() || tag.size() > 64) return 0;
  for (char& c : tag)
    if (c == '_') c = '-';
  if (IsPlainLanguage(tag)) return GetDialectCodeWithISOLanguageName(code);
  char locale[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  int32_t parsed = 0;
  uloc_forLanguageTag(tag.c_str(), locale, sizeof locale, &parsed, &error);
  if (U_FAILURE(error) || parsed != int32_t(tag.size()) || locale[0] == 0) return 0;
  char region[ULOC_COUNTRY_CAPACITY] = {0};
  UErrorCode e = U_ZERO_ERROR;
  uloc_getCountry(locale, region, sizeof region, &e);
  if (U_SUCCESS(e) && region[0] == 0) {
    char lang[ULOC_LANG_CAPACITY] = {0};
    UErrorCode e2 = U_ZERO_ERROR;
    uloc_getLanguage(locale, lang, sizeof lang, &e2);
    if (U_SUCCESS(e2) && LcidOf(locale) < 0x400) return GetDialectCodeWithISOLanguageName(VString(lang));
  }
  return LcidOf(locale);
}

DialectCode VIntlMgr::GetDialectCodeWithLanguageFolderName(const VString& name) {
  DialectCode d = GetDialectCodeWithISOLanguageName(name);
  return d != 0 ? d : GetDialectCodeWithRFC3066BisLanguageCode(name);
}

bool VIntlMgr::GetRFC3066BisLanguageCode(DialectCode dialect, VString& out) {
  out.Clear();
  if (dialect <= 0) return false;
  char locale[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getLocaleForLCID(uint32_t(dialect), locale, sizeof locale, &error);
  if (U_FAILURE(error) || locale[0] == 0) return false;
  char tag[ULOC_FULLNAME_CAPACITY] = {0};
  error = U_ZERO_ERROR;
  uloc_toLanguageTag(locale, tag, sizeof tag, false, &error);
  if (U_FAILURE(error)) return false;
  out.FromUTF8(tag);
  return true;
}

void VIntlMgr::GetLocalizationFoldersWithDialect(DialectCode dialect, const VFilePath& folder,
                                                 std::vector<VFilePath>& out) {
  out.clear();
  if (dialect <= 0 || !folder.IsFolder()) return;
  std::vector<VFilePath> variants;
  const VString lproj("lproj");
  for (const VFilePath& sub : VFolder(folder).GetSubFolderPaths()) {
    if (!sub.GetExtension().EqualToString(lproj, false)) continue;
    DialectCode d = GetDialectCodeWithLanguageFolderName(sub.GetNameWithoutExtension());
    if (d == dialect)
      out.push_back(sub);
    else if (IsSameLanguage(d, dialect))
      variants.push_back(sub);
  }
  out.insert(out.end(), variants.begin(), variants.end());
}

VFile* VIntlMgr::RetainLocalizationFile(const VFilePath& folder, const VString& name, DialectCode dialect,
                                        bool* outHasFolders) {
  std::vector<VFilePath> folders;
  GetLocalizationFoldersWithDialect(dialect, folder, folders);
  if (outHasFolders != nullptr) *outHasFolders = !folders.empty();
  for (const VFilePath& f : folders) {
    VFilePath path = f;
    path.ToSubFile(name);
    if (path.IsEmpty()) return nullptr;
    VFile* file = new VFile(path);
    if (file->Exists()) return file;
    file->Release();
  }
  return nullptr;
}

namespace {
std::atomic<VIntlMgr::ICUCheck> gICUCheck{nullptr};
}  // namespace

bool VIntlMgr::IsICUAvailable() {
  if (ICUCheck check = gICUCheck.load()) return check();
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("", &status);
  const bool collatorOk = U_SUCCESS(status) && collator != nullptr;
  if (collator != nullptr) ucol_close(collator);
  status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("macintosh", &status);
  const bool converterOk = U_SUCCESS(status) && converter != nullptr;
  if (converter != nullptr) ucnv_close(converter);
  return collatorOk && converterOk;
}

void VIntlMgr::SetICUCheck(ICUCheck check) { gICUCheck.store(check); }

}  // namespace mosa
