// The value bag's JSON text: writing and reading.
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"

namespace mosa {

namespace {

constexpr int32_t kMaxJSONDepth = 256;

void AppendJSONString(std::u16string& out, std::u16string_view s) {
  out += u'"';
  for (char16_t c : s) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      case u'\b': out += u"\\b"; break;
      case u'\f': out += u"\\f"; break;
      default:
        if (c < 0x20) {
          static const char16_t kHex[] = u"0123456789abcdef";
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
    }
  }
  out += u'"';
}

void AppendJSONKey(std::u16string& out, std::string_view utf8) {
  VString k;
  k.FromUTF8(utf8);
  AppendJSONString(out, k.View());
}

void AppendJSONValue(std::u16string& out, const VValueSingle& v) {
  if (v.IsNull()) {
    out += u"null";
    return;
  }
  VString text;
  switch (v.GetValueKind()) {
    case VK_BOOLEAN:
      out += v.GetBoolean() ? u"true" : u"false";
      return;
    case VK_BYTE:
    case VK_WORD:
    case VK_LONG:
    case VK_LONG8:
      text.FromLong8(v.GetLong8());
      out += text.View();
      return;
    case VK_REAL:
      if (!std::isfinite(v.GetReal())) {
        out += u"null";  // JSON has no form for them
        return;
      }
      text.FromReal(v.GetReal());
      out += text.View();
      return;
    default:
      v.GetString(text);
      AppendJSONString(out, text.View());
      return;
  }
}

void AppendJSONBag(std::u16string& out, const VValueBag& bag) {
  out += u'{';
  bool first = true;
  const auto& attributes = bag.GetAttributes();
  for (int32_t i = 1; i <= attributes.GetCount(); ++i) {
    if (!first) out += u',';
    first = false;
    AppendJSONKey(out, attributes.GetNthKey(i));
    out += u':';
    AppendJSONValue(out, *attributes.GetNthValue(i, nullptr));
  }
  for (int32_t i = 1; i <= bag.GetElementNamesCount(); ++i) {
    VString name;
    const VBagArray* list = bag.GetNthElementName(i, &name);
    if (!first) out += u',';
    first = false;
    AppendJSONString(out, name.View());
    out += u":[";
    for (int32_t j = 1; j <= list->GetCount(); ++j) {
      if (j > 1) out += u',';
      AppendJSONBag(out, *list->GetNth(j));
    }
    out += u']';
  }
  out += u'}';
}

// A strict reader of one JSON object (RFC 8259) into a bag.
class JSONReader {
public:
  explicit JSONReader(std::u16string_view text) : fText(text) {}

  bool ReadDocument(VValueBag& bag) {
    SkipSpaces();
    if (!ReadObject(bag, 0)) return false;
    SkipSpaces();
    return fPos == fText.size();
  }

private:
  void SkipSpaces() {
    while (fPos < fText.size() &&
           (fText[fPos] == u' ' || fText[fPos] == u'\t' || fText[fPos] == u'\n' || fText[fPos] == u'\r'))
      ++fPos;
  }
  bool Eat(char16_t c) {
    SkipSpaces();
    if (fPos < fText.size() && fText[fPos] == c) {
      ++fPos;
      return true;
    }
    return false;
  }
  bool Word(std::u16string_view w) {
    if (fText.substr(fPos, w.size()) != w) return false;
    fPos += w.size();
    return true;
  }

  bool ReadHex4(uint32_t& v) {
    if (fPos + 4 > fText.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char16_t c = fText[fPos++];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
              : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + uint32_t(d);
    }
    return true;
  }

