// The framework's 128-bit identifier value.
#pragma once

#include <array>
#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace mosa {

// 16 bytes; all zeros is the null identifier. Text form: 32 upper-case hexadecimal digits
// in byte order (parsing also takes lower case and the 36-character form with dashes).
class VUUID : public VValueSingle {
public:
  using Bytes = std::array<uint8_t, 16>;

  // generate: a new random identifier (version 4); otherwise the null one.
  explicit VUUID(bool generate = false);
  explicit VUUID(const Bytes& bytes);
  // From the text form; an unreadable text gives the null identifier.
  explicit VUUID(const char* text);

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VUUID(*this); }
  void Clear() override;
  void SetNull(bool isNull) override;
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  int64_t GetSpace() const override { return 16; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  void GetString(VString& out) const override;
  void FromString(const VString& s) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  void Regenerate();
  const Bytes& GetBytes() const { return fBytes; }
  void FromBytes(const Bytes& bytes);
  // Parses the text form; answers false (and leaves the value) when the text is not one.
  bool FromText(const VString& s);

  bool operator==(const VUUID& o) const { return fBytes == o.fBytes; }
  bool operator!=(const VUUID& o) const { return fBytes != o.fBytes; }
  bool operator<(const VUUID& o) const { return fBytes < o.fBytes; }

private:
  Bytes fBytes{};
};

}  // namespace mosa
