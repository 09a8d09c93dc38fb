// The (array, table, field) pairs of the commands that copy arrays into a selection of records
// and back: collected, checked, and handed to the table context. Also the filling of related
// fields from the current records of their one tables.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VDataSource;
class VDataSource_array;
class VDBLanguageContext;
class VDBTableContext;
namespace oldmosa {
class VDBZkTableProxy;
}

// Language errors of the transfers.
constexpr int16_t kErrTransferArrayKind = 52;      // no array, or one that cannot take the field
constexpr int16_t kErrTransferPointerField = 72;   // a pointer field with another array
constexpr int16_t kErrTransferNumericField = 73;   // a numeric field with another array
constexpr int16_t kErrTransferArrayCounts = 74;    // arrays of different counts, or not retyped
constexpr int16_t kErrTransferMemory = -108;

// 0 when the array can take the values of a field of that language kind; else 52, 72 or 73.
int16_t CheckArrayFieldKinds(VDataSource_array* array, uint8_t fieldKind);

class VArraySelectionItems : public mosa::VObject {
 public:
  struct Item {
    VDataSource* source;  // retained
    oldmosa::VDBZkTableProxy* table;
    int16_t field;  // 0: the record number
  };
  VArraySelectionItems() = default;
  ~VArraySelectionItems() override { Clear(); }
  VArraySelectionItems(const VArraySelectionItems&) = delete;
  VArraySelectionItems& operator=(const VArraySelectionItems&) = delete;

  // Releases every item's source.
  void Clear();
  int32_t CountItems() const { return int32_t(fItems.size()); }
  const Item& GetItem(int32_t n) const { return fItems[size_t(n - 1)]; }

 protected:
  // 0, or -108 when the list cannot grow.
  int16_t Append(VDataSource* source, oldmosa::VDBZkTableProxy* table, int16_t field);
  std::vector<Item> fItems;
  int32_t fUnused = 0;
};

class VArrayToSelectionSettings : public VArraySelectionItems {
 public:
  // 0, a language error number (52, 72, 73), or -108.
  int16_t AddItem(VDataSource* array, oldmosa::VDBZkTableProxy* table, int16_t field);
  // The items of the first item's table, checked, into its table context; true when it was called.
  bool Run(VDBLanguageContext* language, int32_t a, int32_t b);
  mosa::VString& DebugDump(mosa::VString& out) const override;
};

class VSelectionToArraySettings : public VArraySelectionItems {
 public:
  // 0, 52 (no source) or -108.
  int16_t AddItem(VDataSource* source, oldmosa::VDBZkTableProxy* table, int16_t field);
  // The arrays retyped for their fields and filled from the first item's table context (records
  // first..last); its answer, or false.
  bool Run(VDBLanguageContext* language, int32_t first, int32_t last);
  mosa::VString& DebugDump(mosa::VString& out) const override;
};

// Each field of the context's table that starts a many-to-one relation marked "entry_autofill",
// and whose related field has the same language kind, takes the value of the related field in
// the current record of the related table.
void FillRelatedFields(VDBTableContext* context);
inline void CopyValuesFromRelatedOnes(VDBTableContext* context) { FillRelatedFields(context); }
