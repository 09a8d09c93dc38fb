// Arrays of owned objects: strings and pictures.
#pragma once

#include <cstdint>

#include "core/base/values/VArrayValue.h"

namespace oldmosa {

// Elements are addresses of objects the array owns; a null address is an empty element.
class VArrayOwnedObjects : public VArrayValue {
 public:
  // Deletes the objects of the elements after the new count first.
  void SetCount(int32_t count, bool shrink) override;
  // Deletes the objects of at most `count` elements from `position`, none past the count.
  void DisposeElements(int32_t position, int32_t count) override;
  // Every non-empty element receives a clone of its object.
  void CloneElements() override;

 protected:
  VArrayOwnedObjects();
  VArrayOwnedObjects(const VArrayOwnedObjects& source) : VArrayValue(source, 0) {}

  VValue* ObjectAt(int32_t index) const;  // null when empty or out of range
  // Puts the object at a resolved index (1..count), deleting the previous one.
  void PutObject(int32_t at, VValue* object);
};

class VResourceFile;

class VArrayString : public VArrayOwnedObjects {
 public:
  explicit VArrayString(int32_t count = 0);
  // The copy owns clones of the source's strings.
  VArrayString(const VArrayString& source);
  ~VArrayString() override;

  // Per element: its string kind and its own stream form, or 'NULL' when empty.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VValue* Clone() const override;
  bool IsConvertible() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_ArrayString; }
  int16_t GetElementKind() const override { return kValueKind_String; }

  // Appends one string per item of the file's 'STR#' list, in list order.
  void AppendStringList(VResourceFile& file, int16_t listId);
  // Empties the array, then AppendStringList.
  void LoadStringList(VResourceFile& file, int16_t listId);

  bool GetBoolean(int32_t index) const override;
  int16_t GetWord(int32_t index) const override;
  int32_t GetLong(int32_t index) const override;
  int32_t GetHour(int32_t index) const override;
  double GetReal(int32_t index) const override;
  void GetDate(VDayMonthYear& date, int32_t index) const override;
  void GetValue(VValue& destination, int32_t index) const override;
  void GetString(VString& destination, const VValue* format, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  void FromBoolean(uint8_t value, int32_t index) override;
  void FromWord(int16_t value, int32_t index) override;
  void FromLong(int32_t value, int32_t index) override;
  void FromHour(int32_t seconds, int32_t index) override;
  void FromReal(double value, int32_t index) override;
  void FromValue(const VValue& source, int32_t index) override;
  void FromDate(const VDayMonthYear& date, int32_t index) override;
  void FromString(const VString& source, int32_t index) override;
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t CompareTo(const VValue& other, int32_t options, int32_t index) const;

  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  // Modes: 0 equal, 1 greater, 2 greater or equal (never an empty element), -1 empty or
  // smaller, -2 empty or smaller or equal; others: the start element.
  int32_t Find(const VString& text, int32_t start, bool forward, int32_t mode) const;
  // Binary search; an empty element counts as smaller than the text.
  int32_t FindSorted(const VString& text) const;
  // Empty elements are equal and smaller than any string.
  int32_t CompareElements(const void* a, const void* b) const override;
  // Only string objects are stored; anything else is deleted.
  void SetObjectElement(VValue* object, int32_t index) override;

  // The element's string, still owned by the array; null when empty or out of range.
  VString* GetStringPtr(int32_t index) const;
  // Takes the string out (the element becomes empty); owned by the caller.
  VString* DetachString(int32_t index);

 private:
  VString* StringAt(int32_t index) const;
  // The element's string, made with `make` and stored when empty; null when out of range.
  template <class F>
  VString* Ensure(int32_t index, F make);
  void Resort();
};

// Elements are picture-data values (kind 10); pictures have no order and no stream form.
class VArrayImage : public VArrayOwnedObjects {
 public:
  explicit VArrayImage(int32_t count = 0);
  VArrayImage(const VArrayImage& source);
  ~VArrayImage() override;

  VValue* Clone() const override;
  bool IsConvertible() const override { return false; }
  int32_t GetValueKind() const override { return kValueKind_ArrayImage; }
  int16_t GetElementKind() const override { return kValueKind_ImageData; }

  // destination.AssignValue(this array), which reads its current element.
  void GetValue(VValue& destination, int32_t index) const override;
  void CopyTo(VValue& destination, int32_t index) const override;
  // A clone of a kind-10 value is stored; any other value empties the element.
  void AssignValue(const VValue& source, int32_t index) override;
  int32_t CompareTo(const VValue& other) const override;
  int32_t FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const override;
  int32_t CompareElements(const void* a, const void* b) const override;
  // Only kind-10 values are stored; anything else is deleted.
  void SetObjectElement(VValue* object, int32_t index) override;

  void SetImage(VValue* picture, int32_t index) { SetObjectElement(picture, index); }
  VValue* GetImage(int32_t index) const { return ObjectAt(index); }
};

}  // namespace oldmosa
