// One side of the users and groups.
#include "design/toolbox/security/VSecurityProvider.h"

VSecurityProvider::VSecurityProvider(int32_t kind, mosa::VValueBag* bag) : fKind(kind), fBag(bag) {
  if (fBag == nullptr) fBag = new mosa::VValueBag;
  else fBag->Retain();
  const bool designer = kind == kDesignerSide;
  // A missing list is an empty one: bags hold no empty lists.
  fGroups = new VItemsIndex<VGroup>(designer ? kFirstDesignerGroupID : kFirstAdministratorGroupID, fBag, "user_group");
  fUsers = new VItemsIndex<VUser>(designer ? kDesignerID : kFirstAdministratorUserID, fBag, "user");
  fGroups->Load();
  fUsers->Load();
}

VSecurityProvider::~VSecurityProvider() {
  fUsers->Release();
  fGroups->Release();
  fBag->Release();
}

bool VSecurityProvider::IsModified() const { return fModified || fUsers->IsModified() || fGroups->IsModified(); }

void VSecurityProvider::SetModified() { fModified = true; }

void VSecurityProvider::ClearModified() {
  fModified = false;
  fUsers->SetModified(false);
  fGroups->SetModified(false);
}
