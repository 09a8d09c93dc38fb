// The framework's value bag: named typed attributes plus named lists of child bags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/mosa/core/IStreamable.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VPackedDictionary.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VDuration;
class VTime;
class VUUID;
class VValueBag;

// A list of retained child bags (positions from 1). Reference counted: a bag and its
// callers may share one list.
class VBagArray : public VObject, public IRefCountable {
public:
  VBagArray() = default;
  VBagArray(const VBagArray&) = delete;
  VBagArray& operator=(const VBagArray&) = delete;
  ~VBagArray() override;

  int32_t GetCount() const { return int32_t(fBags.size()); }
  bool IsEmpty() const { return fBags.empty(); }
  // The bag at a position (borrowed), null outside.
  VValueBag* GetNth(int32_t index) const;
  VValueBag* RetainNth(int32_t index) const;
  // Adds the bag (retained); null is ignored.
  void AddTail(VValueBag* bag);
  // Inserts before a position (cut to 1..count+1).
  void Insert(VValueBag* bag, int32_t index);
  void DeleteNth(int32_t index);
  void Destroy();
  // A new list of copies of the bags (the caller releases it).
  VBagArray* RetainDeepCopy() const;

private:
  std::vector<VValueBag*> fBags;
};

// Attributes keep the order in which they were first set; element lists keep the order in
// which their names first appeared, each list in the order of its bags.
class VValueBag : public VObject, public IRefCountable, public IStreamable {
public:
  using Dictionary = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;

  VValueBag() = default;
  // A deep copy: attributes and copies of every child bag.
  VValueBag(const VValueBag& other);
  VValueBag& operator=(const VValueBag& other);
  ~VValueBag() override;

  // A new bag equal to this one (deep copy), retained for the caller.
  virtual VValueBag* Clone() const { return new VValueBag(*this); }

  // Empties attributes and elements.
  void Destroy();
  bool IsEmpty() const { return fAttributes.IsEmpty() && fElements.empty(); }

  // Attributes
  Dictionary& GetAttributes() { return fAttributes; }
  const Dictionary& GetAttributes() const { return fAttributes; }
  int32_t GetAttributesCount() const { return fAttributes.GetCount(); }
  const VValueSingle* GetNthAttribute(int32_t index, VString* outName) const {
    return fAttributes.GetNthValue(index, outName);
  }
  bool AttributeExists(const StPackedDictionaryKey& key) const { return fAttributes.Exists(key); }
  // The stored value (owned by the bag), or null.
  const VValueSingle* GetAttribute(const StPackedDictionaryKey& key) const { return fAttributes.GetValue(key); }
  // Copies the stored value into out with out's conversions; false when absent.
  bool GetAttribute(const StPackedDictionaryKey& key, VValueSingle& out) const {
    return fAttributes.GetValue(key, out);
  }
  void SetAttribute(const StPackedDictionaryKey& key, const VValueSingle& value) {
    fAttributes.ReplaceOrAppend(key, value);
  }
  bool RemoveAttribute(const StPackedDictionaryKey& key) { return fAttributes.Remove(key); }

  // Typed setters store a value of that kind; typed getters convert what is stored (the
  // string "586" reads as the integer 586) and answer false, out untouched, when absent.
  void SetBool(const StPackedDictionaryKey& key, bool v);
  void SetByte(const StPackedDictionaryKey& key, uint8_t v);
  void SetWord(const StPackedDictionaryKey& key, int16_t v);
  void SetLong(const StPackedDictionaryKey& key, int32_t v);
  void SetLong8(const StPackedDictionaryKey& key, int64_t v);
  void SetReal(const StPackedDictionaryKey& key, double v);
  void SetString(const StPackedDictionaryKey& key, const VString& v);
  void SetUUID(const StPackedDictionaryKey& key, const VUUID& v);
  void SetTime(const StPackedDictionaryKey& key, const VTime& v);
  void SetDuration(const StPackedDictionaryKey& key, const VDuration& v);
  void SetVValue(const StPackedDictionaryKey& key, const VValueSingle& v) { SetAttribute(key, v); }

  bool GetBool(const StPackedDictionaryKey& key, bool& out) const;
  bool GetByte(const StPackedDictionaryKey& key, uint8_t& out) const;
  bool GetWord(const StPackedDictionaryKey& key, int16_t& out) const;
  bool GetLong(const StPackedDictionaryKey& key, int32_t& out) const;
  bool GetLong(const StPackedDictionaryKey& key, int16_t& out) const { return GetWord(key, out); }
  bool GetLong8(const StPackedDictionaryKey& key, int64_t& out) const;
  bool GetReal(const StPackedDictionaryKey& key, double& out) const;
  bool GetString(const StPackedDictionaryKey& key, VString& out) const;
  bool GetUUID(const StPackedDictionaryKey& key, VUUID& out) const;
  bool GetTime(const StPackedDictionaryKey& key, VTime& out) const;
  bool GetDuration(const StPackedDictionaryKey& key, VDuration& out) const;
  bool GetVValue(const StPackedDictionaryKey& key, VValueSingle& out) const { return GetAttribute(key, out); }

