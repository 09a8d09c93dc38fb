// The framework's value bag: attributes, element lists, stream form and XML text.
#include "platform/mosa/core/VValueBag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/bytes/BoundedReader.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace mosa {

// ---------------------------------------------------------------------------------------------
// VBagArray

VBagArray::~VBagArray() { Destroy(); }

VValueBag* VBagArray::GetNth(int32_t index) const {
  return index < 1 || index > GetCount() ? nullptr : fBags[size_t(index - 1)];
}

VValueBag* VBagArray::RetainNth(int32_t index) const {
  VValueBag* b = GetNth(index);
  if (b) b->Retain();
  return b;
}

void VBagArray::AddTail(VValueBag* bag) {
  if (bag == nullptr) return;
  bag->Retain();
  fBags.push_back(bag);
}

void VBagArray::Insert(VValueBag* bag, int32_t index) {
  if (bag == nullptr) return;
  index = std::clamp(index, 1, GetCount() + 1);
  bag->Retain();
  fBags.insert(fBags.begin() + (index - 1), bag);
}

void VBagArray::DeleteNth(int32_t index) {
  if (index < 1 || index > GetCount()) return;
  VValueBag* b = fBags[size_t(index - 1)];
  fBags.erase(fBags.begin() + (index - 1));
  b->Release();
}

void VBagArray::Destroy() {
  std::vector<VValueBag*> bags;
  bags.swap(fBags);
  for (VValueBag* b : bags) b->Release();
}

VBagArray* VBagArray::RetainDeepCopy() const {
  auto* copy = new VBagArray();
  for (VValueBag* b : fBags) {
    VValueBag* c = b->Clone();
    copy->AddTail(c);
    c->Release();
  }
  return copy;
}

// ---------------------------------------------------------------------------------------------
// VValueBag: copying and attributes

VValueBag::VValueBag(const VValueBag& other) : VObject(other), IRefCountable(), IStreamable() { *this = other; }

VValueBag& VValueBag::operator=(const VValueBag& other) {
  if (this == &other) return *this;
  Dictionary attributes(other.fAttributes);
  std::vector<std::pair<std::string, VBagArray*>> elements;
  for (const auto& [name, list] : other.fElements) elements.emplace_back(name, list->RetainDeepCopy());
  Destroy();
  fAttributes = std::move(attributes);
  fElements = std::move(elements);
  return *this;
}

VValueBag::~VValueBag() { Destroy(); }

void VValueBag::Destroy() {
  fAttributes.Clear();
  std::vector<std::pair<std::string, VBagArray*>> elements;
  elements.swap(fElements);
  for (auto& e : elements) e.second->Release();
}

const StPackedDictionaryKey& VValueBag::CDataAttributeName() {
  static const StPackedDictionaryKey sKey("<>");
  return sKey;
}

void VValueBag::SetBool(const StPackedDictionaryKey& key, bool v) { SetAttribute(key, VBoolean(v)); }
void VValueBag::SetByte(const StPackedDictionaryKey& key, uint8_t v) { SetAttribute(key, VByte(v)); }
void VValueBag::SetWord(const StPackedDictionaryKey& key, int16_t v) { SetAttribute(key, VWord(v)); }
void VValueBag::SetLong(const StPackedDictionaryKey& key, int32_t v) { SetAttribute(key, VLong(v)); }
void VValueBag::SetLong8(const StPackedDictionaryKey& key, int64_t v) { SetAttribute(key, VLong8(v)); }
void VValueBag::SetReal(const StPackedDictionaryKey& key, double v) { SetAttribute(key, VReal(v)); }
void VValueBag::SetString(const StPackedDictionaryKey& key, const VString& v) { SetAttribute(key, v); }
void VValueBag::SetUUID(const StPackedDictionaryKey& key, const VUUID& v) { SetAttribute(key, v); }
void VValueBag::SetTime(const StPackedDictionaryKey& key, const VTime& v) { SetAttribute(key, v); }
void VValueBag::SetDuration(const StPackedDictionaryKey& key, const VDuration& v) { SetAttribute(key, v); }

namespace {
template <class V, class T>
bool GetTyped(const VValueBag& bag, const StPackedDictionaryKey& key, T& out) {
  const VValueSingle* v = bag.GetAttribute(key);
  if (v == nullptr) return false;
  V tmp;
  tmp.FromValue(*v);
  out = tmp.Get();
  return true;
}
}  // namespace

