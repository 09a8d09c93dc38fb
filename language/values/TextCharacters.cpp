// Characters of text cells in classic (bytes) and Unicode (UTF-16 units) mode.
#include "language/values/TextCharacters.h"

#include <algorithm>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "language/values/ArrayElements.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

bool IsClassic(uint8_t k) { return k == kValueString || k == kValueFixedString || k == kValueText; }

// The classic bytes of a cell (not for Unicode texts).
const uint8_t* ClassicBytes(const ValueCell& cell, int32_t& count) {
  switch (cell.Kind()) {
    case kValueString: count = cell.str.chars[0]; return cell.str.chars + 1;
    case kValueFixedString: count = cell.fixed.chars[0]; return cell.fixed.chars + 1;
    case kValueText:
      count = TextByteCount(cell.text.length, cell.text.handle);
      return cell.text.handle != nullptr ? reinterpret_cast<const uint8_t*>(*cell.text.handle) : nullptr;
    default: count = 0; return nullptr;
  }
}

uint8_t* MutableClassicBytes(ValueCell& cell, int32_t& count) {
  return const_cast<uint8_t*>(ClassicBytes(cell, count));
}

void MakeOneByteString(ValueCell& out, uint8_t byte) {
  InitValueCell(kValueString, 0, out);
  out.str.chars[0] = 1;
  out.str.chars[1] = byte;
}

void MakeOneUnit(ValueCell& out, mosa::UniChar unit) {
  mosa::VString s;
  s.FromUniChar(unit);
  SetUnicodeTextValue(s, out);
}

}  // namespace

bool GetValueCellText(const ValueCell& cell, mosa::VString& out) {
  if (cell.Kind() == kValueUnicode) {
    out = mosa::VString(cell.uni.value);
    return true;
  }
  if (!IsClassic(cell.Kind())) {
    out.Clear();
    return false;
  }
  int32_t count;
  const uint8_t* bytes = ClassicBytes(cell, count);
  BytesToVString(bytes, bytes != nullptr ? count : 0, out);
  return true;
}

int16_t GetTextLength(const ValueCell& cell, int32_t* length, bool unicodeMode) {
  *length = 0;
  if (IsClassic(cell.Kind())) {
    if (unicodeMode) {
      mosa::VString s;
      int32_t count;
      const uint8_t* bytes = ClassicBytes(cell, count);
      if (!BytesToVString(bytes, bytes != nullptr ? count : 0, s)) return kValueMemoryShort;
      *length = s.GetLength();
    } else {
      ClassicBytes(cell, *length);
    }
    return 0;
  }
  if (cell.Kind() == kValueUnicode) {
    if (unicodeMode) {
      *length = cell.uni.value.fString != nullptr ? cell.uni.value.fLength : 0;
      return 0;
    }
    Handle h = nullptr;
    if (UnicodeTextToTextHandle(cell.uni.value, &h) != 0) return kValueMemoryShort;
    *length = h != nullptr ? int32_t(GetHandleSize(h)) : 0;
    if (h != nullptr) DisposeHandle(h);
    return 0;
  }
  return kValueWrongKind;
}

int16_t GetCharacterAt(const ValueCell& cell, int32_t position, ValueCell& out, bool unicodeMode) {
  out.MarkUndefined();
  if (IsClassic(cell.Kind())) {
    if (unicodeMode) {
      mosa::VString s;
      if (!GetValueCellText(cell, s)) return kValueMemoryShort;
      if (position < 1 || position > s.GetLength()) return kValueOutOfRange;
      MakeOneUnit(out, s.GetUniChar(position));
      return 0;
    }
    int32_t count;
    const uint8_t* bytes = ClassicBytes(cell, count);
    if (position < 1 || position > count || bytes == nullptr || bytes[position - 1] == 0) {
      InitValueCell(kValueString, 0, out);
      return kValueOutOfRange;
    }
    MakeOneByteString(out, bytes[position - 1]);
    return 0;
  }
  if (cell.Kind() == kValueUnicode) {
    const mosa::VInlineString& u = cell.uni.value;
    if (unicodeMode) {
      int32_t n = u.fString != nullptr ? u.fLength : 0;
      if (position < 1 || position > n) return kValueOutOfRange;
      MakeOneUnit(out, u.fString[position - 1]);
      return 0;
    }
    Handle h = nullptr;
    if (UnicodeTextToTextHandle(u, &h) != 0) return kValueMemoryShort;
    Size n = h != nullptr ? GetHandleSize(h) : 0;
    int16_t status = kValueOutOfRange;
    if (position >= 1 && position <= n) {
      MakeOneByteString(out, uint8_t((*h)[position - 1]));
      status = 0;
    }
    if (h != nullptr) DisposeHandle(h);
    return status;
  }
  return kValueWrongKind;
}

