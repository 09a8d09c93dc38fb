// Form-object iteration and lookup.
#include "forms/runtime/VFormObjectIterator.h"

#include <limits>
#include <string>

#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "forms/runtime/VFormObjectRef.h"

// ---- Iteration

VFormObjectIterator::VFormObjectIterator(VFormContext* context, VFormObjectRef* reference)
    : fDefinition(context != nullptr ? context->GetDefinition() : nullptr), fReference(reference) {
  if (fReference != nullptr) fReference->Retain();
  Next();
}

VFormObjectIterator::~VFormObjectIterator() {
  if (fReference != nullptr) fReference->Release();
}

void VFormObjectIterator::Next() {
  const auto* form = fDefinition != nullptr && fDefinition->kind == kFormKindPaged
                         ? static_cast<const FormDefinition*>(fDefinition)
                         : nullptr;
  int32_t pageCount = form != nullptr ? int32_t(form->pages.size()) - 1 : -1;
  for (;;) {
    if (fNode != nullptr) fNode = fNode->next;
    while (fNode == fPageEnd) {
      if (form != nullptr && fPage < pageCount) {
        ++fPage;
        const FormPage& page = form->pages[size_t(fPage)];
        fNode = page.first;
        fPageEnd = page.last != nullptr ? page.last->next : nullptr;
        if (fNode == nullptr) fPageEnd = nullptr;
      } else {
        fNode = nullptr;
        fPageEnd = nullptr;
        return;
      }
    }
    if (fReference == nullptr) return;
    if (fNode->object != nullptr && fNode->object->MatchesReference(fReference)) return;
  }
}

// ---- Lookups

VFormObject* FindObjectByName(VFormContext* context, const mosa::VString& name) {
  auto* reference = new VFormObjectRef(name, false);
  VFormObjectIterator it(context, reference);
  reference->Release();
  return it.Current();
}

VFormObject* FindObjectByUUID(VFormContext* context, const mosa::VUUID& uuid) {
  for (VFormObjectIterator it(context, nullptr); !it.AtEnd(); it.Next()) {
    if (it.Current() != nullptr && it.Current()->MatchesUUID(uuid)) return it.Current();
  }
  return nullptr;
}

mosa::VString MakeUniqueObjectName(VFormContext* context, const mosa::VString& name) {
  if (name.IsEmpty()) return mosa::VString();
  std::u16string text(name.GetCPointer(), size_t(name.GetLength()));
  size_t digits = text.size();
  while (digits > 0 && text[digits - 1] >= u'0' && text[digits - 1] <= u'9') --digits;
  std::u16string base = text.substr(0, digits);
  // The trailing number, read with an overflow check (too large: counting starts again at 0).
  int64_t k = 0;
  for (size_t i = digits; i < text.size(); ++i) {
    k = k * 10 + (text[i] - u'0');
    if (k > std::numeric_limits<int32_t>::max()) {
      k = 0;
      break;
    }
  }
  for (int64_t n = k + 1;; ++n) {
    std::string number = std::to_string(n);
    std::u16string candidate = base + std::u16string(number.begin(), number.end());
    mosa::VString result(candidate.c_str());
    if (FindObjectByName(context, result) == nullptr) return result;
  }
}

VFormObject* FindTopObjectAt(VFormContext* context, Point point, bool activeOnly) {
  if (context == nullptr) return nullptr;
  VFormObject* found = nullptr;
  for (FormObjectDefinition* d = context->GetPageObjects(); d != nullptr; d = d->next) {
    VFormObject* o = d->object;
    if (o != nullptr && o->ContainsPoint(point, -1) && (!activeOnly || o->IsFocusable(-1))) found = o;
  }
  return found;
}

bool VFormContext::FindObjectAt(Point point, bool activeOnly, VFormObject** object, int32_t* row) {
  if (row != nullptr) *row = -1;
  if (object == nullptr) return false;
  VFormObject* top = FindTopObjectAt(this, point, activeOnly);
  if (top != nullptr && top->IsSubform() && top->GetInnerContext() != nullptr) {
    return top->GetInnerContext()->FindObjectAt(point, activeOnly, object, row);
  }
  *object = top;
  return false;
}

VFormObject* FindEntryObjectAt(VFormContext* context, Point point, bool activeOnly) {
  if (context == nullptr) return nullptr;
  VFormObject* found = nullptr;
  for (FormObjectDefinition* d = context->GetPageObjects(); d != nullptr; d = d->next) {
    VFormObject* o = d->object;
    if (o == nullptr) continue;
    uint8_t kind = d->kind;
    bool qualifies = kind == kFormKindField || kind == kFormKindVariable || kind == kFormKindSubform || kind > 21;
    if (kind == kFormKindVariable && d->subtype == 7 && d->subtype2 != 16) {
      uint32_t low = 0, high = 0;
      o->GetEventMask(low, high);
      qualifies = (high & ((1u << (35 - 32)) | (1u << (36 - 32)) | (1u << (37 - 32)))) != 0;
    }
    if (qualifies && o->ContainsPoint(point, -1) && (!activeOnly || o->IsFocusable(-1))) found = o;
  }
  return found;
}