  // The attribute that holds an element's character data (the text between its tags).
  static const StPackedDictionaryKey& CDataAttributeName();
  bool GetCData(VString& out) const { return GetString(CDataAttributeName(), out); }
  void SetCData(const VString& text) { SetString(CDataAttributeName(), text); }

  // Elements
  // Adds a child bag (retained) at the end of the list under key; null is ignored.
  void AddElement(const StPackedDictionaryKey& key, VValueBag* bag);
  // The list under key (borrowed), or null when there is none.
  const VBagArray* GetElements(const StPackedDictionaryKey& key) const;
  // The list under key, retained; a new empty list (not stored) when there is none.
  VBagArray* RetainElements(const StPackedDictionaryKey& key) const;
  int32_t GetElementsCount(const StPackedDictionaryKey& key) const;
  // Stores the list under key (retained), in place of the one there; null or empty removes it.
  void SetElements(const StPackedDictionaryKey& key, VBagArray* elements);
  // Replaces every child under key by this one bag (retained); null removes them.
  void ReplaceElement(const StPackedDictionaryKey& key, VValueBag* bag);
  void RemoveElements(const StPackedDictionaryKey& key);
  // The first child under key (borrowed / retained), or null.
  VValueBag* GetUniqueElement(const StPackedDictionaryKey& key) const;
  VValueBag* RetainUniqueElement(const StPackedDictionaryKey& key) const;
  // The first child under key whose attribute equals value (strict comparison), retained.
  VValueBag* RetainUniqueElementWithAttribute(const StPackedDictionaryKey& key,
                                              const StPackedDictionaryKey& attribute,
                                              const VValueSingle& value) const;
  int32_t GetElementNamesCount() const { return int32_t(fElements.size()); }
  // The list at a position (1-based, borrowed) and its name, null outside.
  const VBagArray* GetNthElementName(int32_t index, VString* outName) const;

  // Stream form (below). param is unused. Reading replaces the contents only on success;
  // damaged data fails with VE_MOSA_STREAM_BAD_DATA or VE_MOSA_STREAM_EOF.
  //
  // Every number is little-endian whatever the stream's own order.
  //   bag       := "VBAG" (4 bytes), version u16 = 1, body
  //   body      := attributes, u32 element-name count, element-list*
  //   attributes:= u32 count, attribute*, u8 index flag, [u32 key hash * count when 1]
  //   attribute := key, kind i16, u8 flags (bit 0: null), value's stream form (absent when null)
  //   element-list := key, u32 bag count, body*
  //   key       := u16 byte count, UTF-8 bytes
  // A value's stream form is that of its kind (string: i32 unit count + UTF-16 units;
  // integers, reals, times and durations: their bytes; boolean: one byte; UUID: 16 bytes;
  // blob: i32 byte count + bytes). Key hashes are StPackedDictionaryKey::GetHashCode.
  // Reading refuses unknown kinds, duplicate keys, wrong hashes and bags nested more than
  // kMaxStreamDepth deep.
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  static constexpr int32_t kMaxStreamDepth = 256;
  static constexpr uint16_t kStreamVersion = 1;

  // XML text of the bag under elementName: attributes in order, the character data as text,
  // then the children; a bag with neither text nor children is one empty element ("<a/>").
  // indented: children on lines of their own, indented by tabs.
  VString& DumpXML(VString& out, const VString& elementName, bool indented) const;

  // JSON object: attributes as members (numbers, booleans, strings; null for a null value),
  // each element list as an array of objects. No spaces.
  VError GetJSONString(VString& out) const;
  // Replaces the contents from a JSON object: integers become VLong (VLong8 beyond 32 bits),
  // other numbers VReal, booleans VBoolean, strings VString; an object member becomes one
  // child, an array of objects a list of children; null members are left out.
  // Fails with VE_MOSA_INVALID_PARAMETER (contents unchanged) on a text that is not one.
  VError FromJSONString(const VString& json);

private:
  friend class VValueBagStreamReader;
  friend class VValueBagStreamWriter;
  void DumpXMLLevel(std::u16string& out, std::u16string_view elementName, bool indented, int32_t level) const;
  int32_t FindElements(std::string_view key) const;  // 0-based, -1 when absent

  Dictionary fAttributes;
  std::vector<std::pair<std::string, VBagArray*>> fElements;  // each list retained, never empty
};

class VBagLoader;

// Objects that save themselves into a bag and load themselves from one.
class IBaggable {
public:
  virtual ~IBaggable() = default;
  // Loading with a loader's options and a caller's context; the base ignores both.
  virtual VError LoadFromBagWithLoader(const VValueBag& bag, VBagLoader* loader, void* context = nullptr) {
    return LoadFromBag(bag);
  }
  virtual VError LoadFromBag(const VValueBag& bag) = 0;
  // Writes the object into bag and names the element kind it makes in outKind.
  virtual VError SaveToBag(VValueBag& bag, VString& outKind) const = 0;
};

// The typed value of an XML attribute text: "true"/"false" a VBoolean, integers a VLong
// (VLong8 outside -2147483647..2147483647), decimals and "INF", "-INF", "NaN" a VReal, 32 hex
// digits (plain or 8-4-4-4-12, in braces or not) a VUUID; spaces around these are ignored.
// Anything else is a VString of the whole text. The caller deletes the result.
VValueSingle* ParseXMLValue(const VString& text);

}  // namespace mosa
