// Shared texts filled from the localised string lists.
#include "core/base/strings/VSharedUniText.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

void VSharedUniText::FromIndexedString(int16_t listId, int16_t item) {
  if (item <= 0) return;
  mosa::VString text;
  GetLocalizedSTRString(listId, item, text);
  SetUniChars(text.GetLength(), text.View().data());
}

}  // namespace oldmosa
