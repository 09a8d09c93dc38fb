// Form definitions: page linking, disposal and building.
#include "forms/runtime/FormDefinition.h"

#include <algorithm>

#include "forms/runtime/VFormObject.h"

FormObjectDefinition::~FormObjectDefinition() {
  delete object;
  delete colors;
}

FormDefinition::~FormDefinition() = default;

FormObjectDefinition* LinkPageObjects(FormObjectDefinition* definition, int32_t page) {
  if (definition == nullptr) return nullptr;
  if (definition->kind != kFormKindPaged) return definition;
  auto* form = static_cast<FormDefinition*>(definition);
  if (form->pages.empty()) return nullptr;
  FormPage& zero = form->pages[0];
  if (page <= 0 || page >= int32_t(form->pages.size())) {
    if (zero.last != nullptr) zero.last->next = nullptr;
    return page <= 0 ? zero.first : (zero.first != nullptr ? zero.first : nullptr);
  }
  FormObjectDefinition* own = form->pages[size_t(page)].first;
  if (zero.first == nullptr) return own;
  zero.last->next = own;
  return zero.first;
}

void DisposeFormDefinition(FormObjectDefinition* definition) {
  if (definition == nullptr) return;
  if (definition->kind == kFormKindPaged) {
    auto* form = static_cast<FormDefinition*>(definition);
    if (!form->pages.empty() && form->pages[0].last != nullptr) form->pages[0].last->next = nullptr;
    for (size_t p = form->pages.size(); p-- > 0;) {
      FormObjectDefinition* d = form->pages[p].first;
      FormObjectDefinition* end = form->pages[p].last != nullptr ? form->pages[p].last->next : nullptr;
      while (d != nullptr && d != end) {
        FormObjectDefinition* next = d->next;
        delete d;
        d = next;
      }
      form->pages[p] = FormPage();
    }
    delete form;
    return;
  }
  while (definition != nullptr) {
    FormObjectDefinition* next = definition->next;
    delete definition;
    definition = next;
  }
}

int16_t PageObjectsExtentH(const FormObjectDefinition* first) {
  int16_t extent = 0;
  for (const FormObjectDefinition* d = first; d != nullptr; d = d->next) extent = std::max(extent, d->rect.right);
  return extent;
}

int16_t PageObjectsExtentV(const FormObjectDefinition* first) {
  int16_t extent = 0;
  for (const FormObjectDefinition* d = first; d != nullptr; d = d->next) extent = std::max(extent, d->rect.bottom);
  return extent;
}

FormDefinitionMaker::FormDefinitionMaker(int16_t pageCount) : fDefinition(new FormDefinition) {
  fDefinition->pageCount = pageCount < 0 ? 0 : pageCount;
  fDefinition->pages.resize(size_t(fDefinition->pageCount) + 1);
}

FormDefinitionMaker::~FormDefinitionMaker() { DisposeFormDefinition(fDefinition); }

FormObjectDefinition& FormDefinitionMaker::Add(int32_t page, uint8_t kind, const char16_t* name, int16_t top,
                                               int16_t left, int16_t bottom, int16_t right) {
  if (page < 0) page = 0;
  if (page > fDefinition->pageCount) page = fDefinition->pageCount;
  auto* d = new FormObjectDefinition;
  d->kind = kind;
  d->name = mosa::VString(name);
  d->rect = Rect{top, left, bottom, right};
  FormPage& p = fDefinition->pages[size_t(page)];
  // Page 0's chain is kept unlinked while building.
  if (p.last != nullptr) {
    d->next = page == 0 ? nullptr : p.last->next;
    p.last->next = d;
  } else {
    p.first = d;
  }
  p.last = d;
  return *d;
}

FormDefinition* FormDefinitionMaker::Take() {
  FormDefinition* d = fDefinition;
  fDefinition = nullptr;
  return d;
}