bool VValueBag::GetBool(const StPackedDictionaryKey& key, bool& out) const { return GetTyped<VBoolean>(*this, key, out); }
bool VValueBag::GetByte(const StPackedDictionaryKey& key, uint8_t& out) const { return GetTyped<VByte>(*this, key, out); }
bool VValueBag::GetWord(const StPackedDictionaryKey& key, int16_t& out) const { return GetTyped<VWord>(*this, key, out); }
bool VValueBag::GetLong(const StPackedDictionaryKey& key, int32_t& out) const { return GetTyped<VLong>(*this, key, out); }
bool VValueBag::GetLong8(const StPackedDictionaryKey& key, int64_t& out) const { return GetTyped<VLong8>(*this, key, out); }
bool VValueBag::GetReal(const StPackedDictionaryKey& key, double& out) const { return GetTyped<VReal>(*this, key, out); }

bool VValueBag::GetString(const StPackedDictionaryKey& key, VString& out) const {
  const VValueSingle* v = GetAttribute(key);
  if (v == nullptr) return false;
  v->GetString(out);
  return true;
}

bool VValueBag::GetUUID(const StPackedDictionaryKey& key, VUUID& out) const { return GetAttribute(key, out); }
bool VValueBag::GetTime(const StPackedDictionaryKey& key, VTime& out) const { return GetAttribute(key, out); }
bool VValueBag::GetDuration(const StPackedDictionaryKey& key, VDuration& out) const { return GetAttribute(key, out); }

// ---------------------------------------------------------------------------------------------
// Elements

int32_t VValueBag::FindElements(std::string_view key) const {
  for (size_t i = 0; i < fElements.size(); ++i)
    if (fElements[i].first == key) return int32_t(i);
  return -1;
}

void VValueBag::AddElement(const StPackedDictionaryKey& key, VValueBag* bag) {
  if (bag == nullptr) return;
  int32_t at = FindElements(key.View());
  if (at < 0) {
    fElements.emplace_back(std::string(key.View()), new VBagArray());
    at = int32_t(fElements.size() - 1);
  }
  fElements[size_t(at)].second->AddTail(bag);
}

const VBagArray* VValueBag::GetElements(const StPackedDictionaryKey& key) const {
  int32_t at = FindElements(key.View());
  return at < 0 ? nullptr : fElements[size_t(at)].second;
}

VBagArray* VValueBag::RetainElements(const StPackedDictionaryKey& key) const {
  const VBagArray* list = GetElements(key);
  if (list == nullptr) return new VBagArray();
  list->Retain();
  return const_cast<VBagArray*>(list);
}

int32_t VValueBag::GetElementsCount(const StPackedDictionaryKey& key) const {
  const VBagArray* list = GetElements(key);
  return list ? list->GetCount() : 0;
}

void VValueBag::SetElements(const StPackedDictionaryKey& key, VBagArray* elements) {
  if (elements == nullptr || elements->IsEmpty()) {
    RemoveElements(key);
    return;
  }
  elements->Retain();
  int32_t at = FindElements(key.View());
  if (at < 0) {
    fElements.emplace_back(std::string(key.View()), elements);
  } else {
    VBagArray* old = fElements[size_t(at)].second;
    fElements[size_t(at)].second = elements;
    old->Release();
  }
}

void VValueBag::ReplaceElement(const StPackedDictionaryKey& key, VValueBag* bag) {
  if (bag == nullptr) {
    RemoveElements(key);
    return;
  }
  auto* list = new VBagArray();
  list->AddTail(bag);
  SetElements(key, list);
  list->Release();
}

void VValueBag::RemoveElements(const StPackedDictionaryKey& key) {
  int32_t at = FindElements(key.View());
  if (at < 0) return;
  VBagArray* old = fElements[size_t(at)].second;
  fElements.erase(fElements.begin() + at);
  old->Release();
}

VValueBag* VValueBag::GetUniqueElement(const StPackedDictionaryKey& key) const {
  const VBagArray* list = GetElements(key);
  return list ? list->GetNth(1) : nullptr;
}

