// The framework's empty value: always null, no data.
#pragma once

#include "platform/mosa/core/VString.h"

namespace mosa {

// Always null (SetNull does nothing); compares with nothing; its stream form is empty.
class VEmpty : public VValueSingle {
public:
  VEmpty() : VValueSingle(true) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VEmpty(); }
  void Clear() override {}
  void SetNull(bool) override {}
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: no bytes.
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool = false) override {
    return data != nullptr && data <= dataEnd ? data : nullptr;
  }
  void FromString(const VString&) override {}
  void FromValue(const VValueSingle&) override {}
  CompareResult CompareToSameKind(const VValue*, bool = false) const override { return CR_UNRELEVANT; }
};

}  // namespace mosa
