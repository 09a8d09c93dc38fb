// Records of failing file-system calls, their stack, and the mapping of system codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

// Texts of the records.
using VFileErrorText = VText;

class VFileError : public VObject {
 public:
  VFileError() = default;
  VFileError(const VFileError& other);
  VFileError& operator=(const VFileError& other);

  void GetText(VFileErrorText& out) const { out = fText; }
  void GetMessage(VFileErrorText& out) const { out = fMessage; }
  void SetMessage(const VFileErrorText& text) { fMessage = text; }
  void SetSystemError(int32_t code) { fSystemError = code; }
  void SetError(int32_t number) { fError = number; }
  int32_t GetSystemError() const { return fSystemError; }
  int32_t GetError() const { return fError; }

 private:
  VFileErrorText fText;     // empty unless a caller sets it
  VFileErrorText fMessage;  // "OSErr = " and the system code
  int32_t fSystemError = 0;
  int32_t fError = 0;
};

// Owned records, oldest first; access is 1-based.
class VFileErrorStack : public VObject {
 public:
  VFileErrorStack() = default;
  VFileErrorStack(const VFileErrorStack&) = delete;
  VFileErrorStack& operator=(const VFileErrorStack&) = delete;
  ~VFileErrorStack() override;

  int32_t Count() const { return int32_t(fRecords.size()); }
  // Record number `index` (1 to Count()); null outside that range.
  VFileError* Get(int32_t index) const;
  // Takes ownership of the record (null is ignored).
  void Push(VFileError* record);
  void PushCopy(const VFileError& record);
  void Clear();

 private:
  std::vector<std::unique_ptr<VFileError>> fRecords;
};

// Maps a system error code (taken as signed 16-bit) to a library error value and, when the
// code is not 0 and `stack` is not null, pushes a record of it.
VError ReportSystemError(int32_t systemCode, VFileErrorStack* stack);

}  // namespace oldmosa
