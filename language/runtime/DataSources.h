// Data sources: reference-counted accessors of one language value (a value cell, a constant,
// a variable or array element, a parameter of the running call, the result of an expression)
// with typed reads and writes built on two primitives, GetValue and SetValue.
//
// Options (and write-mode bits): 1 every write counts as a change, 2 the written cell hands
// its storage over, 4 a value of another kind is converted into the target's kind, 8 booleans
// count as numbers. Statuses: 0, -1 no value, -2 wrong kind, -3 memory, -4 no value object,
// -5 not applicable, -6 not assignable, -7 index out of range.
#pragma once

#include <cstdint>

#include "language/values/ExecutionBlock.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VValueSingle;
class VPicture;
}  // namespace mosa
class VDBLanguageContext;
class VFormContext;

enum : int32_t {
  kSourceCountChange = 1,
  kSourceHandOver = 2,
  kSourceConvert = 4,
  kSourceBooleansAsNumbers = 8,
};

enum : int32_t {
  kSourceOK = 0,
  kSourceNoValue = -1,
  kSourceWrongKind = -2,
  kSourceMemory = -3,
  kSourceNoValueObject = -4,
  kSourceNotApplicable = -5,
  kSourceNotAssignable = -6,
  kSourceOutOfRange = -7,
};

class VDataSource : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VDataSource(uint32_t options);
  ~VDataSource() override = default;
  VDataSource(const VDataSource&) = delete;
  VDataSource& operator=(const VDataSource&) = delete;

  uint32_t GetOptions() const { return fOptions; }

  virtual int32_t GetLong(int32_t& out);
  virtual int32_t SetLong(int32_t value);
  virtual int32_t GetLong8(int64_t& out);
  virtual int32_t SetLong8(int64_t value);
  // The low 16 bits of the GetLong reading (0 on failure).
  virtual int32_t GetWord(int16_t& out);
  virtual int32_t SetWord(int16_t value);
  virtual int32_t GetReal(double& out);
  virtual int32_t SetReal(double value);
  virtual int32_t GetBoolean(bool& out);
  virtual int32_t SetBoolean(bool value);
  // Text kinds only; another kind clears the string (-2). A failed read leaves it untouched.
  virtual int32_t GetString(mosa::VString& out);
  virtual int32_t SetString(const mosa::VString& value);
  virtual int32_t GetDate(DateValue& out);
  virtual int32_t SetDate(const DateValue& value);
  virtual int32_t GetTime(int32_t& out);
  virtual int32_t SetTime(int32_t value);
  // Empties the out record on every failure.
  virtual int32_t GetPointer(PointerRecord& out);
  virtual int32_t SetPointer(const PointerRecord& value);
  // The out picture takes the stored one's data; an empty value leaves it unchanged.
  virtual int32_t GetPicture(mosa::VPicture& out);
  virtual int32_t SetPicture(const mosa::VPicture& value);
  virtual int32_t ClearPicture();
  // A copy of the BLOB's bytes (null for an empty BLOB).
  virtual int32_t CopyBlobHandle(Handle& out);
  // Takes the handle over.
  virtual int32_t SetBlobHandle(Handle handle);
  // Length 0: an empty BLOB without handle; a negative length: -3.
  virtual int32_t SetBlobBytes(const void* bytes, int32_t length);
  virtual int32_t GetBlobSize(int32_t& out);
  virtual int32_t SetBlobSize(int32_t length, bool fill, uint8_t fillByte);
  // A framework value that the caller owns.
  virtual int32_t CopyVValue(mosa::VValueSingle*& out);
  // owned tells whether the caller owns the value or the source lent its own.
  virtual int32_t GetVValue(mosa::VValueSingle*& out, bool& owned);
  // A null value writes nothing (0); with mode bit 2 the value object is deleted.
  virtual int32_t SetVValue(mosa::VValueSingle* value, int32_t mode);
  virtual int32_t GetTextLength(int32_t& out);
  virtual VDataSource* Clone() const = 0;
  // A view of the value: the caller never frees what it gets.
  virtual int32_t GetValue(ValueCell& out);
  virtual int32_t SetValue(ValueCell& cell, int32_t mode);
  virtual bool IsDisabled() { return false; }
  virtual void SetDisabled(bool) {}
  virtual uint8_t GetKind(int16_t* width);
  virtual bool IsRetypable() { return false; }
  virtual bool MakePointer(PointerRecord& out);
  virtual VDBLanguageContext* GetLanguageContext() const { return nullptr; }
  virtual int32_t GetChangeStamp() { return 0; }
  virtual void Touch() {}
  // Writes the empty value of the source's own kind.
  virtual int32_t Clear();

  // ---- Non-virtual helpers
  int32_t GetTextHandle(Handle& out);
  // A text (kind 2) taking the handle over, cut to 32000 bytes.
  int32_t SetTextFromHandle(Handle handle);
  // Up to 255 bytes: a fixed string of width 255; more: a text.
  int32_t SetTextFromBytes(const void* bytes, int32_t length);
  int32_t SetPascalString(const uint8_t* pstring);
  int32_t GetPascalString(uint8_t* buffer, int32_t capacity);

 protected:
  // Writes a freshly built cell with the hand-over bit; frees it when refused with -6.
  int32_t WriteTemporary(ValueCell& cell);

  uint32_t fOptions;
};