VValueBag* VValueBag::RetainUniqueElement(const StPackedDictionaryKey& key) const {
  VValueBag* b = GetUniqueElement(key);
  if (b) b->Retain();
  return b;
}

VValueBag* VValueBag::RetainUniqueElementWithAttribute(const StPackedDictionaryKey& key,
                                                       const StPackedDictionaryKey& attribute,
                                                       const VValueSingle& value) const {
  const VBagArray* list = GetElements(key);
  for (int32_t i = 1; list != nullptr && i <= list->GetCount(); ++i) {
    const VValueSingle* v = list->GetNth(i)->GetAttribute(attribute);
    if (v != nullptr && v->EqualTo(value, true)) return list->RetainNth(i);
  }
  return nullptr;
}

const VBagArray* VValueBag::GetNthElementName(int32_t index, VString* outName) const {
  if (index < 1 || index > GetElementNamesCount()) {
    if (outName) outName->Clear();
    return nullptr;
  }
  const auto& e = fElements[size_t(index - 1)];
  if (outName) outName->FromUTF8(e.first);
  return e.second;
}

// ---------------------------------------------------------------------------------------------
// Stream form (layout in VValueBag.h)

namespace {

constexpr char kBagSignature[4] = {'V', 'B', 'A', 'G'};

// Makes the stream little-endian for the scope and restores its order after.
class StLittleEndian {
public:
  explicit StLittleEndian(VStream* s) : fStream(s), fSwap(s->NeedSwap()) { s->SetLittleEndian(); }
  ~StLittleEndian() { fStream->SetNeedSwap(fSwap); }
  StLittleEndian(const StLittleEndian&) = delete;
  StLittleEndian& operator=(const StLittleEndian&) = delete;

private:
  VStream* fStream;
  bool fSwap;
};

VError PutKey(VStream* s, std::string_view key) {
  if (key.size() > 0xFFFF) return s->SetError(VE_MOSA_INVALID_PARAMETER);
  s->Put(uint16_t(key.size()));
  return s->PutData(key.data(), int64_t(key.size()));
}

// The fixed-size records of the form (counts, key lengths, kinds and flags, the index) are read
// whole from the stream, then parsed by a bounded reader; the form is little-endian.
class StRecord {
public:
  StRecord() = default;
  StRecord(const StRecord&) = delete;
  StRecord& operator=(const StRecord&) = delete;
  VError Read(VStream* s, size_t n) {
    fBytes.assign(n, 0);
    VError e = n == 0 ? VE_OK : s->GetExactly(fBytes.data(), int64_t(n));
    fReader = zk::BoundedReader(fBytes);
    if (e != VE_OK) fReader.Fail();
    return e;
  }
  zk::BoundedReader& operator*() { return fReader; }
  zk::BoundedReader* operator->() { return &fReader; }

private:
  std::vector<uint8_t> fBytes;
  zk::BoundedReader fReader;
};

VError GetCount(VStream* s, uint32_t& count) {
  StRecord r;
  VError e = r.Read(s, 4);
  count = r->LE32();
  return e;
}

VError GetKey(VStream* s, std::string& key) {
  StRecord r;
  VError e = r.Read(s, 2);
  if (e != VE_OK) return e;
  const size_t n = r->LE16();
  if ((e = r.Read(s, n)) != VE_OK) return e;
  auto bytes = r->Bytes(n);
  key.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return VE_OK;
}

// Kinds a bag may hold: the single values of the framework.
bool IsBagValueKind(int16_t kind) {
  switch (kind) {
    case VK_EMPTY: case VK_BOOLEAN: case VK_BYTE: case VK_WORD: case VK_LONG: case VK_LONG8:
    case VK_REAL: case VK_TIME: case VK_DURATION: case VK_STRING: case VK_BLOB: case VK_UUID:
      return true;
    default:
      return false;
  }
}

}  // namespace

