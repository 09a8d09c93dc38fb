// The call block of a built-in command and the one set of operations through which every
// command reads and writes its parameters, stores its result and reports errors.
//
// A parameter cell has the layout of a value cell; byte 1 is its access mark: 0 a read-only
// value, 1 a reference (a token item copied into the cell: field, variable, method parameter or
// operator symbol), 4 a value that the command may overwrite in place (plug-in calls only).
#pragma once

#include <cstdint>
#include <vector>

#include "language/runtime/Accessors.h"
#include "language/runtime/DataSources.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
namespace oldmosa {
class VValue;
class VString;
}  // namespace oldmosa
namespace mosa {
class VPicture;
}

// The record shared by the date and time writers: year, month, day, hour, minute, second, day of the week.
struct DateTimeRecord {
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, dayOfWeek = 0;
};

// The name of command n from the language's command table; the code editor services install
// the provider. The default: the number in decimal.
using CommandNameProvider = mosa::VString (*)(int32_t number);
void SetCommandNameProvider(CommandNameProvider provider);
mosa::VString GetCommandName(int32_t number);

enum : uint8_t {
  kParameterValue = 0,
  kParameterReference = 1,
  kParameterLent = 4,
};

inline uint8_t GetAccessMark(const ValueCell& cell) { return cell.raw[1]; }
inline void SetAccessMark(ValueCell& cell, uint8_t mark) { cell.raw[1] = mark; }

// Error numbers that the parameter operations raise.
constexpr int16_t kErrCommandNotInUse = 33;
constexpr int16_t kErrParameterNotAssignable = 45;

// Turns a data-source status into one language error on the block (see the table in the .cpp);
// true for status 0. otherError 0 stands for error-list item 110.
bool RaiseDataSourceError(calcblock* block, int32_t status, uint8_t expectedKind, int16_t otherError = 0);

// What a field reference needs of the database bridge: the data source of the field designated
// by the reference item (table 0 = the block's current table, subtable levels walked); null when a
// table of the path does not resolve. Installed by the bridge; the default resolves nothing.
using CommandFieldSourceMaker = VDataSource* (*)(calcblock* block, const TokenItem& reference, uint32_t options);
void SetCommandFieldSourceMaker(CommandFieldSourceMaker maker);
CommandFieldSourceMaker GetCommandFieldSourceMaker();

struct CommandCallBlock {
  ValueCell* result = nullptr;
  calcblock* block = nullptr;
  ValueCell** parameters = nullptr;
  int32_t count = 0;
  int32_t number = 0;
  int16_t position = 0;

  // Parameter n (from 1), null when absent.
  ValueCell* Parameter(int32_t n) const {
    return (n >= 1 && n <= count && parameters != nullptr) ? parameters[n - 1] : nullptr;
  }
  VDBLanguageContext* GetLanguageContext() const { return block != nullptr ? block->GetContext() : nullptr; }

  // A new data source for parameter n (the caller releases it), or null.
  VDataSource* GetParameterDataSource(int32_t n, bool forReading) const;
  // A variable reference's source, in the given context (else over the block's).
  VDataSource* GetVariableDataSourceInContext(int32_t n, VDBLanguageContext* context) const;

  // ---- Errors and system variables
  void RaiseError(int16_t code) const;
  bool Report(int32_t status, uint8_t kind) const { return RaiseDataSourceError(block, status, kind, 0); }
  void SetOKVariable(bool ok) const;
  void SetDocumentVariable(const mosa::VString& text) const;

  // ---- Reading
  uint8_t GetParameterKind(int32_t n) const;
  int32_t GetLongParameter(int32_t n) const;
  bool TryGetLongParameter(int32_t n, int32_t& out) const;
  int16_t GetWordParameter(int32_t n) const;
  bool TryGetWordParameter(int32_t n, int16_t& out) const;
  double GetRealParameter(int32_t n) const;
  bool TryGetRealParameter(int32_t n, double& out) const;
  bool GetBooleanParameter(int32_t n) const;
  bool GetOptionalBooleanParameter(int32_t n, bool& out) const;
  bool GetTextParameter(int32_t n, mosa::VString& out) const;
  bool GetOptionalTextParameter(int32_t n, mosa::VString& out) const;
  bool GetPascalStringParameter(int32_t n, uint8_t* buffer, int32_t capacity) const;
  // The text given to an older-library value (its text setter).
  bool GetClassicTextParameter(int32_t n, oldmosa::VValue& out) const;
  // A picture cell's picture retained into out; absent: false and out cleared.
  bool GetPictureParameter(int32_t n, mosa::VPicture& out) const;
  // A native picture handle of the parameter's picture (the caller disposes it), or null.
  Handle GetPictureHandleParameter(int32_t n) const;
  Handle GetTextHandleParameter(int32_t n) const;
  void GetDateParameter(int32_t n, DateValue& out) const;
  int32_t GetTimeParameter(int32_t n) const;
  void GetPointerParameter(int32_t n, PointerRecord& out) const;
  // out is set to kind 5 first; a value cell is deep-copied. The caller owns the copy.
  void GetValueParameter(int32_t n, ValueCell& out) const;
  bool IsNumericParameter(int32_t n) const;
  bool IsTextParameter(int32_t n) const;