// Data sources made on the calling thread so far (on the stack or allocated).
int64_t CountDataSourcesMade();

// No target: every read gives -1 or -2, every write -6.
class VDataSource_null : public VDataSource {
 public:
  explicit VDataSource_null(uint32_t options = kSourceConvert) : VDataSource(options) {}
  VDataSource* Clone() const override { return new VDataSource_null(fOptions); }
};

// A constant cell that the source does not own: reads are views, writes -6.
class VDataSource_const_value : public VDataSource {
 public:
  VDataSource_const_value(const ValueCell* cell, uint32_t options) : VDataSource(options), fCell(cell) {}
  VDataSource* Clone() const override { return new VDataSource_const_value(fCell, fOptions); }
  int32_t GetValue(ValueCell& out) override;

 private:
  const ValueCell* fCell;
};

// A cell that the source does not own (a command's result, an accessor's own cell). Writes
// retype it when it is undefined, of kind 12 or marked retypable; else convert with option 4.
class VDataSource_value : public VDataSource {
 public:
  VDataSource_value(ValueCell* cell, uint32_t options, bool retype = false)
      : VDataSource(options), fCell(cell), fRetype(retype) {}
  VDataSource* Clone() const override { return new VDataSource_value(fCell, fOptions, fRetype); }
  int32_t GetValue(ValueCell& out) override;
  int32_t SetValue(ValueCell& cell, int32_t mode) override;

 private:
  ValueCell* fCell;
  bool fRetype;
};

// The record compiled code uses to name a variable.
struct VariableDesignation {
  uint8_t name[32];
  int32_t element;
  int32_t secondElement;
  uint8_t scope;
};

// A variable or one element of an array variable, looked up afresh at every access.
class VDataSource_variable : public VDataSource {
 public:
  // Element -2 follows the array's selected element.
  VDataSource_variable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t element,
                       int32_t secondElement, uint32_t options);
  VDataSource_variable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, uint32_t options)
      : VDataSource_variable(context, scope, name, -1, -1, options) {}
  VDataSource_variable(VDBLanguageContext* context, uint8_t scope, const mosa::VString& name, uint32_t options);
  VDataSource_variable(VDBLanguageContext* context, const VariableDesignation& designation, uint32_t options);
  VDataSource_variable(VDBLanguageContext* context, const PointerRecord& record, uint32_t options);
  VDataSource_variable(VDBLanguageContext* context, const TokenItem& item, uint32_t options);
  VDataSource_variable(const VDataSource_variable& other);
  ~VDataSource_variable() override;

  VDataSource* Clone() const override { return new VDataSource_variable(*this); }
  int32_t GetValue(ValueCell& out) override;
  int32_t SetValue(ValueCell& cell, int32_t mode) override;
  bool IsDisabled() override;
  void SetDisabled(bool disabled) override;
  uint8_t GetKind(int16_t* width) override;
  bool IsRetypable() override;
  bool MakePointer(PointerRecord& out) override;
  VDBLanguageContext* GetLanguageContext() const override { return fContext; }
  int32_t GetChangeStamp() override;
  void Touch() override;

  int32_t GetOwnerId() const { return fOwner; }

 private:
  bool IsWhole() const { return fElement == -1 && !fFollowsSelected; }
  int32_t ElementIndexOf(const ValueCell& array) const;

  VDBLanguageContext* fContext;
  uint8_t fName[32] = {};
  int32_t fElement = -1;
  int32_t fSecondElement = -1;
  uint8_t fScope = 0;
  int32_t fOwner = 0;
  ValueCell* fCache = nullptr;
  bool fFollowsSelected = false;
  bool fReferenceMade = false;
};