class VValueBagStreamWriter {
public:
  static VError PutAttributes(VStream* s, const VValueBag::Dictionary& d, bool withIndex) {
    s->Put(uint32_t(d.GetCount()));
    for (int32_t i = 1; i <= d.GetCount() && s->GetLastError() == VE_OK; ++i) {
      const VValueSingle* v = d.GetNthValue(i, nullptr);
      PutKey(s, d.GetNthKey(i));
      s->Put(int16_t(v->GetValueKind()));
      s->Put(uint8_t(v->IsNull() ? 1 : 0));
      if (!v->IsNull() && s->GetLastError() == VE_OK) {
        VError e = v->WriteToStream(s);
        if (e != VE_OK) return s->SetError(e);
      }
    }
    s->Put(uint8_t(withIndex ? 1 : 0));
    for (int32_t i = 1; withIndex && i <= d.GetCount(); ++i) {
      std::string_view k = d.GetNthKey(i);
      s->Put(StPackedDictionaryKey::GetHashCode(k.data(), k.size()));
    }
    return s->GetLastError();
  }

  // A bag nested deeper than the reader accepts is refused: the form reads what it writes.
  static VError PutBody(VStream* s, const VValueBag& bag, int32_t depth) {
    if (depth > VValueBag::kMaxStreamDepth) return s->SetError(VE_MOSA_INVALID_PARAMETER);
    PutAttributes(s, bag.fAttributes, true);
    s->Put(uint32_t(bag.fElements.size()));
    for (const auto& [name, list] : bag.fElements) {
      if (s->GetLastError() != VE_OK) break;
      PutKey(s, name);
      s->Put(uint32_t(list->GetCount()));
      for (int32_t i = 1; i <= list->GetCount() && s->GetLastError() == VE_OK; ++i) PutBody(s, *list->GetNth(i), depth + 1);
    }
    return s->GetLastError();
  }
};

class VValueBagStreamReader {
public:
  static VError GetAttributes(VStream* s, VValueBag::Dictionary& d) {
    uint32_t count = 0;
    VError e = GetCount(s, count);
    if (e != VE_OK) return e;
    if (count > uint32_t(std::numeric_limits<int32_t>::max())) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    std::vector<uint32_t> hashes;
    // Entries are added as they are read: a damaged count ends at the end of the data.
    for (uint32_t i = 0; i < count; ++i) {
      std::string key;
      StRecord r;
      if ((e = GetKey(s, key)) != VE_OK || (e = r.Read(s, 3)) != VE_OK) return e;
      const int16_t kind = int16_t(r->LE16());
      const uint8_t flags = r->U8();
      if (!IsBagValueKind(kind) || (flags & ~1u) != 0) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
      std::unique_ptr<VValue> raw(VValueInfo::NewValue(ValueKind(kind)));
      auto* v = dynamic_cast<VValueSingle*>(raw.get());
      if (v == nullptr) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
      if (flags & 1) {
        v->SetNull(true);
      } else {
        e = v->ReadFromStream(s);
        if (e == VE_OK) e = s->GetLastError();
        if (e != VE_OK) return s->SetError(e);
      }
      StPackedDictionaryKey k(key);
      if (d.Exists(k)) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
      raw.release();
      d.ReplaceOrAppendAdopted(k, v);
    }
    StRecord r;
    if ((e = r.Read(s, 1)) != VE_OK) return e;
    const uint8_t withIndex = r->U8();
    if (withIndex > 1) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    if (withIndex == 0) return VE_OK;
    // One hash per entry: the entries were read, so the index's size is known and checked.
    const auto size = zk::CheckedMul(size_t(d.GetCount()), 4);
    if (!size) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    if ((e = r.Read(s, *size)) != VE_OK) return e;
    for (int32_t i = 1; i <= d.GetCount(); ++i) {
      const uint32_t h = r->LE32();
      std::string_view k = d.GetNthKey(i);
      if (!r->ok() || h != StPackedDictionaryKey::GetHashCode(k.data(), k.size()))
        return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    }
    return VE_OK;
  }

  static VError GetBody(VStream* s, VValueBag& bag, int32_t depth) {
    if (depth > VValueBag::kMaxStreamDepth) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    VError e = GetAttributes(s, bag.fAttributes);
    if (e != VE_OK) return e;
    uint32_t names = 0;
    if ((e = GetCount(s, names)) != VE_OK) return e;
    if (names > uint32_t(std::numeric_limits<int32_t>::max())) return s->SetError(VE_MOSA_STREAM_BAD_DATA);
    for (uint32_t n = 0; n < names; ++n) {
      std::string key;
      uint32_t count = 0;
      if ((e = GetKey(s, key)) != VE_OK || (e = GetCount(s, count)) != VE_OK) return e;
      if (count == 0 || count > uint32_t(std::numeric_limits<int32_t>::max()) || bag.FindElements(key) >= 0)
        return s->SetError(VE_MOSA_STREAM_BAD_DATA);
      for (uint32_t i = 0; i < count; ++i) {
        auto* child = new VValueBag();
        e = GetBody(s, *child, depth + 1);
        if (e == VE_OK) bag.AddElement(StPackedDictionaryKey(key), child);
        child->Release();
        if (e != VE_OK) return e;
      }
    }
    return VE_OK;
  }
};

