// Entry filter masks: parsed from a filter text, they format raw values for display and take
// raw values back out; an iterator walks their groups.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VEntryFilterMask;

// Resolution of a filter text before parsing (references to stored filters, localised separators),
// installed by the layer that knows the stored filters; none: the text stays as written.
using EntryFilterResolver = void (*)(mosa::VString& maskText, void* languageContext, int32_t kind);
void SetEntryFilterResolver(EntryFilterResolver resolver);

class VEditFilterGroupMask : public mosa::VObject {
public:
  explicit VEditFilterGroupMask(VEntryFilterMask* mask) : fMask(mask) {}
  bool Accepts(mosa::UniChar c) const;

  VEntryFilterMask* fMask;  // owner, not owned
  bool fIsLiteral = false;
  int32_t fStart = -1;
  int32_t fEnd = -1;
  mosa::UniChar fPlaceholder = u'_';
  bool fUpperCase = false;
  std::set<mosa::UniChar> fAllowed;
  int32_t fClassState = -1;  // -1 all, 0 none, 1 the allowed set
  mosa::VString fLiteralText;
};

class VEntryFilterMask : public mosa::VObject, public mosa::IRefCountable {
public:
  VEntryFilterMask() = default;
  ~VEntryFilterMask() override { ClearGroups(); }
  VEntryFilterMask(const VEntryFilterMask&) = delete;
  VEntryFilterMask& operator=(const VEntryFilterMask&) = delete;

  // A new mask (count 1) parsed from the text; outTemplate receives the display template.
  static VEntryFilterMask* CreateMask(const mosa::VString& maskText, void* languageContext,
                                      mosa::VString& outTemplate, int32_t kind = 5);
  void Parse(const mosa::VString& maskText, void* languageContext, mosa::VString& outTemplate, int32_t kind = 5);
  void ClearGroups();

  static bool IsStructured(const VEntryFilterMask* mask);
  static bool IsEmpty(const VEntryFilterMask* mask);
  static int32_t CountEntryPositions(const VEntryFilterMask* mask);
  // The characters at the entry positions of the display text (placeholders included); its length.
  static int32_t ExtractValue(const VEntryFilterMask* mask, const mosa::VString& displayText, mosa::VString& value);
  // The display text of a raw value, from the group that holds startPosition.
  static void FormatValue(const VEntryFilterMask* mask, const mosa::VString& value, mosa::VString& display,
                          int32_t startPosition = 0, bool fillPlaceholders = false);
  static bool Accepts(const VEditFilterGroupMask* group, mosa::UniChar c) { return group && group->Accepts(c); }

  std::vector<VEditFilterGroupMask*> fGroups;  // owned
  mosa::VString fMaskText;
};

class VEditFilterGroupMaskIterator : public mosa::VObject {
public:
  explicit VEditFilterGroupMaskIterator(VEntryFilterMask* mask);  // retains the mask

  VEditFilterGroupMask* FindGroupAt(int32_t position, int32_t* offsetInGroup = nullptr);
  VEditFilterGroupMask* First(bool skipLiterals = false);
  VEditFilterGroupMask* Last(bool skipLiterals = false);
  VEditFilterGroupMask* Next(bool skipLiterals = false);
  VEditFilterGroupMask* Previous(bool skipLiterals = false);

private:
  VEditFilterGroupMask* SetCurrent(size_t index);

  mosa::VRefPtr<VEntryFilterMask> fMask;
  size_t fCurrent;  // index of the current group; the group count at the end of the list
};
