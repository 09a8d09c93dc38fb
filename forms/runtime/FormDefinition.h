// Form definitions in memory: the records the form runtime, the controls and the form editor
// share. A loaded form is a paged definition (kind 17) holding, for pages 0 to n, the first and
// last object definition of each page; object definitions chain through `next`.
//
// Stored layout of an object definition (the packed record of a stored form) and where each
// place lives here:
//   0  next definition            -> next
//   4  live form object           -> object
//   8  kind byte                  -> kind
//   9  sizing options             -> sizing (bits 0/1 horizontal, 2/3 vertical)
//   11 row condition              -> rowCondition
//   18 flag word (bit 1 hidden)   -> flags
//   20 name                       -> name
//   24 rectangle t, l, b, r       -> rect
//   32 kind-dependent part        -> the typed records below
// Kind-dependent places read by the base object (field 1, variable 9, list box 22, shapes 2, 3,
// 4, 6, 18, 19, text 5, subform 11, pictures 10 and 21): drawing handler 52/76/74/36/44/50,
// border style 56/80/50/40/48/54, dialect 90/140/68, hide-focus-ring byte 62/38/72, colour
// record 36/48/-/32, variable kind 53 and list-box subtype 54, variable name 118, table and
// field 40/42, keyboard shortcut 66/70/74, line direction byte 44.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VString.h"

class VFormObject;

enum : uint8_t {
  kFormKindField = 1,
  kFormKindLine = 6,
  kFormKindText = 5,
  kFormKindVariable = 9,
  kFormKindSubform = 11,
  kFormKindPaged = 17,
  kFormKindGroup = 18,
  kFormKindListBox = 22,
  kFormKindComponent = 24,
};

constexpr uint16_t kFormObjectHidden = 0x0002;

// Colour record of shapes and controls: pen size at 8, fill at 66.
struct FormColorRecord {
  int16_t penSize = 1;
  int32_t fill = 0;
};

struct FormObjectDefinition {
  FormObjectDefinition* next = nullptr;
  VFormObject* object = nullptr;
  uint8_t kind = 0;
  uint8_t sizing = 0;
  uint8_t rowCondition = 0;
  uint16_t flags = 0;
  mosa::VString name;
  Rect rect{0, 0, 0, 0};
  // Kind-dependent part.
  void* handler = nullptr;          // drawing handler; null: the look's default
  int32_t borderStyle = 0;
  int32_t dialect = -2;             // fields, variables, list boxes
  uint8_t hideFocusRing = 0;
  uint8_t subtype = 0;              // variable kind (53)
  uint8_t subtype2 = 0;             // standard action or list-box subtype (54)
  uint8_t lineDirection = 0;        // lines (44)
  int16_t table = 0;                // fields
  int16_t field = 0;
  mosa::VString variableName;       // variables
  mosa::VString component;          // component areas ("!mogr": the monitor graph)
  mosa::VString shortcutText;       // variables: keyboard shortcut
  int32_t shortcutKeyCode = 0;
  int16_t shortcutModifiers = 0;
  FormColorRecord* colors = nullptr;  // owned
  FormObjectDefinition* group = nullptr;

  FormObjectDefinition() = default;
  FormObjectDefinition(const FormObjectDefinition&) = delete;
  FormObjectDefinition& operator=(const FormObjectDefinition&) = delete;
  virtual ~FormObjectDefinition();
};

struct FormPage {
  FormObjectDefinition* first = nullptr;
  FormObjectDefinition* last = nullptr;
};

// Kind 17. Pages 0 (shown on every page) to pageCount.
struct FormDefinition : FormObjectDefinition {
  int16_t pageCount = 0;
  uint32_t eventMask[2] = {0, 0};
  uint8_t scrollOption = 0;
  std::vector<FormPage> pages;  // pageCount + 1 entries

  FormDefinition() { kind = kFormKindPaged; }
  ~FormDefinition() override;
};

// The current page list of a page: for page p >= 1 page 0's last definition is linked to page
// p's first and page 0's first is answered (page p's first when page 0 is empty); for page 0 the
// link is cleared. A bare chain (another kind) is answered unchanged; null for null.
FormObjectDefinition* LinkPageObjects(FormObjectDefinition* definition, int32_t page);
// Disposes a definition: a paged one page by page (n down to 0) after clearing the page-0 link,
// a bare chain definition by definition; each definition's live object goes with it.
void DisposeFormDefinition(FormObjectDefinition* definition);
// The largest right and bottom edge of a page list.
int16_t PageObjectsExtentH(const FormObjectDefinition* first);
int16_t PageObjectsExtentV(const FormObjectDefinition* first);

// Builds paged definitions (pages 0 to n) object by object.
class FormDefinitionMaker {
 public:
  explicit FormDefinitionMaker(int16_t pageCount);
  ~FormDefinitionMaker();
  FormDefinitionMaker(const FormDefinitionMaker&) = delete;
  FormDefinitionMaker& operator=(const FormDefinitionMaker&) = delete;
  // Appends an object to a page; the definition stays the maker's until Take.
  FormObjectDefinition& Add(int32_t page, uint8_t kind, const char16_t* name, int16_t top, int16_t left,
                            int16_t bottom, int16_t right);
  FormDefinition* Take();

 private:
  FormDefinition* fDefinition;
};