VError VPackedVValueDictionary::WriteToStream(VStream* stream, bool withIndex) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  StLittleEndian le(stream);
  return VValueBagStreamWriter::PutAttributes(stream, *this, withIndex);
}

VError VPackedVValueDictionary::ReadFromStream(VStream* stream) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  StLittleEndian le(stream);
  VPackedVValueDictionary d;
  VError e = VValueBagStreamReader::GetAttributes(stream, d);
  if (e == VE_OK) e = stream->GetLastError();
  if (e == VE_OK) *this = std::move(d);
  return e;
}

VError VValueBag::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  StLittleEndian le(stream);
  stream->PutData(kBagSignature, 4);
  stream->Put(kStreamVersion);
  return VValueBagStreamWriter::PutBody(stream, *this, 0);
}

VError VValueBag::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  StLittleEndian le(stream);
  StRecord r;
  VError e = r.Read(stream, 6);
  if (e != VE_OK) return e;
  auto signature = r->Bytes(4);
  const uint16_t version = r->LE16();
  if (std::memcmp(signature.data(), kBagSignature, 4) != 0 || version != kStreamVersion)
    return stream->SetError(VE_MOSA_STREAM_BAD_DATA);
  VValueBag bag;
  e = VValueBagStreamReader::GetBody(stream, bag, 0);
  if (e == VE_OK) e = stream->GetLastError();
  if (e != VE_OK) return e;
  Destroy();
  fAttributes = std::move(bag.fAttributes);
  fElements.swap(bag.fElements);
  return VE_OK;
}

// ---------------------------------------------------------------------------------------------
// XML text

namespace {

void AppendEscaped(std::u16string& r, std::u16string_view text, bool attribute) {
  for (char16_t c : text) {
    switch (c) {
      case u'&': r += u"&amp;"; break;
      case u'<': r += u"&lt;"; break;
      case u'>': r += u"&gt;"; break;
      case u'"': if (attribute) r += u"&quot;"; else r += c; break;
      case u'\t': if (attribute) r += u"&#9;"; else r += c; break;
      case u'\n': if (attribute) r += u"&#10;"; else r += c; break;
      case u'\r': r += u"&#13;"; break;
      default:
        // Other control characters have no XML 1.0 form: they are left out.
        if (c >= 0x20) r += c;
        break;
    }
  }
}

void AppendXMLValue(std::u16string& out, const VValueSingle& v) {
  VString text;
  if (v.GetValueKind() == VK_REAL) VReal::RealToXMLString(v.GetReal(), text);
  else if (!v.IsNull()) v.GetString(text);
  AppendEscaped(out, text.View(), true);
}

void AppendUTF8(std::u16string& out, std::string_view utf8) {
  VString s;
  s.FromUTF8(utf8);
  out += s.View();
}

}  // namespace

// Text is gathered in one growing buffer: the cost stays linear in the size of the bag.
void VValueBag::DumpXMLLevel(std::u16string& out, std::u16string_view elementName, bool indented,
                             int32_t level) const {
  out += u'<';
  out += elementName;
  const VValueSingle* cdata = nullptr;
  for (int32_t i = 1; i <= fAttributes.GetCount(); ++i) {
    const VValueSingle* v = fAttributes.GetNthValue(i, nullptr);
    std::string_view key = fAttributes.GetNthKey(i);
    if (key == CDataAttributeName().View()) {
      cdata = v;
      continue;
    }
    out += u' ';
    AppendUTF8(out, key);
    out += u"=\"";
    AppendXMLValue(out, *v);
    out += u'"';
  }
  if (cdata == nullptr && fElements.empty()) {
    out += u"/>";
    return;
  }
  out += u'>';
  if (cdata != nullptr && !cdata->IsNull()) {
    VString text;
    cdata->GetString(text);
    AppendEscaped(out, text.View(), false);
  }
  if (!fElements.empty()) {
    for (const auto& [name, list] : fElements) {
      VString childName;
      childName.FromUTF8(name);
      for (int32_t i = 1; i <= list->GetCount(); ++i) {
        if (indented) {
          out += u'\n';
          out.append(size_t(level + 1), u'\t');
        }
        list->GetNth(i)->DumpXMLLevel(out, childName.View(), indented, level + 1);
      }
    }
    if (indented) {
      out += u'\n';
      out.append(size_t(level), u'\t');
    }
  }
  out += u"</";
  out += elementName;
  out += u'>';
}

