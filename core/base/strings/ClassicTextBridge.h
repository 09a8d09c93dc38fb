// Passing text between the library's strings and values and the framework's strings.
#pragma once

#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VString;
class VValue;

// Copies the library string into the framework string as UTF-16 (converted from its set).
void VStringFromClassicText(const VString& text, mosa::VString& out);
// Sets the value from the framework string (through its FromString); an empty string clears it.
void SetClassicValueFromVString(VValue& value, const mosa::VString& text);
// The same from count UTF-16 units; a null block (or no units) clears the value.
void SetClassicValueFromUniBlock(VValue& value, const mosa::UniChar* units, int32_t count);

}  // namespace oldmosa
