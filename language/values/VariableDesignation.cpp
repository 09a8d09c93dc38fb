// Reading variable designations written as text.
#include "language/values/VariableDesignation.h"

#include <climits>
#include <cstring>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"

void ClearDesignationRecord(PointerRecord& out) { std::memset(out.bytes, 0, 7); }

int16_t ParseVariableDesignation(ILanguageValueContext& context, const std::u16string& text, PointerRecord& out) {
  size_t pos = 0;
  uint8_t scope = 1;
  if (text.compare(0, 1, u"$") == 0) {
    scope = 0;
    pos = 1;
  } else if (text.compare(0, 2, u"<>") == 0) {
    scope = 2;
    pos = 2;
  } else if (!text.empty() && text[0] == u'\u25CA') {
    scope = 2;
    pos = 1;
  }
  const size_t brace = text.find(u'{', pos);
  const size_t nameEnd = brace == std::u16string::npos ? text.size() : brace;
  uint8_t name[256] = {0};
  bool ascii = true;
  for (size_t i = pos; i < nameEnd; ++i) ascii = ascii && text[i] < 128;
  if (ascii) {
    const size_t n = std::min<size_t>(nameEnd - pos, 255);
    for (size_t i = 0; i < n; ++i) name[1 + i] = uint8_t(text[pos + i]);
    name[0] = uint8_t(n);
  } else {
    const char16_t* src = text.data() + pos;
    uint8_t* dst = name + 1;
    oldmosa::IntlUnicodeToBytes(oldmosa::GetCurrentIntlMgr(), src, dst, name + 256, int32_t(nameEnd - pos));
    name[0] = uint8_t(dst - (name + 1));
  }
  int32_t index = -1;
  if (brace != std::u16string::npos) {
    index = 0;
    size_t i = brace + 1;
    for (;; ++i) {
      if (i >= text.size()) {
        ClearDesignationRecord(out);
        return kDesignationBadIndex;
      }
      const char16_t c = text[i];
      if (c == u'}') break;
      if (c < u'0' || c > u'9') {
        ClearDesignationRecord(out);
        return kDesignationBadIndex;
      }
      const int64_t wider = int64_t(index) * 10 + (c - u'0');
      if (wider > INT32_MAX) {  // an index past 32 bits is malformed, never wrapped
        ClearDesignationRecord(out);
        return kDesignationBadIndex;
      }
      index = int32_t(wider);
    }
  }
  if (name[0] == 0) {
    ClearDesignationRecord(out);
    return 0;
  }
  if (!context.MakeVariableReference(scope, name, index, out)) ClearDesignationRecord(out);
  return 0;
}