VString& VValueBag::DumpXML(VString& out, const VString& elementName, bool indented) const {
  std::u16string text;
  DumpXMLLevel(text, elementName.View(), indented, 0);
  out.FromUniChars(text.data(), int32_t(std::min<size_t>(text.size(), size_t(INT32_MAX))));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Typed values of XML attribute texts

namespace {

bool IsXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// 32 hex digits, plain or grouped 8-4-4-4-12 by dashes, with or without braces; the digits
// alone into out.
bool ReadUUIDText(std::string_view t, std::string& out) {
  if (!t.empty() && t.front() == '{') {
    if (t.size() < 2 || t.back() != '}') return false;
    t = t.substr(1, t.size() - 2);
    if (t.size() != 36) return false;
  }
  if (t.size() == 32) {
    if (!IsHexDigits(t)) return false;
    out = t;
    return true;
  }
  if (t.size() != 36) return false;
  out.clear();
  static const size_t kDashes[] = {8, 13, 18, 23};
  for (size_t i = 0; i < t.size(); ++i) {
    bool dash = std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes);
    if (dash != (t[i] == '-')) return false;
    if (!dash) out += t[i];
  }
  return IsHexDigits(out);
}

// [sign] digits [. digits] [(e|E) [sign] digits]: the form of a real the parser accepts.
bool IsRealText(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t start = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == start) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!IsDigits(t.substr(i))) return false;
    i = t.size();
  }
  return i == t.size();
}

}  // namespace

VValueSingle* ParseXMLValue(const VString& text) {
  std::string all = text.ToUTF8();
  size_t b = 0, e = all.size();
  while (b < e && IsXMLSpace(all[b])) ++b;
  while (e > b && IsXMLSpace(all[e - 1])) --e;
  std::string_view t(all.data() + b, e - b);

  if (t == "true") return new VBoolean(true);
  if (t == "false") return new VBoolean(false);

  std::string_view digits = t;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (IsDigits(digits)) {
    int64_t v = 0;
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto r = std::from_chars(first, t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
      if (v >= -2147483647 && v <= 2147483647) return new VLong(int32_t(v));
      return new VLong8(v);
    }
  }

  std::string hex;
  if (ReadUUIDText(t, hex)) {
    auto* u = new VUUID(hex.c_str());
    if (!u->IsNull()) return u;
    delete u;
  }

  if (t == "NaN") return new VReal(std::numeric_limits<double>::quiet_NaN());
  if (t == "INF") return new VReal(std::numeric_limits<double>::infinity());
  if (t == "-INF") return new VReal(-std::numeric_limits<double>::infinity());
  if (IsRealText(t)) {
    std::string_view n = t;
    if (n[0] == '+') n.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(n.data(), n.data() + n.size(), v, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == n.data() + n.size() && std::isfinite(v)) return new VReal(v);
    // Out of range: a value too small for a double is 0; one too large stays text.
    if (r.ec == std::errc::result_out_of_range) {
      size_t ex = n.find_first_of("eE");
      if (ex != std::string_view::npos && ex + 1 < n.size() && n[ex + 1] == '-') return new VReal(0.0);
    }
  }
  return new VString(text);
}

// ---------------------------------------------------------------------------------------------
// Placeholders of VString::Format come from the bag's attributes as text.

VString& VString::Format(const VValueBag* bag, bool removeUnknown) {
  return FormatWith(
      [bag](const VString& key, VString& value) { return bag != nullptr && bag->GetString(key, value); },
      removeUnknown);
}

}  // namespace mosa
