// The framework's like-comparisons answered by the managers of this library: one comparer for
// both, installed while the international layer is up.
#include "core/text/intl/VIntlMgr.h"
#include "platform/mosa/core/VIntlMgr.h"

namespace oldmosa {

namespace {

class MosaLikeComparer : public mosa::IIntlLikeComparer {
 public:
  int32_t CompareLike(mosa::DialectCode dialect, const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB,
                      bool strict) override {
    VIntlMgr* mgr = GetIntlMgr(dialect > 0 ? dialect : 0);
    if (mgr == nullptr) {
      mgr = GetCurrentIntlMgr();
      if (mgr == nullptr) return a == b ? 0 : -1;
      mgr->Retain();
    }
    int32_t r = mgr->CompareUniStrings(a != nullptr ? a : u"", lenA, b != nullptr ? b : u"", lenB, strict);
    mgr->Release();
    return r;
  }
};

MosaLikeComparer gComparer;

}  // namespace

void InstallMosaLikeComparer(bool install) { mosa::VIntlMgr::SetLikeComparer(install ? &gComparer : nullptr); }

}  // namespace oldmosa
