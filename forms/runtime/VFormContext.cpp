// Form contexts: construction, loading, the object factory, pages, coordinates and the shared
// graphic context and painter.
#include "forms/runtime/VFormContext.h"

#include <algorithm>
#include <cstring>

#include "core/graphics/VPainter.h"
#include "database/VCurrentForm.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "forms/runtime/VFormObject.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/values/ExecutionBlock.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"

namespace {

uint32_t gFormContextCounter = 0;

int16_t ClampCoordinate(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// What blocks run by a form ask of it.
class FormContextServices : public ICalcblockFormServices {
 public:
  oldmosa::VDBZkTableProxy* GetTableProxy(VFormContext* form) override {
    return form != nullptr ? form->GetTableProxy() : nullptr;
  }
  int16_t GetTableNumber(VFormContext* form) override { return form != nullptr ? form->GetTableNumber() : 0; }
  VDBLanguageContext* GetLanguageContext(VFormContext* form) override {
    return form != nullptr ? form->GetLanguageContext() : nullptr;
  }
  saisierec* GetSaisierec(VFormContext* form) override { return form != nullptr ? form->GetSaisierec() : nullptr; }
};

FormContextServices gFormServices;

struct FormServicesInstaller {
  FormServicesInstaller() { SetCalcblockFormServices(&gFormServices); }
} gFormServicesInstaller;

}  // namespace

// ---- Construction

VFormContext::VFormContext(oldmosa::VZkDatabase* database, VDBLanguageContext* language,
                           oldmosa::VDBZkTableProxy* table, bool isList)
    : fTableProxy(table), fDatabase(database), fLanguageContext(language), fIsList(isList) {
  Init();
}

VFormContext::VFormContext(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, VFormObject* subform,
                           bool isList)
    : fSubformObject(subform), fTableProxy(table), fDatabase(database), fIsList(isList) {
  VFormContext* owner = GetOwnerContext();
  VDBLanguageContext* ownerLanguage = owner != nullptr ? owner->GetLanguageContext() : nullptr;
  if (ownerLanguage != nullptr && ownerLanguage->GetRoot() != nullptr &&
      ownerLanguage->GetRoot()->GetDatabase() == database) {
    fLanguageContext = ownerLanguage;
  }
  // Components' databases: the process's language context of that database (not built yet).
  Init();
}

VFormContext::VFormContext(oldmosa::VZkDatabase* database, VDBLanguageContext* language)
    : fDatabase(database), fLanguageContext(language) {
  Init();
}

void VFormContext::Init() {
  fProcess = GetCurrentProcessRecord();
  fSerial = ++gFormContextCounter;
  VDBBaseContext* base = fLanguageContext != nullptr ? fLanguageContext->GetBaseContext() : nullptr;
  if (base != nullptr && fTableProxy != nullptr) {
    fTableContext = base->GetTableContext(fTableProxy, true);
    if (fTableContext != nullptr) fTableContext->Retain();
  }
}

VFormContext::~VFormContext() {
  delete fFormMethod;
  fFormMethod = nullptr;
  DisposeDefinition();
  if (VDBTableContext* tc = fTableContext) {
    fTableContext = nullptr;
    tc->Release();
  }
  if (VFormInfo* info = fFormInfo) {
    fFormInfo = nullptr;
    info->Release();
  }
  delete fPainter;
  if (fGraphicContext != nullptr) fGraphicContext->Release();
  if (fObjectRgn != nullptr) DisposeRgn(fObjectRgn);
}

void VFormContext::DisposeDefinition() {
  FormObjectDefinition* definition = fDefinition;
  fDefinition = nullptr;
  fPageObjects = nullptr;
  DisposeFormDefinition(definition);
}

// ---- Overridable operations

saisierec* VFormContext::GetSaisierec() {
  VFormContext* owner = GetOwnerContext();
  return owner != nullptr ? owner->GetSaisierec() : nullptr;
}

void VFormContext::InvalidateAll() { InvalidateRect(GetClippedContentRect(false)); }

void VFormContext::InvalidateRect(const Rect& r) {
  if (VFormContext* owner = GetOwnerContext()) owner->InvalidateRect(r);
}

void VFormContext::InvalidateRects(const std::vector<Rect>& rects) {
  if (VFormContext* owner = GetOwnerContext()) owner->InvalidateRects(rects);
}

bool VFormContext::UpdateNow() {
  VFormContext* owner = GetOwnerContext();
  return owner != nullptr && owner->UpdateNow();
}

bool VFormContext::IsBusy() {
  VFormContext* owner = GetOwnerContext();
  return owner != nullptr && owner->IsBusy();
}

Rect VFormContext::GetContentRect(bool, bool) { return GetClippedContentRect(false); }

int32_t VFormContext::GetContentWidth() {
  Rect r = GetContentRect(true, false);
  return r.right - r.left;
}

int32_t VFormContext::GetContentHeight() {
  Rect r = GetContentRect(false, true);
  return r.bottom - r.top;
}

Rect VFormContext::FormToWindowRect(const Rect& r, int32_t) {
  Rect content = GetClippedContentRect(false);
  int32_t x = int32_t(content.left) - fScrollH;
  int32_t y = int32_t(content.top) - fScrollV;
  return Rect{ClampCoordinate(y + r.top), ClampCoordinate(x + r.left), ClampCoordinate(y + r.bottom),
              ClampCoordinate(x + r.right)};
}

void VFormContext::AdjustMarkers(int16_t* m) {
  // footer, header, detail, break
  if (m[1] < 0) m[1] = 0;
  if (m[2] < m[1]) m[2] = int16_t(m[1] + 1);
  if (m[3] < m[2]) m[3] = m[2];
  if (m[0] < m[3]) m[0] = m[3];
}

bool VFormContext::RefreshLayout(int32_t dh, int32_t dv, bool updateNow) {
  for (FormObjectDefinition* d = fPageObjects; d != nullptr; d = d->next) {
    if (d->object != nullptr) d->object->CheckWindowRect();
  }
  InvalidateRect(GetContentRect(dh != 0, dv != 0));
  return updateNow && UpdateNow();
}

oldmosa::VPainter* VFormContext::NewPainter() {
  CGrafPtr port = nullptr;
  GetPort(&port);
  return new oldmosa::VPainter(port);
}

void VFormContext::GetWatchInfo(int32_t index, mosa::VString& out) const {
  static const char16_t* const kLabels[] = {u"VFormContext", u"nb page", u"Current Page", u"Is DialZk", u"Is List"};
  if (index >= 0 && index < 5) out = mosa::VString(kLabels[index]);
}

mosa::VValueSingle* VFormContext::GetWatchValue(int32_t index) {
  switch (index) {
    case 1: return new mosa::VLong(GetPageCount());
    case 2: return new mosa::VLong(fCurrentPage);
    case 3: return new mosa::VBoolean(GetDialogContext() != nullptr);
    case 4: return new mosa::VBoolean(fIsList);
    default: return nullptr;
  }
}

// ---- Loading

void VFormContext::CreateObject(FormObjectDefinition* definition, int32_t page, VDataSource*, bool) {
  if (definition == nullptr) return;
  // The classes of controls, shapes, texts, pictures, subforms, list boxes, plug-in and
  // component areas are not built yet: every kind gets a plain object.
  definition->object = new VFormObject(this, definition, page);
}

void VFormContext::CreateAllObjects(FormObjectDefinition* definition, bool objectsFlag) {
  auto* form = static_cast<FormDefinition*>(definition);
  for (size_t p = 0; p < form->pages.size(); ++p) {
    const FormPage& page = form->pages[p];
    FormObjectDefinition* end = page.last != nullptr ? page.last->next : nullptr;
    for (FormObjectDefinition* d = page.first; d != nullptr && d != end; d = d->next) {
      CreateObject(d, int32_t(p), nullptr, objectsFlag);
    }
  }
}

bool VFormContext::LoadForm(VFormInfo* info, const mosa::VString* userFormName, bool withInherited,
                            bool withFormMethod, bool objectsFlag) {
  if (fDefinition == nullptr && info != nullptr) {
    // Only users of the form's access group may use it.
    if (!info->IsAccessible()) return false;
    info->Retain();
    if (fFormInfo != nullptr) fFormInfo->Release();
    fFormInfo = info;
    fFormID = int16_t(info->GetFormID());
    fUserFormID = 0;
    if (GetDialogContext() == nullptr) {
      if (userFormName != nullptr) {
        fFormName = *userFormName;
      } else {
        fFormName.Clear();
      }
      // User-form variants are found in the user-form lists (not built yet): the form itself.
    }
    auto* definition = static_cast<FormObjectDefinition*>(info->LoadDefinition(fUserFormID, withInherited));
    if (definition != nullptr && definition->kind == kFormKindPaged) {
      CreateAllObjects(definition, objectsFlag);
      fDefinition = definition;
    } else {
      DisposeFormDefinition(definition);
    }
    if (withFormMethod && fDefinition != nullptr && info->GetMethodID() != 0) {
      auto* form = static_cast<FormDefinition*>(fDefinition);
      mosa::VString name;
      info->GetName(name);
      fFormMethod = new VScriptRef(fDatabase, name, info->GetMethodID(), form->eventMask[0], form->eventMask[1]);
    }
    if (fIsList) {
      const uint8_t* e = info->GetEntry();
      int32_t w1, w2;
      std::memcpy(&w1, e + kFormEntryListWords, 4);
      std::memcpy(&w2, e + kFormEntryListWords + 4, 4);
      fListWord1 = int16_t(w1);
      fListWord2 = int16_t(w2);
      std::memcpy(fListLayout, e + kFormEntryListLayout, sizeof fListLayout);
    }
  }
  if (fDefinition != nullptr) {
    if (fCurrentPage == 0) fCurrentPage = 1;
    fPageObjects = LinkPageObjects(fDefinition, fCurrentPage);
    AdjustMarkers(fListLayout);
  }
  return fPageObjects != nullptr;
}

bool VFormContext::LoadCurrentForm(const VCurrentForm& current, bool withInherited, bool withFormMethod,
                                   bool objectsFlag) {
  VFormInfo* info = current.RetainFormInfo();
  if (info == nullptr) return false;
  bool loaded = LoadForm(info, &current.GetSecondName(), withInherited, withFormMethod, objectsFlag);
  info->Release();
  return loaded;
}

bool VFormContext::ReloadDefinition() {
  if (fDefinition == nullptr) return fPageObjects != nullptr;
  DisposeDefinition();
  auto* definition =
      fFormInfo != nullptr ? static_cast<FormObjectDefinition*>(fFormInfo->LoadDefinition(fUserFormID, true)) : nullptr;
  if (definition == nullptr || definition->kind != kFormKindPaged) {
    DisposeFormDefinition(definition);
    return false;
  }
  CreateAllObjects(definition, false);
  fDefinition = definition;
  fPageObjects = LinkPageObjects(fDefinition, fCurrentPage);
  AdjustMarkers(fListLayout);
  return fPageObjects != nullptr;
}

bool VFormContext::LoadDefinition(FormObjectDefinition* definition) {
  if (fDefinition == nullptr && definition != nullptr) {
    if (definition->kind != kFormKindPaged) {
      DisposeFormDefinition(definition);
      return false;
    }
    fFormID = 0;
    CreateAllObjects(definition, false);
    fDefinition = definition;
  }
  if (fDefinition != nullptr) {
    if (fCurrentPage == 0) fCurrentPage = 1;
    fPageObjects = LinkPageObjects(fDefinition, fCurrentPage);
    AdjustMarkers(fListLayout);
  }
  return fDefinition != nullptr;
}

void VFormContext::SetCurrentPage(int32_t page) {
  if (page == fCurrentPage) return;
  fCurrentPage = page;
  if (fDefinition != nullptr) fPageObjects = LinkPageObjects(fDefinition, page);
}

int32_t VFormContext::GetPageCount() const {
  if (fDefinition == nullptr || fDefinition->kind != kFormKindPaged) return 0;
  return static_cast<const FormDefinition*>(fDefinition)->pageCount;
}

bool VFormContext::HasScrollOption() const {
  return fDefinition != nullptr && fDefinition->kind == kFormKindPaged &&
         static_cast<const FormDefinition*>(fDefinition)->scrollOption != 0;
}

// ---- Geometry

void VFormContext::SetContentOrigin(int16_t left, int16_t top) {
  fContentLeft = left;
  fContentTop = top;
}

Rect VFormContext::GetClippedContentRect(bool clipByOwner) {
  VFormContext* owner = GetOwnerContext();
  if (owner == nullptr) {
    return Rect{fContentTop, fContentLeft, ClampCoordinate(int32_t(fContentTop) + fContentHeight),
                ClampCoordinate(int32_t(fContentLeft) + fContentWidth)};
  }
  Rect r = fSubformObject->GetDefinedRect();
  r.right = ClampCoordinate(int32_t(r.left) + fContentWidth);
  r.bottom = ClampCoordinate(int32_t(r.top) + fContentHeight);
  r = owner->FormToWindowRect(r, -1);
  if (clipByOwner) {
    Rect o = owner->GetClippedContentRect(false);
    r = Rect{std::max(r.top, o.top), std::max(r.left, o.left), std::min(r.bottom, o.bottom),
             std::min(r.right, o.right)};
  }
  return r;
}

// ---- Shared drawing resources

VFormContext* VFormContext::GetRootContext() {
  VFormContext* c = this;
  for (int guard = 0; guard < 64; ++guard) {
    VFormContext* owner = c->GetOwnerContext();
    if (owner == nullptr) break;
    c = owner;
  }
  return c;
}

mosa::VGraphicContext* VFormContext::RetainGraphicContext(GrafPort* port) {
  VFormContext* root = GetRootContext();
  if (root->fPainter != nullptr) {
    if (root->fPainterUses != 1) return nullptr;
    root->ReleasePainter();
    if (root->fPainter != nullptr) return nullptr;
  }
  if (root->fGraphicContext == nullptr) {
    // The record-entry window's port comes with the record-entry context (not built yet).
    if (port == nullptr) GetPort(&port);
    root->fGraphicContext = mosa::VMacQuartzGraphicContext::Create(port, IsPrinting());
    if (root->fGraphicContext == nullptr) return nullptr;
  }
  ++root->fGraphicContextUses;
  return root->fGraphicContext;
}

void VFormContext::ReleaseGraphicContext(mosa::VGraphicContext* gc) {
  VFormContext* root = GetRootContext();
  if (gc == nullptr || gc != root->fGraphicContext) return;
  if (--root->fGraphicContextUses <= 0) {
    root->fGraphicContextUses = 0;
    root->fGraphicContext = nullptr;
    gc->Release();
  }
}

oldmosa::VPainter* VFormContext::RetainPainter() {
  VFormContext* root = GetRootContext();
  if (root->fGraphicContext != nullptr) return nullptr;
  if (root->fPainter != nullptr) {
    ++root->fPainterUses;
  } else {
    root->fPainter = root->NewPainter();
    root->fPainterUses = 1;
  }
  return root->fPainter;
}

void VFormContext::ReleasePainter() {
  VFormContext* root = GetRootContext();
  if (root->fPainter == nullptr) return;
  if (root->fPainterUses-- <= 1) {
    root->fPainterUses = 0;
    delete root->fPainter;
    root->fPainter = nullptr;
  }
}

// ---- Accessors

VFormContext* VFormContext::GetOwnerContext() const {
  return fSubformObject != nullptr ? fSubformObject->GetContext() : nullptr;
}

int16_t VFormContext::GetTableNumber() const {
  return fTableContext != nullptr ? fTableContext->GetTableNumber() : 0;
}

int32_t VFormContext::GetProcessNumber() const { return fProcess != nullptr ? fProcess->processNumber : 0; }

bool VFormContext::IsTableReadOnly() const { return fTableContext != nullptr && fTableContext->IsReadOnly(); }

bool VFormContext::IsReadOnly() {
  if (fTableContext == nullptr || fIsList || GetDialogContext() != nullptr) return false;
  return fTableContext->IsReadOnly();
}

