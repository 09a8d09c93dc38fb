// Text between library strings or values and framework strings.
#include "core/base/strings/ClassicTextBridge.h"

#include <memory>

#include "core/base/strings/VUniString.h"

namespace oldmosa {

void VStringFromClassicText(const VString& text, mosa::VString& out) {
  std::unique_ptr<mosa::VString> units(text.CreateCFString());
  if (units != nullptr)
    out = *units;
  else
    out.Clear();
}

void SetClassicValueFromVString(VValue& value, const mosa::VString& text) {
  SetClassicValueFromUniBlock(value, text.View().data(), text.GetLength());
}

void SetClassicValueFromUniBlock(VValue& value, const mosa::UniChar* units, int32_t count) {
  if (units == nullptr || count <= 0) {
    value.Clear();
    return;
  }
  VText classic;
  classic.FromUniChars(units, 0, count, nullptr);
  classic.SetNull(false, kCurrentElement);
  value.FromString(classic, kCurrentElement);
}

}  // namespace oldmosa
