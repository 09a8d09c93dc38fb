// Path text, cached state and the path text functions.
#include "core/base/files/VPath.h"

#include <vector>

#include "core/base/strings/StringConversion.h"

namespace oldmosa {

std::u16string PathUnits(const VString& s) {
  std::vector<char16_t> units = UnitsOf(s);
  return std::u16string(units.begin(), units.end());
}

void SetPathUnits(VString& s, std::u16string_view units) {
  s.EmptyBuffer(false);
  if (!units.empty()) s.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
}

std::string PathUnitsToUTF8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string PathUTF8ToUnits(std::string_view bytes) {
  std::u16string out;
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t b = uint8_t(bytes[i]);
    uint32_t c = 0xFFFD;
    size_t extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, extra = 3;
    }
    size_t j = 1;
    for (; j <= extra && i + j < bytes.size() && (uint8_t(bytes[i + j]) & 0xC0) == 0x80; ++j)
      c = (c << 6) | (uint8_t(bytes[i + j]) & 0x3F);
    if (j <= extra) c = 0xFFFD, j = 1;
    i += j;
    if (c >= 0x10000 && c < 0x110000) {
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += char16_t(c < 0x110000 ? c : 0xFFFD);
    }
  }
  return out;
}

VPath::VPath(const VString& path) { fPath.DoFromString(path); }
VPath::VPath(const char* path, int32_t charSet) {
  if (path != nullptr) fPath.FromCString(path, charSet);
}
VPath::VPath(const uint8_t* pascalPath, int32_t charSet) {
  if (pascalPath != nullptr) fPath.FromPString(pascalPath, charSet);
}
VPath::VPath(const char16_t* path) {
  if (path != nullptr) fPath.FromUniCString(path);
}
VPath::VPath(const VPath& other) : VObject(other), fState(other.fState), fPath(other.fPath) {}
VPath::VPath(const VPath& parent, const VString& name) : fPath(parent.fPath) { fPath.AppendString(name); }
VPath::~VPath() = default;

bool VPath::IsOtherKind() {
  Exists();
  return fState == kPathOtherKind;
}

void VPath::GetName(VString& out) {
  std::u16string p = PathUnits(fPath);
  ExtractName(fPath, out, !p.empty() && p.back() == u':');
}

bool VPath::IsWritable() {
  Exists();
  return false;
}

int32_t VPath::GetState() {
  if (fState == kPathUnchecked) Exists();
  return fState;
}

void VPath::CopyPathText(VString& out) const { out.DoFromString(fPath); }

void VPath::GetExtension(VString& out) {
  if (IsFolder()) {
    SetPathUnits(out, u"");
    return;
  }
  std::u16string p = PathUnits(fPath);
  size_t cut = p.find_last_of(u".:");
  std::u16string ext = u".";
  ext += cut == std::u16string::npos ? p : p.substr(cut + 1);
  SetPathUnits(out, ext);
}

void VPath::ExtractName(const VString& text, VString& out, bool ignoreTrailingColon) {
  std::u16string t = PathUnits(text);
  if (ignoreTrailingColon && !t.empty() && t.back() == u':') t.pop_back();
  size_t colon = t.rfind(u':');
  SetPathUnits(out, colon == std::u16string::npos ? t : t.substr(colon + 1));
}

void VPath::ParentPathOf(const VString& text, VString& out, int32_t style) {
  std::u16string t = PathUnits(text);
  char16_t sep = style == 1 ? u':' : style == 2 ? u'/' : u'\\';
  size_t at = t.size() < 2 ? std::u16string::npos : t.rfind(sep, t.size() - 2);
  if (at == std::u16string::npos || at == 0) {
    SetPathUnits(out, t);
    return;
  }
  SetPathUnits(out, t.substr(0, at));
}

void VPath::FolderPathOf(const VString& text, VString& out) {
  std::u16string t = PathUnits(text);
  size_t colon = t.rfind(u':');
  SetPathUnits(out, colon == std::u16string::npos ? std::u16string() : t.substr(0, colon));
}

}  // namespace oldmosa
