// Value bags to and from their stream form, as the engine stores them.
#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbmg {

std::vector<uint8_t> BagToBytes(const mosa::VValueBag* bag) {
  if (!bag || bag->IsEmpty()) return {};
  mosa::VPtrStream s;
  if (s.OpenWriting() != VE_OK) return {};
  VError e = bag->WriteToStream(&s);
  s.CloseWriting();
  if (e != VE_OK) return {};
  const uint8_t* p = static_cast<const uint8_t*>(s.GetDataPtr());
  return p ? std::vector<uint8_t>(p, p + s.GetDataSize()) : std::vector<uint8_t>();
}

mosa::VValueBag* BagFromBytes(const std::vector<uint8_t>& bytes, VError* err) {
  if (err) *err = VE_OK;
  if (bytes.empty()) return nullptr;
  mosa::VConstPtrStream s(bytes.data(), int64_t(bytes.size()));
  auto* bag = new mosa::VValueBag();
  VError e = s.OpenReading();
  if (e == VE_OK) e = bag->ReadFromStream(&s);
  s.CloseReading();
  if (e != VE_OK) {
    bag->Release();
    if (err) *err = DBZkError(kErrDataDamaged);
    return nullptr;
  }
  return bag;
}

}  // namespace dbmg