  bool ReadString(std::u16string& out) {
    SkipSpaces();
    if (fPos >= fText.size() || fText[fPos] != u'"') return false;
    ++fPos;
    while (fPos < fText.size()) {
      char16_t c = fText[fPos++];
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (fPos >= fText.size()) return false;
      char16_t e = fText[fPos++];
      switch (e) {
        case u'"': out += u'"'; break;
        case u'\\': out += u'\\'; break;
        case u'/': out += u'/'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'u': {
          uint32_t v = 0;
          if (!ReadHex4(v)) return false;
          out += char16_t(v);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // A number: integers into VLong / VLong8, the others into VReal.
  VValueSingle* ReadNumber() {
    size_t start = fPos;
    if (fPos < fText.size() && fText[fPos] == u'-') ++fPos;
    size_t digits = fPos;
    while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
    if (fPos == digits || (fText[digits] == u'0' && fPos - digits > 1)) return nullptr;
    bool integer = true;
    if (fPos < fText.size() && fText[fPos] == u'.') {
      integer = false;
      size_t f = ++fPos;
      while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
      if (fPos == f) return nullptr;
    }
    if (fPos < fText.size() && (fText[fPos] == u'e' || fText[fPos] == u'E')) {
      integer = false;
      ++fPos;
      if (fPos < fText.size() && (fText[fPos] == u'+' || fText[fPos] == u'-')) ++fPos;
      size_t x = fPos;
      while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
      if (fPos == x) return nullptr;
    }
    std::string n(fText.begin() + long(start), fText.begin() + long(fPos));  // ASCII only here
    if (integer) {
      int64_t v = 0;
      auto r = std::from_chars(n.data(), n.data() + n.size(), v);
      if (r.ec == std::errc() && r.ptr == n.data() + n.size()) {
        if (v >= INT32_MIN && v <= INT32_MAX) return new VLong(int32_t(v));
        return new VLong8(v);
      }
    }
    double d = 0;
    auto r = std::from_chars(n.data(), n.data() + n.size(), d);
    if (r.ptr != n.data() + n.size() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
      return nullptr;
    if (r.ec == std::errc::result_out_of_range) return nullptr;
    return new VReal(d);
  }

  bool ReadMember(VValueBag& bag, const StPackedDictionaryKey& key, int32_t depth) {
    SkipSpaces();
    if (fPos >= fText.size()) return false;
    char16_t c = fText[fPos];
    if (c == u'{') {
      VRefPtr<VValueBag> child(new VValueBag());
      if (!ReadObject(*child, depth + 1)) return false;
      bag.AddElement(key, child.Get());
      return true;
    }
    if (c == u'[') {
      ++fPos;
      if (Eat(u']')) return true;
      do {
        SkipSpaces();
        if (fPos < fText.size() && fText[fPos] == u'{') {
          VRefPtr<VValueBag> child(new VValueBag());
          if (!ReadObject(*child, depth + 1)) return false;
          bag.AddElement(key, child.Get());
        } else {
          return false;  // a bag holds lists of objects only
        }
      } while (Eat(u','));
      return Eat(u']');
    }
    if (c == u'"') {
      std::u16string s;
      if (!ReadString(s)) return false;
      bag.SetString(key, VString(std::u16string_view(s)));
      return true;
    }
    if (Word(u"true")) return bag.SetBool(key, true), true;
    if (Word(u"false")) return bag.SetBool(key, false), true;
    if (Word(u"null")) return true;
    std::unique_ptr<VValueSingle> n(ReadNumber());
    if (!n) return false;
    bag.SetAttribute(key, *n);
    return true;
  }

  bool ReadObject(VValueBag& bag, int32_t depth) {
    if (depth > kMaxJSONDepth || !Eat(u'{')) return false;
    if (Eat(u'}')) return true;
    do {
      std::u16string name;
      if (!ReadString(name) || !Eat(u':')) return false;
      if (!ReadMember(bag, StPackedDictionaryKey(VString(std::u16string_view(name))), depth)) return false;
    } while (Eat(u','));
    return Eat(u'}');
  }

  std::u16string_view fText;
  size_t fPos = 0;
};

}  // namespace

VError VValueBag::GetJSONString(VString& out) const {
  std::u16string s;
  AppendJSONBag(s, *this);
  out.FromUniChars(s.data(), int32_t(s.size()));
  return VE_OK;
}

VError VValueBag::FromJSONString(const VString& json) {
  VValueBag bag;
  JSONReader reader(json.View());
  if (!reader.ReadDocument(bag)) return VE_MOSA_INVALID_PARAMETER;
  *this = bag;
  return VE_OK;
}

}  // namespace mosa