// The kind of element (index, second) of an array cell, and the width of string elements.
uint8_t ElementKindOfArrayCell(const ValueCell& array, int32_t index, int32_t second, int16_t* width);

// Parameter n of the running call: cell n of the block's parameter cells.
class VDataSource_parameter : public VDataSource {
 public:
  VDataSource_parameter(calcblock* block, int32_t n, uint32_t options) : VDataSource(options), fBlock(block), fN(n) {}
  VDataSource* Clone() const override { return new VDataSource_parameter(fBlock, fN, fOptions); }
  int32_t GetValue(ValueCell& out) override;
  int32_t SetValue(ValueCell& cell, int32_t mode) override;
  bool IsRetypable() override;
  VDBLanguageContext* GetLanguageContext() const override;
  // Gives the parameter a kind (-5 for an array kind, -1 without the parameter).
  int32_t DeclareKind(uint8_t kind, int16_t width);

 private:
  ValueCell* Cell() const;
  calcblock* fBlock;
  int32_t fN;
};

// The result of code evaluated on demand (quietly), once until touched. With error as text, a
// failed evaluation reads as the error text.
class VDataSource_expression : public VDataSource {
 public:
  VDataSource_expression(VDBLanguageContext* context, VFormContext* form, TokenizedCode code, bool errorAsText,
                         uint32_t options);
  ~VDataSource_expression() override;
  VDataSource* Clone() const override;
  int32_t GetValue(ValueCell& out) override;
  int32_t SetValue(ValueCell&, int32_t) override { return kSourceNotAssignable; }
  int32_t GetChangeStamp() override { return fEvaluations; }
  void Touch() override { Evaluate(); }
  void Evaluate();
  // The error code of the last evaluation; with a string, its text (empty for 0).
  int16_t GetErrorText(mosa::VString* text) const;

 private:
  VDBLanguageContext* fContext;
  VFormContext* fForm;
  TokenizedCode fCode;
  bool fEvaluated = false;
  bool fErrorAsText;
  ValueCell fResult;
  int16_t fError = 0;
  int32_t fEvaluations = 0;
};

// What a field source asks of the current record of a table context; the database bridge's
// table context answers it.
class IFieldSourceRecord {
 public:
  virtual ~IFieldSourceRecord() = default;
  // The field of the current record as a new cell that the caller owns: a data-source status.
  virtual int32_t ReadField(int16_t field, ValueCell& out) = 0;
  // Writes the cell with the mode (bit 2: the record takes the storage over whatever happens).
  virtual int32_t WriteField(int16_t field, ValueCell& cell, int32_t mode) = 0;
  // The language type of the field (5 when none) and the length of an alpha field.
  virtual uint8_t GetFieldType(int16_t field, int16_t* alphaLength) = 0;
  virtual int32_t GetFieldStamp(int16_t field) = 0;
  virtual int16_t GetTableNumber() = 0;
};

// A field of the current record of a table context; the last value read is kept by the source.
class VDataSource_field : public VDataSource {
 public:
  VDataSource_field(IFieldSourceRecord* record, int16_t field, uint32_t options)
      : VDataSource(options), fRecord(record), fField(field) {}
  ~VDataSource_field() override { ClearValueCell(fCache); }
  VDataSource* Clone() const override { return new VDataSource_field(fRecord, fField, fOptions); }
  int32_t GetValue(ValueCell& out) override;
  int32_t SetValue(ValueCell& cell, int32_t mode) override;
  uint8_t GetKind(int16_t* width) override;
  bool MakePointer(PointerRecord& out) override;
  int32_t GetChangeStamp() override { return fRecord != nullptr ? fRecord->GetFieldStamp(fField) : 0; }

 private:
  IFieldSourceRecord* fRecord;
  int16_t fField;
  ValueCell fCache;
};

// Installs the runtime's makers of data sources into the lower layers.
void InstallDataSourceServices();
