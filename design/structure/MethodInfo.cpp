// Method information and code descriptors.
#include "design/structure/MethodInfo.h"

VProjectMethodDesc::~VProjectMethodDesc() {
  if (fInfo != nullptr) fInfo->Release();
}

void VProjectMethodDesc::GetName(mosa::VString& out) const {
  if (fInfo != nullptr)
    fInfo->GetName(out);
  else
    out.Clear();
}
