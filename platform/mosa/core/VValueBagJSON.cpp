// The value bag's JSON text: writing and reading.
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VJSONText.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"

namespace mosa {

namespace {

constexpr int32_t kMaxJSONDepth = 256;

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
  explicit JSONReader(std::u16string_view text) : fScan(text) {}

  bool ReadDocument(VValueBag& bag) {
    if (!ReadObject(bag, 0)) return false;
    fScan.SkipSpaces();
    return fScan.AtEnd();
  }

private:
  // A number: integers into VLong / VLong8, the others into VReal.
  VValueSingle* ReadNumber() {
    std::string n;
    bool integer = true;
    if (!fScan.ScanNumber(n, integer)) return nullptr;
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
    char16_t c = fScan.Peek();
    if (c == u'{') {
      VRefPtr<VValueBag> child(new VValueBag());
      if (!ReadObject(*child, depth + 1)) return false;
      bag.AddElement(key, child.Get());
      return true;
    }
    if (fScan.Eat(u'[')) {
      if (fScan.Eat(u']')) return true;
      do {
        if (fScan.Peek() == u'{') {
          VRefPtr<VValueBag> child(new VValueBag());
          if (!ReadObject(*child, depth + 1)) return false;
          bag.AddElement(key, child.Get());
        } else {
          return false;  // a bag holds lists of objects only
        }
      } while (fScan.Eat(u','));
      return fScan.Eat(u']');
    }
    if (c == u'"') {
      std::u16string s;
      if (!fScan.ReadString(s)) return false;
      bag.SetString(key, VString(std::u16string_view(s)));
      return true;
    }
    if (fScan.Word(u"true")) return bag.SetBool(key, true), true;
    if (fScan.Word(u"false")) return bag.SetBool(key, false), true;
    if (fScan.Word(u"null")) return true;
    std::unique_ptr<VValueSingle> n(ReadNumber());
    if (!n) return false;
    bag.SetAttribute(key, *n);
    return true;
  }

  bool ReadObject(VValueBag& bag, int32_t depth) {
    if (depth > kMaxJSONDepth || !fScan.Eat(u'{')) return false;
    if (fScan.Eat(u'}')) return true;
    do {
      std::u16string name;
      if (!fScan.ReadString(name) || !fScan.Eat(u':')) return false;
      if (!ReadMember(bag, StPackedDictionaryKey(VString(std::u16string_view(name))), depth)) return false;
    } while (fScan.Eat(u','));
    return fScan.Eat(u'}');
  }

  JSONScanner fScan;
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
