// Array and BLOB accessors: load the whole value of one data source once into a cell of their
// own, work on it in place, and write back what changed when flushed or destroyed. A loaded
// accessor is a view of the variable's storage: valid only until the process yields.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "language/runtime/DataSources.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
namespace mosa {
class VPicture;
class VValueSingle;
}  // namespace mosa

// Accessors loaded right now (non-standalone); a process must not yield while one is (the
// scheduler checks it in debug builds).
int32_t CountLoadedAccessors();

class VDataSource_proxy : public mosa::VObject {
 public:
  // Over a source (retained; null: nothing to load).
  explicit VDataSource_proxy(VDataSource* source);
  VDataSource_proxy(const VDataSource_proxy& other) : VDataSource_proxy(other.fSource) {}
  VDataSource_proxy& operator=(const VDataSource_proxy&) = delete;
  ~VDataSource_proxy() override;

  int32_t Load();
  int32_t Flush();
  // Standalone accessors only (-5 otherwise): the value moves to out.
  int32_t TakeValue(ValueCell& out);
  bool IsSourceRetypable() const { return fSource != nullptr && fSource->IsRetypable(); }
  // Flushes, then reads the source's value into out (a view; -1 without source).
  int32_t ReadSourceValue(ValueCell& out);
  bool IsLoaded() const { return fLoaded; }
  const ValueCell& Cell() const { return fCell; }

 protected:
  // A standalone accessor that owns an empty value of the kind.
  VDataSource_proxy(uint8_t kind, int32_t width);
  bool EnsureLoaded() { return fLoaded || Load() == kSourceOK; }

  ValueCell fCell;
  VDataSource* fSource = nullptr;
  bool fLoaded = false;
  bool fChanged = false;
  bool fElementsChanged = false;
  bool fStandalone = false;
};

class VDataSource_array : public VDataSource_proxy {
 public:
  explicit VDataSource_array(VDataSource* source) : VDataSource_proxy(source) {}
  VDataSource_array(uint8_t kind, int32_t width) : VDataSource_proxy(kind, width) {}

  bool HoldsArray();
  int32_t GetCount();
  bool IsValidElement(int32_t k);
  uint8_t GetArrayKind(int16_t* width);
  // Load and check element k: 0 and the array kind, -2 (nothing or not an array), -7 (outside 0..n).
  int32_t CheckElement(int32_t k, uint8_t* kind);

  int16_t GetSelectedElement();
  void SetSelectedElement(int16_t k);
  // After loading: whether the array takes values of the kind.
  bool AcceptsElementKind(uint8_t kind);

  // An empty array of the kind (0 when it already has that form); -2 when the source may not
  // change kind.
  int32_t Retype(uint8_t kind, int32_t width);
  int32_t Resize(int32_t count, uint8_t elementKind, int32_t width, bool clear);
  int32_t InsertElements(int32_t position, int32_t count);
  int32_t DeleteElements(int32_t position, int32_t count);
  // Element k emptied.
  int32_t ClearElement(int32_t k);

  // One element after element n (-2 for a kind the append does not serve, -3 for memory).
  int32_t AppendNumber(int32_t value);
  int32_t AppendReal(double value);
  int32_t AppendBoolean(uint8_t value);
  int32_t AppendDate(const DateValue& value);
  int32_t AppendText(const mosa::VString& text);
  int32_t AppendPascalString(const uint8_t* pstring);
  int32_t AppendTextHandle(Handle handle);
  int32_t AppendPicture(const mosa::VPicture& picture);
  int32_t AppendPointer(const PointerRecord& record);

  // Element k of any array kind through a value cell (built: the caller frees out).
  int32_t GetElementValue(int32_t k, ValueCell& out, bool& built);
  int32_t SetElementValue(int32_t k, ValueCell& value, int32_t mode);
  // Boolean arrays: every byte of the bits set to the byte.
  int32_t FillBooleans(uint8_t byte);
  // Calls the function over the elements' storage from element 0 (n + 1 of them); kinds 22, 14, 16.
  using ElementFunction = int16_t (*)(void* elements, int32_t count, void* user);
  int32_t ApplyToBooleans(ElementFunction function, void* user, int16_t& result);
  int32_t ApplyToReals(ElementFunction function, void* user, int16_t& result);
  int32_t ApplyToLongs(ElementFunction function, void* user, int16_t& result);

