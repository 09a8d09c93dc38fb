// Entry filter masks: parsing, formatting and extracting values, walking the groups.
#include "core/text/masks/VEntryFilterMask.h"

#include <unicode/uchar.h>

#include <algorithm>

using mosa::UniChar;
using mosa::VString;

namespace {

EntryFilterResolver gResolver = nullptr;

const VString& Digits() {
  static const VString s(u"0123456789");
  return s;
}
const VString& SmallLetters() {
  static const VString s(u"abcdefghijklmnopqrstuvwxyz");
  return s;
}
const VString& Capitals() {
  static const VString s(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  return s;
}

void AddAll(std::set<UniChar>& set, const VString& s) {
  for (UniChar c : s.View()) set.insert(c);
}

UniChar Upper(UniChar c) {
  UChar32 u = u_toupper(c);
  return u <= 0xFFFF ? UniChar(u) : c;
}

bool EndsLiteral(UniChar c) { return c == u'!' || c == u'#' || c == u'&' || c == u'~'; }

}  // namespace

void SetEntryFilterResolver(EntryFilterResolver resolver) { gResolver = resolver; }

bool VEditFilterGroupMask::Accepts(UniChar c) const {
  if (fClassState == -1) return true;
  if ((fClassState & 1) == 0) return false;
  return fAllowed.count(c) != 0;
}

VEntryFilterMask* VEntryFilterMask::CreateMask(const VString& maskText, void* languageContext, VString& outTemplate,
                                               int32_t kind) {
  auto* mask = new VEntryFilterMask;
  mask->Parse(maskText, languageContext, outTemplate, kind);
  return mask;
}

void VEntryFilterMask::ClearGroups() {
  for (VEditFilterGroupMask* g : fGroups) delete g;
  fGroups.clear();
}

void VEntryFilterMask::Parse(const VString& maskText, void* languageContext, VString& outTemplate, int32_t kind) {
  outTemplate.Clear();
  ClearGroups();
  fMaskText = maskText;
  if (!fMaskText.IsEmpty() && fMaskText[0] >= 32 && gResolver) gResolver(fMaskText, languageContext, kind);

  std::u16string_view text = fMaskText.View();
  const size_t n = text.size();
  UniChar placeholder = u'_';
  int32_t classState = -1;
  std::set<UniChar> allowed;
  bool upper = false;
  int32_t position = 0;
  size_t i = 0;
  while (i < n) {
    UniChar c = text[i];
    if (c == u'#') {
      size_t count = 0;
      while (i < n && text[i] == u'#') ++count, ++i;
      auto* g = new VEditFilterGroupMask(this);
      g->fPlaceholder = placeholder;
      g->fClassState = classState;
      g->fAllowed = allowed;
      g->fUpperCase = upper;
      g->fStart = position;
      g->fEnd = position + int32_t(count) - 1;
      fGroups.push_back(g);
      for (size_t k = 0; k < count; ++k) outTemplate.AppendUniChar(placeholder);
      position += int32_t(count);
    } else if (c == u'!') {
      if (i + 1 < n) placeholder = text[i + 1];  // a final '!' sets nothing
      i += 2;
    } else if (c == u'&' || c == u'~') {
      if (i + 1 >= n) break;  // ignored as the last character
      upper = c == u'~';
      UniChar k = text[i + 1];
      if (k == u'9' || k == u'A' || k == u'a' || k == u'@') {
        allowed.clear();
        if (k == u'9' || k == u'@') AddAll(allowed, Digits());
        if (k != u'9') AddAll(allowed, Capitals());
        if (k == u'a' || k == u'@') AddAll(allowed, SmallLetters());
        classState = 1;
        i += 2;
      } else if (k == u'"') {
        allowed.clear();
        classState = 0;
        size_t j = i + 2;
        size_t close = j;
        while (close < n && text[close] != u'"') ++close;
        // Items separated by ';': characters and ranges x-y; a '-' that starts an item is a character.
        while (j < close) {
          size_t itemEnd = j;
          while (itemEnd < close && text[itemEnd] != u';') ++itemEnd;
          for (size_t p = j; p < itemEnd;) {
            if (p + 2 < itemEnd && text[p + 1] == u'-') {
              for (uint32_t u = text[p]; u <= text[p + 2]; ++u) allowed.insert(UniChar(u));
              p += 3;
            } else {
              allowed.insert(text[p]);
              ++p;
            }
          }
          j = itemEnd + 1;
        }
        if (!allowed.empty()) classState = 1;
        i = close + 1;
      } else if (k == u'#') {
        i += 1;  // the class stays; the '#' starts an entry group
      } else {
        i += 2;
      }
    } else {
      size_t start = i;
      while (i < n && !EndsLiteral(text[i])) ++i;
      auto* g = new VEditFilterGroupMask(this);
      g->fIsLiteral = true;
      g->fLiteralText = VString(text.substr(start, i - start));
      g->fStart = position;
      g->fEnd = position + int32_t(i - start) - 1;
      g->fPlaceholder = placeholder;
      fGroups.push_back(g);
      outTemplate.AppendString(g->fLiteralText);
      position += int32_t(i - start);
    }
  }
  if (fGroups.empty()) {
    auto* g = new VEditFilterGroupMask(this);
    g->fClassState = classState;
    g->fAllowed = allowed;
    g->fUpperCase = upper;
    g->fPlaceholder = placeholder;
    fGroups.push_back(g);
  }
}

bool VEntryFilterMask::IsStructured(const VEntryFilterMask* mask) {
  return mask && !mask->fGroups.empty() && !(mask->fGroups.size() == 1 && mask->fGroups[0]->fStart == -1);
}

bool VEntryFilterMask::IsEmpty(const VEntryFilterMask* mask) { return !mask || mask->fGroups.empty(); }

int32_t VEntryFilterMask::CountEntryPositions(const VEntryFilterMask* mask) {
  if (!IsStructured(mask)) return -1;
  int32_t n = 0;
  for (const VEditFilterGroupMask* g : mask->fGroups)
    if (!g->fIsLiteral) n += g->fEnd - g->fStart + 1;
  return n;
}

int32_t VEntryFilterMask::ExtractValue(const VEntryFilterMask* mask, const VString& displayText, VString& value) {
  value.Clear();
  if (!IsStructured(mask)) {
    value = displayText;
    return value.GetLength();
  }
  int32_t length = displayText.GetLength();
  for (const VEditFilterGroupMask* g : mask->fGroups) {
    if (g->fIsLiteral) continue;
    for (int32_t p = g->fStart; p <= g->fEnd && p < length; ++p) value.AppendUniChar(displayText[p]);
  }
  return value.GetLength();
}

void VEntryFilterMask::FormatValue(const VEntryFilterMask* mask, const VString& value, VString& display,
                                   int32_t startPosition, bool fillPlaceholders) {
  display.Clear();
  std::u16string_view v = value.View();
  if (!mask || mask->fGroups.empty()) {
    display = value;
    return;
  }
  if (!IsStructured(mask)) {
    const VEditFilterGroupMask* g = mask->fGroups[0];
    for (UniChar c : v) {
      if (g->fUpperCase) c = Upper(c);
      if (g->Accepts(c)) display.AppendUniChar(c);
    }
    return;
  }
  if (v.empty()) return;
  VEditFilterGroupMaskIterator it(const_cast<VEntryFilterMask*>(mask));
  int32_t offset = 0;
  const VEditFilterGroupMask* first = it.FindGroupAt(startPosition, &offset);
  if (!first) return;
  size_t index = 0;
  bool firstGroup = true;
  for (auto g = std::find(mask->fGroups.begin(), mask->fGroups.end(), first); g != mask->fGroups.end(); ++g) {
    const VEditFilterGroupMask& group = **g;
    if (group.fIsLiteral) {
      std::u16string_view lit = group.fLiteralText.View();
      if (!lit.empty()) {
        display.AppendString(group.fLiteralText);
        if (v.substr(index, lit.size()) == lit) index += lit.size();
      }
    } else {
      int32_t places = group.fEnd - group.fStart + 1 - (firstGroup ? offset : 0);
      while (places > 0 && index < v.size()) {
        UniChar c = v[index++];
        if (group.fUpperCase) c = Upper(c);
        if (group.Accepts(c)) {
          display.AppendUniChar(c);
          --places;
        }
      }
      if (places > 0) {
        if (!fillPlaceholders) return;
        for (; places > 0; --places) display.AppendUniChar(group.fPlaceholder);
      }
    }
    firstGroup = false;
  }
}

// ---- iterator ----

VEditFilterGroupMaskIterator::VEditFilterGroupMaskIterator(VEntryFilterMask* mask)
    : fMask(mosa::VRefPtr<VEntryFilterMask>::Retained(mask)), fCurrent(mask ? mask->fGroups.size() : 0) {}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::SetCurrent(size_t index) {
  size_t count = fMask ? fMask->fGroups.size() : 0;
  fCurrent = index < count ? index : count;
  return index < count ? fMask->fGroups[index] : nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::FindGroupAt(int32_t position, int32_t* offsetInGroup) {
  if (!fMask) return nullptr;
  for (size_t i = 0; i < fMask->fGroups.size(); ++i) {
    const VEditFilterGroupMask* g = fMask->fGroups[i];
    if (g->fStart <= position && position <= g->fEnd) {
      if (offsetInGroup) *offsetInGroup = position - g->fStart;
      return SetCurrent(i);
    }
  }
  return nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::First(bool skipLiterals) {
  if (!fMask) return nullptr;
  for (size_t i = 0; i < fMask->fGroups.size(); ++i)
    if (!skipLiterals || !fMask->fGroups[i]->fIsLiteral) return SetCurrent(i);
  return nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Last(bool skipLiterals) {
  if (!fMask) return nullptr;
  for (size_t i = fMask->fGroups.size(); i-- > 0;)
    if (!skipLiterals || !fMask->fGroups[i]->fIsLiteral) return SetCurrent(i);
  return nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Next(bool skipLiterals) {
  if (!fMask || fMask->fGroups.size() < 2) return nullptr;
  for (size_t i = fCurrent + 1; i < fMask->fGroups.size(); ++i)
    if (!skipLiterals || !fMask->fGroups[i]->fIsLiteral) return SetCurrent(i);
  return SetCurrent(fMask->fGroups.size());
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Previous(bool skipLiterals) {
  if (!fMask || fMask->fGroups.size() < 2 || fCurrent >= fMask->fGroups.size()) return nullptr;
  for (size_t i = fCurrent; i-- > 0;)
    if (!skipLiterals || !fMask->fGroups[i]->fIsLiteral) return SetCurrent(i);
  return nullptr;
}