// ---- Tab order

namespace {

FormObjectDefinition* LastOfList(FormObjectDefinition* first) {
  FormObjectDefinition* last = first;
  while (last != nullptr && last->next != nullptr) last = last->next;
  return last;
}

FormObjectDefinition* PreviousInList(FormObjectDefinition* first, FormObjectDefinition* of) {
  for (FormObjectDefinition* d = first; d != nullptr; d = d->next) {
    if (d->next == of) return d;
  }
  return nullptr;
}

}  // namespace

FormObjectDefinition* NextObjectDefinition(VFormContext* context, FormObjectDefinition* definition, bool wrap) {
  if (context == nullptr) return nullptr;
  FormObjectDefinition* first = context->GetPageObjects();
  if (definition == nullptr) return first;
  if (definition->next != nullptr) return definition->next;
  return wrap && definition != first ? first : nullptr;
}

VFormObject* PreviousObject(VFormContext* context, VFormObject* object, bool wrap) {
  if (context == nullptr) return nullptr;
  FormObjectDefinition* first = context->GetPageObjects();
  FormObjectDefinition* last = LastOfList(first);
  if (object == nullptr) return last != nullptr ? last->object : nullptr;
  FormObjectDefinition* previous = PreviousInList(first, object->GetDefinition());
  if (previous != nullptr) return previous->object;
  return wrap && last != nullptr ? last->object : nullptr;
}

bool IsDefinitionEnterable(VFormContext*, FormObjectDefinition* definition, int32_t reason) {
  return definition != nullptr && definition->object != nullptr && definition->object->CanFocus(reason, -1, nullptr);
}

FormObjectDefinition* FindEnterableDefinitionAfter(VFormContext* context, FormObjectDefinition* definition,
                                                   bool wrap) {
  if (context == nullptr) return nullptr;
  FormObjectDefinition* first = context->GetPageObjects();
  FormObjectDefinition* d = NextObjectDefinition(context, definition, wrap);
  FormObjectDefinition* start = d;
  for (int64_t guard = 0; d != nullptr && guard < (1 << 20); ++guard) {
    if (IsDefinitionEnterable(context, d, 2)) return d;
    if (d == definition) return nullptr;
    d = d->next != nullptr ? d->next : (wrap ? first : nullptr);
    if (d == start) return nullptr;
  }
  return nullptr;
}

FormObjectDefinition* FindEnterableDefinitionBefore(VFormContext* context, FormObjectDefinition* definition,
                                                    bool wrap) {
  if (context == nullptr) return nullptr;
  FormObjectDefinition* first = context->GetPageObjects();
  FormObjectDefinition* last = LastOfList(first);
  FormObjectDefinition* d = definition != nullptr ? PreviousInList(first, definition) : nullptr;
  if (d == nullptr && (definition == nullptr || wrap)) d = last;
  FormObjectDefinition* start = d;
  for (int64_t guard = 0; d != nullptr && guard < (1 << 20); ++guard) {
    if (IsDefinitionEnterable(context, d, 2)) return d;
    FormObjectDefinition* previous = PreviousInList(first, d);
    d = previous != nullptr ? previous : (wrap ? last : nullptr);
    if (d == start) return nullptr;
  }
  return nullptr;
}

VFormObject* NextEnterableObject(VFormContext* context, VFormObject* object, bool wrap) {
  FormObjectDefinition* d =
      FindEnterableDefinitionAfter(context, object != nullptr ? object->GetDefinition() : nullptr, wrap);
  return d != nullptr ? d->object : nullptr;
}

VFormObject* PreviousEnterableObject(VFormContext* context, VFormObject* object, bool wrap) {
  FormObjectDefinition* d =
      FindEnterableDefinitionBefore(context, object != nullptr ? object->GetDefinition() : nullptr, wrap);
  return d != nullptr ? d->object : nullptr;
}

// ---- Walks

VFormContext* FindContextBySerial(VFormContext* context, uint32_t serial) {
  if (context == nullptr) return nullptr;
  if (context->GetSerial() == serial) return context;
  for (FormObjectDefinition* d = context->GetPageObjects(); d != nullptr; d = d->next) {
    if (d->kind != kFormKindSubform || d->object == nullptr) continue;
    if (VFormContext* found = FindContextBySerial(d->object->GetInnerContext(), serial)) return found;
  }
  return nullptr;
}

void UpdateEnterability(VFormContext* context) {
  if (context == nullptr) return;
  bool readOnly = context->GetTableContext() != nullptr && !context->IsList() &&
                  context->GetDialogContext() == nullptr && context->IsTableReadOnly();
  for (VFormObjectIterator it(context, nullptr); !it.AtEnd(); it.Next()) {
    if (it.Current() != nullptr) it.Current()->PrepareContent(readOnly);
  }
}
