// Method execution: the entry points that run a project method or a method of a code
// descriptor in a language context, with the stack check and the errors of a missing method
// or a method without code; the sending of methods marked to run on the server.
#pragma once

#include <cstdint>

#include "language/runtime/LanguageContexts.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VString.h"

class VMethodInfo;
class VCodeDescriptor;
class VFormContext;

constexpr int16_t kErrorMethodMissing = -10508;
constexpr int16_t kErrorMethodWithoutCode = -9991;
constexpr int16_t kErrorNotEnoughStack = -9996;
constexpr int16_t kErrorNoContextForMethod = -1;
constexpr int16_t kErrorMethodAborted = -1000;
// A call needs more than this many free bytes of stack.
constexpr int64_t kMinimumFreeStack = 40959;
// Request code of a project method run on the server.
constexpr int32_t kRequestRunMethodOnServer = 66;
// Item of the error-message list raised for a failed method call.
constexpr int16_t kItemMethodCallFailed = 63;

// Installs the method runner's lookups and runs into the lower layers.
void InstallMethodRunnerServices();

// The measure of the running process's free stack (null restores the fiber layer's).
using FreeStackProbe = int64_t (*)();
void SetFreeStackProbe(FreeStackProbe probe);

int16_t ExecuteProjectMethodByName(VDBLanguageContext* context, const mosa::VString& name, int32_t parameterCount,
                                   ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                                   int16_t tableNumber, int32_t eventCode);
// The same with the name a method-call item carries (length byte first).
int16_t ExecuteProjectMethodByItemName(VDBLanguageContext* context, const uint8_t* name, int32_t parameterCount,
                                       ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable,
                                       VFormContext* form, int16_t tableNumber, int32_t eventCode);
// Parameters: cell 0 the result, cells 1..count the parameters.
int16_t ExecuteProjectMethod(VDBLanguageContext* context, VMethodInfo* method, int32_t parameterCount,
                             ValueCell* parameters, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                             int16_t tableNumber, int32_t eventCode);
int16_t ExecuteMethodInContext(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* defaultTable, VFormContext* form,
                               int16_t tableNumber, int32_t eventCode, int32_t parameterCount, ValueCell* parameters,
                               VCodeDescriptor* descriptor);
