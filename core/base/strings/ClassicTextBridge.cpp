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
  if (text.IsEmpty()) {
    value.Clear();
    return;
  }
  VText classic;
  classic.FromUniChars(text.View().data(), 0, text.GetLength(), nullptr);
  classic.SetNull(false, kCurrentElement);
  value.FromString(classic, kCurrentElement);
}

}  // namespace oldmosa