  // ---- Writing (no source: error 45, nothing written)
  bool SetLongParameter(int32_t n, int32_t value) const;
  bool SetRealParameter(int32_t n, double value) const;
  bool SetBooleanParameter(int32_t n, bool value) const;
  bool SetDateParameter(int32_t n, const DateValue& value) const;
  bool SetTimeParameter(int32_t n, int32_t seconds) const;
  bool SetDateParameterFromRecord(int32_t n, const DateTimeRecord& record) const;
  bool SetTimeParameterFromRecord(int32_t n, const DateTimeRecord& record) const;
  bool SetTextParameterFromText(int32_t n, const oldmosa::VString& text) const;
  // The handle's bytes (the caller keeps it); no handle or an empty one writes the empty text.
  bool SetTextParameterFromHandle(int32_t n, Handle handle) const;
  bool SetPictureParameter(int32_t n, const mosa::VPicture& picture) const;
  bool SetTextParameter(int32_t n, const mosa::VString& value) const;
  bool SetPascalStringParameter(int32_t n, const uint8_t* pstring) const;
  bool SetTextParameterFromBytes(int32_t n, const void* bytes, int32_t length) const;
  bool SetPointerParameter(int32_t n, const PointerRecord& value) const;
  // The value takes the handle over.
  bool SetBlobParameter(int32_t n, Handle handle) const;
  bool SetBlobParameterFromBytes(int32_t n, const void* bytes, int32_t length) const;
  // A copy of the BLOB of parameter n (a reference); null on failure.
  Handle CopyBlobParameter(int32_t n) const;

  // ---- The result
  void SetLongResult(int32_t value) const;
  void SetRealResult(double value) const;
  void SetBooleanResult(bool value) const;
  void SetDateResult(const DateValue& value) const;
  void SetTimeResult(int32_t seconds) const;
  void SetPointerResult(const PointerRecord& value) const;
  void SetTextResult(const mosa::VString& value) const;
  // A window reference (a 32-bit registry id) stored as a long integer.
  void SetWindowResult(int32_t window) const { SetLongResult(window); }
  void SetTextResultFromUniChars(const UniChar* chars, int32_t count) const;
  void SetTextResultFromText(const oldmosa::VString& text) const;
  void SetPascalStringResult(const uint8_t* pstring) const;
  // Without ownership the handle is duplicated first; the value then takes the handle over.
  void SetTextResultFromHandle(Handle handle, bool takeOwnership) const;

  // ---- Checks (false, with the error raised, when the command must not go on)
  // Error -10511 with the command's name, handled at once, when the block's database is a component.
  bool CheckNotInComponent() const;
  // Error 79 while the process or the context draws the records of a list form.
  bool CheckInteractionAllowed() const;

  // ---- Arrays of parameters
  bool SetTextArrayParameter(int32_t n, const std::vector<mosa::VString>& texts) const;
  bool SetLongArrayParameter(int32_t n, const std::vector<int32_t>& values) const;

 private:
  template <typename Write>
  bool WriteParameter(int32_t n, uint8_t kind, Write write) const;
  template <typename Write>
  void WriteResult(uint8_t kind, Write write) const;
};

// Resizes the array behind a source: text kinds become Unicode text arrays in a Unicode
// database and text arrays otherwise; a failure is raised on the block.
bool ResizeArrayDataSource(VDataSource_array& array, calcblock* block, int32_t count, uint8_t elementKind,
                           int32_t width, bool clear);

// An array accessor over parameter n that reports its failures on the calling block.
class VDataSource_array_link : public VDataSource_array {
 public:
  VDataSource_array_link(const CommandCallBlock& call, int32_t n);
  ~VDataSource_array_link() override = default;
  bool Resize(int32_t count, uint8_t elementKind, int32_t width, bool clear) {
    return ResizeArrayDataSource(*this, fCall.block, count, elementKind, width, clear);
  }
  // True when the array takes the kind; else error 73 (numbers), 72 (kind 20) or 52.
  bool CheckElementKind(uint8_t kind);

 private:
  CommandCallBlock fCall;
};

// A BLOB accessor over parameter n's data source (for reading or for writing).
class VDataSource_blob_link : public VDataSource_blob {
 public:
  VDataSource_blob_link(const CommandCallBlock& call, int32_t n, bool forReading);
  ~VDataSource_blob_link() override = default;
  // The linked BLOB's own handle; null with the failure raised.
  Handle GetBlobHandle();
  // True for a BLOB; else, when asked, the value becomes an empty BLOB (else -2 is raised).
  bool EnsureBlob(bool makeEmpty);
  bool SetBlobHandle(Handle handle, bool handOver);

 private:
  CommandCallBlock fCall;
};