  // The element matching value from start (option 0), or the number of matches (option 1).
  int32_t FindElement(const ValueCell& value, int32_t start, int32_t& position, int32_t option);
  // Arrays that take text only (-2 and position -1 otherwise).
  int32_t FindTextElement(const mosa::VString& text, int32_t start, int32_t& position);
  // A statistic of the elements as a new framework value (the caller deletes it).
  int32_t ComputeAggregate(int32_t aggregate, int32_t option, mosa::VValueSingle** out);

  int32_t GetLongElement(int32_t k, int32_t& out);
  int32_t SetLongElement(int32_t k, int32_t value);
  int32_t GetRealElement(int32_t k, double& out);
  int32_t SetRealElement(int32_t k, double value);
  int32_t GetBooleanElement(int32_t k, bool& out);
  int32_t SetBooleanElement(int32_t k, bool value);
  int32_t GetWordElement(int32_t k, int16_t& out);
  int32_t SetWordElement(int32_t k, int16_t value);
  int32_t GetLong8Element(int32_t k, int64_t& out);
  int32_t SetLong8Element(int32_t k, int64_t value);
  int32_t GetDateElement(int32_t k, DateValue& out);
  int32_t SetDateElement(int32_t k, const DateValue& value);
  int32_t GetPointerElement(int32_t k, PointerRecord& out);
  int32_t SetPointerElement(int32_t k, const PointerRecord& value);
  // Length-prefixed, cut to capacity - 1 characters (no dangling lead byte of a double-byte character).
  int32_t GetStringElement(int32_t k, uint8_t* out, int32_t capacity);
  int32_t SetStringElement(int32_t k, const uint8_t* pstring);
  int32_t GetTextElement(int32_t k, mosa::VString& out);
  int32_t SetTextElement(int32_t k, const mosa::VString& value);
  int32_t SetUniCharsElement(int32_t k, const UniChar* chars, int32_t count);
  // The element takes the picture's data (picture arrays only, -3 otherwise).
  int32_t SetPictureElement(int32_t k, const mosa::VPicture& picture);
  // A copy of the handle's bytes, cut to 32000 (text arrays, -3 for other kinds).
  int32_t SetTextHandleElement(int32_t k, Handle handle);

 private:
  // Checks k and that the array is of one of the kinds: 0, -2, -7.
  int32_t CheckElementOf(int32_t k, std::initializer_list<uint8_t> kinds, uint8_t* kind);
  void MarkLoaded();
  int32_t Appended(int16_t status);
  int32_t Apply(uint8_t kind, ElementFunction function, void* user, int16_t& result);
};

class VDataSource_blob : public VDataSource_proxy {
 public:
  explicit VDataSource_blob(VDataSource* source) : VDataSource_proxy(source) {}

  int32_t GetSize();
  int32_t ReadBytes(int32_t offset, void* out, int32_t length);
  int32_t WriteBytes(int32_t offset, const void* bytes, int32_t length);
  int32_t FillBytes(int32_t offset, uint8_t byte, int32_t length);
  int32_t AppendBytes(const void* bytes, int32_t length);
  int32_t InsertBytes(int32_t offset, int32_t length);
  int32_t DeleteBytes(int32_t offset, int32_t length);
  // The loaded BLOB's own handle (not a copy; null when empty).
  int32_t GetBlobHandle(Handle& out);
  int32_t SetSize(int32_t length, bool fill, uint8_t byte);
  // The handle becomes the BLOB's content: handed over, or copied by the source.
  int32_t SetBlobHandle(Handle handle, bool handOver);
  int32_t ClearBlob() { return SetBlobHandle(nullptr, true); }

 private:
  // A loaded BLOB, else -2.
  int32_t Check();
  // Sets the BLOB's size (new bytes unset): 0 or -3.
  int32_t Grow(int32_t size);
};
