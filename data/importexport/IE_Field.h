// Columns of an import or export: a field of a table, a language variable, or a value of the
// file, each holding the values of the current block as one array (element 1 = first row).
#pragma once

#include <cstdint>
#include <memory>

#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class IE;
class VDataSource_array;
namespace oldmosa {
class VDBZkTableProxy;
}

// A field reference: table and field, or a name (variables).
class IE_Item : public mosa::VObject {
 public:
  IE_Item() = default;
  IE_Item(oldmosa::VDBZkTableProxy* table, int16_t field, const mosa::VString& name)
      : fTable(table), fField(field), fName(name) {}
  void SetReference(oldmosa::VDBZkTableProxy* table, int16_t field, const mosa::VString* name);
  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }
  int16_t GetTableNumber() const;
  int16_t GetFieldNumber() const { return fField; }
  const mosa::VString& GetName() const { return fName; }
  bool HasField() const { return fTable != nullptr && fField > 0; }
  // The field's language type, 5 without a field.
  uint8_t GetFieldType(int32_t* alphaLength = nullptr) const;
  int32_t GetAlphaLength() const;

 private:
  oldmosa::VDBZkTableProxy* fTable = nullptr;  // not owned
  int16_t fField = 0;
  mosa::VString fName;
};

class IE_Field : public mosa::VObject {
 public:
  explicit IE_Field(IE* engine);
  ~IE_Field() override;
  IE_Field(const IE_Field&) = delete;
  IE_Field& operator=(const IE_Field&) = delete;

  virtual int16_t DefaultWidth();
  virtual void SetFieldReference(const IE_Item& item, bool clear);
  virtual void DetachValues() {}
  virtual void GetValueText(mosa::VString& out, int32_t row, bool asText, bool encode);
  // Padded with the settings' padding characters, or cut, to the width.
  void GetPaddedValueText(mosa::VString& out, int32_t row, bool asText);
  virtual void CopyCurrentValue(int32_t row) {}
  virtual void SetValueFromText(const mosa::VString& text, int32_t row, bool asText);

  void FormatElement(uint8_t kind, const mosa::VString& format, int16_t formatNo, mosa::VString& out, int32_t row,
                     bool asText, bool encode);
  bool ParseBoolean(const mosa::VString& text) const;
  // Digit placeholders after the decimal separator of a real column's format.
  int16_t GetFormatDecimals() const;

  // Scalar element access (row from 0); the array is made on first use.
  bool GetElementValue(int32_t row, ValueCell& out);
  int32_t SetElementValue(ValueCell& value, int32_t row);
  double GetRealElement(int32_t row);
  int32_t GetLongElement(int32_t row);
  bool GetBooleanElement(int32_t row);
  bool GetConvertedElement(int32_t row, uint8_t kind, ValueCell& out);
  // Day, month, year of a date element (all 0 when it is not a date).
  DateValue GetDateElement(int32_t row);
  // Stored as the value, or as its text when the array refuses the kind.
  void SetDateElement(int32_t row, const DateValue& date);
  void SetBooleanElement(int32_t row, bool value);

  // The block's values; null while undefined.
  VDataSource_array* GetValues() { return fValues.get(); }
  // The array made (count elements) when the values are undefined; the array kind of the kind.
  VDataSource_array* EnsureValues(int32_t count, bool asText = false);
  void ClearValues();
  int32_t CountValues();
  void ResizeValues(int32_t count);

  IE* GetEngine() const { return fEngine; }
  IE_Item* GetFieldReference() const { return fItem.get(); }
  uint8_t GetKind() const { return fKind; }
  void SetKind(uint8_t kind) { fKind = kind; }
  int16_t GetWidth() const { return fWidth; }
  void SetWidth(int16_t width) { fWidth = width; }
  const mosa::VString& GetFormat() const { return fFormat; }
  void SetFormat(const mosa::VString& format) { fFormat = format; }
  int16_t GetFormatNumber() const { return fFormatNo; }
  void SetFormatNumber(int16_t n) { fFormatNo = n; }
  const mosa::VString& GetName() const { return fName; }
  void SetName(const mosa::VString& name) { fName = name; }
  void GetColumnName(mosa::VString& out, bool withTable, bool withLength) const;

 protected:
  IE* fEngine;
  std::unique_ptr<IE_Item> fItem;
  uint8_t fKind = kValueUndefined;
  int16_t fWidth = 0;
  mosa::VString fFormat;
  mosa::VString fName;
  int16_t fFormatNo = 0;
  std::unique_ptr<VDataSource_array> fValues;
};

// An import column: a value of the file.
class IE_StreamField : public IE_Field {
 public:
  IE_StreamField(uint8_t kind, const mosa::VString& name, IE* engine);
  void SetFieldReference(const IE_Item& item, bool clear) override;
  void DetachValues() override;
  void GetValueText(mosa::VString& out, int32_t row, bool asText, bool encode) override;
};

// Base of export columns.
class IE_BaseField : public IE_Field {
 public:
  IE_BaseField(const IE_Item& item, IE* engine);
};

// An export column bound to a field of a table.
class IE_CritField : public IE_BaseField {
 public:
  using IE_BaseField::IE_BaseField;
  void CopyCurrentValue(int32_t row) override;
};

// An export column bound to a language variable by name.
class IE_VarField : public IE_BaseField {
 public:
  using IE_BaseField::IE_BaseField;
  void CopyCurrentValue(int32_t row) override;
};

// A placeholder column that never loads a value.
class IE_DummyField : public IE_BaseField {
 public:
  using IE_BaseField::IE_BaseField;
};

// The true and false words of boolean columns without a format.
mosa::VString BooleanWord(bool value);