int16_t SetCharacterAt(ValueCell& cell, int32_t position, const ValueCell& character, bool unicodeMode) {
  if (IsClassic(cell.Kind())) {
    if (unicodeMode) {
      mosa::VString text, c;
      if (!GetValueCellText(cell, text)) return kValueMemoryShort;
      GetValueCellText(character, c);
      if (position < 1 || position > text.GetLength()) return kValueOutOfRange;
      if (c.IsEmpty()) return kValueEmptyReplacement;
      mosa::VString one;
      one.FromUniChar(c.GetUniChar(1));
      text.Replace(one, position, 1);
      ValueCell converted;
      SetUnicodeTextValue(text, converted);
      bool ok = ConvertIntoTypedCell(converted, cell, false, true);
      ClearValueCell(converted);
      return ok ? 0 : kValueMemoryShort;
    }
    uint8_t p[16];
    TextCellToPascalString(character, p, 16, true);
    if (p[0] == 0) return kValueEmptyReplacement;
    int32_t count;
    uint8_t* bytes = MutableClassicBytes(cell, count);
    if (position < 1 || position > count || bytes == nullptr) return kValueOutOfRange;
    bytes[position - 1] = p[1];
    return 0;
  }
  if (cell.Kind() == kValueUnicode) {
    mosa::VInlineString& u = cell.uni.value;
    if (unicodeMode) {
      int32_t n = u.fString != nullptr ? u.fLength : 0;
      if (position < 1 || position > n) return kValueOutOfRange;
      mosa::UniChar unit;
      if (character.Kind() == kValueUnicode) {
        if (character.uni.value.fString == nullptr || character.uni.value.fLength <= 0) return kValueEmptyReplacement;
        unit = character.uni.value.fString[0];
      } else {
        mosa::VString c;
        GetValueCellText(character, c);
        if (c.IsEmpty()) return kValueEmptyReplacement;
        unit = c.GetUniChar(1);
      }
      mosa::VString copy(u);
      copy.FromUniChars(copy.GetCPointer(), copy.GetLength());  // a buffer of its own
      mosa::VString one;
      one.FromUniChar(unit);
      copy.Replace(one, position, 1);
      mosa::VString::ReleaseBuffer(u.fString);
      SetUnicodeTextValue(copy, cell);
      return 0;
    }
    uint8_t p[16];
    TextCellToPascalString(character, p, 16, true);
    if (p[0] == 0) return kValueEmptyReplacement;
    Handle h = nullptr;
    if (UnicodeTextToTextHandle(u, &h) != 0) return kValueMemoryShort;
    Size n = h != nullptr ? GetHandleSize(h) : 0;
    if (position < 1 || position > n) {
      if (h != nullptr) DisposeHandle(h);
      return kValueOutOfRange;
    }
    (*h)[position - 1] = char(p[1]);
    mosa::VString back;
    bool ok = BytesToVString(*h, int32_t(n), back);
    DisposeHandle(h);
    if (!ok) return kValueMemoryShort;
    mosa::VString::ReleaseBuffer(u.fString);
    SetUnicodeTextValue(back, cell);
    return 0;
  }
  return kValueWrongKind;
}

bool TextCellToHandle(const ValueCell& cell, Handle* out) {
  *out = nullptr;
  if (cell.Kind() == kValueUnicode) {
    if (cell.uni.value.fString == nullptr) {
      *out = oldmosa::NewHandleKeepError(0);
      return *out != nullptr;
    }
    return UnicodeTextToTextHandle(cell.uni.value, out) == 0 && *out != nullptr;
  }
  if (!IsClassic(cell.Kind())) return false;
  int32_t count;
  const uint8_t* bytes = ClassicBytes(cell, count);
  if (bytes == nullptr) count = 0;
  Handle h = oldmosa::NewHandleKeepError(count);
  if (h == nullptr) return false;
  if (count > 0) std::memcpy(*h, bytes, size_t(count));
  *out = h;
  return true;
}

bool TextCellToPascalString(const ValueCell& cell, uint8_t* out, int32_t size, bool cut) {
  if (out == nullptr || size <= 0) return false;
  out[0] = 0;
  if (cell.Kind() == kValueUnicode) {
    mosa::VString s(cell.uni.value);
    UnicodeTextToPascalString(cell.uni.value, out, size);
    if (cut) return true;
    // Did all of it fit? Converting the stored bytes back gives as many units.
    mosa::VString back;
    BytesToVString(out + 1, out[0], back);
    bool whole = back.GetLength() == s.GetLength();
    if (!whole) out[0] = 0;
    return whole;
  }
  if (!IsClassic(cell.Kind())) return false;
  int32_t count;
  const uint8_t* bytes = ClassicBytes(cell, count);
  if (bytes == nullptr) return true;
  return BytesToPascalString(bytes, count, out, size, cut);
}

bool CopyTextStorage(TextRef target, int16_t sourceLength, Handle sourceHandle) {
  if (sourceHandle == nullptr) {
    if (target.handle != nullptr) oldmosa::DisposeHandleKeepError(target.handle);
    target.handle = nullptr;
    target.length = 0;
    return true;
  }
  return ReplaceTextWithBlock(target, *sourceHandle, TextByteCount(sourceLength, sourceHandle));
}

bool DuplicateTextStorage(int16_t sourceLength, Handle sourceHandle, TextRef target) {
  target.length = 0;
  target.handle = nullptr;
  if (sourceHandle == nullptr) return true;
  Handle copy = nullptr;
  if (oldmosa::HandToHandKeepError(sourceHandle, &copy) != 0 || copy == nullptr) return false;
  Size n = GetHandleSize(copy);
  target.handle = copy;
  target.length = n <= kMaxClassicTextBytes ? int16_t(n) : int16_t(-1);
  return true;
}

bool SetClassicValueFromTextCell(const ValueCell& cell, oldmosa::VValue& value) {
  if (cell.Kind() == kValueUnicode) {
    const mosa::VInlineString& u = cell.uni.value;
    oldmosa::SetClassicValueFromUniBlock(value, u.fString, u.fString != nullptr ? u.fLength : 0);
    return true;
  }
  if (!IsClassic(cell.Kind())) {
    value.Clear();
    return false;
  }
  int32_t count;
  const uint8_t* bytes = ClassicBytes(cell, count);
  if (bytes == nullptr || count <= 0) {
    value.Clear();
    return true;
  }
  oldmosa::VText classic;
  classic.FromBlock(bytes, 0, count, oldmosa::kCharSet_Mac, nullptr);
  classic.SetNull(false, oldmosa::kCurrentElement);
  value.FromString(classic, oldmosa::kCurrentElement);
  return true;
}
