// Localisers: the texts of error codes and keyed strings, registered per component.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {

class VString;

// A reference to an item of an indexed string list: list id, item index.
struct STRSharpCodes {
  STRSharpCodes() = default;
  STRSharpCodes(int32_t id, int32_t index) : fID(id), fIndex(index) {}
  int32_t fID = 0;
  int32_t fIndex = 0;
};

// Gives texts of one component: error messages and strings by key or list item.
class ILocalizer : public IRefCountable {
public:
  // The message of a code of the component; answers whether one was found.
  virtual bool LocalizeErrorMessage(VError error, VString& out) const = 0;
  // Lookups that a localiser may serve; none by default.
  virtual bool LocalizeStringWithKey(const VString& key, VString& out) const { return false; }
  virtual bool LocalizeStringWithSTRSharpCodes(const STRSharpCodes& codes, VString& out) const { return false; }
  virtual bool LocalizeStringWithXMLKey(const VString& key, VString& out) const { return false; }
};

}  // namespace mosa
