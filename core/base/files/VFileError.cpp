// File error records and the mapping of system error codes onto library numbers.
#include "core/base/files/VFileError.h"

#include <string>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

VFileError::VFileError(const VFileError& other)
    : VObject(),
      fText(other.fText),
      fMessage(other.fMessage),
      fSystemError(other.fSystemError),
      fError(other.fError) {}

VFileError& VFileError::operator=(const VFileError& other) {
  fText = other.fText;
  fMessage = other.fMessage;
  fSystemError = other.fSystemError;
  fError = other.fError;
  return *this;
}

VFileErrorStack::~VFileErrorStack() = default;

VFileError* VFileErrorStack::Get(int32_t index) const {
  if (index < 1 || index > Count()) return nullptr;
  return fRecords[size_t(index - 1)].get();
}

void VFileErrorStack::Push(VFileError* record) {
  if (record != nullptr) fRecords.emplace_back(record);
}

void VFileErrorStack::PushCopy(const VFileError& record) { Push(new VFileError(record)); }

void VFileErrorStack::Clear() { fRecords.clear(); }

VError ReportSystemError(int32_t systemCode, VFileErrorStack* stack) {
  int16_t code = int16_t(systemCode);
  VError result;
  switch (code) {
    case noErr: return 0;
    case eofErr: result = kErrEndOfData; break;
    case dskFulErr: result = kErrNoRoom; break;
    case fnfErr:
    case errFSBadFSRef: result = kErrNothing; break;
    case fLckdErr:
    case vLckdErr:
    case afpAccessDenied: result = kErrLocked; break;
    case permErr: result = kErrAlreadyOpen; break;
    case memFullErr: result = kErrMemory; break;
    case userCanceledErr: result = kErrRefused; break;
    default: result = kErrSystem; break;
  }
  VFileError* record = stack != nullptr ? new VFileError : nullptr;
  if (record != nullptr) {
    record->SetSystemError(code);
    record->SetError(int32_t(result));
    std::string digits = "OSErr = " + std::to_string(code);
    VFileErrorText message;
    message.FromCString(digits.c_str(), kCharSet_Mac);
    record->SetMessage(message);
    stack->Push(record);
  }
  return result;
}

}  // namespace oldmosa
