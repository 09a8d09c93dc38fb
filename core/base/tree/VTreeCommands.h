// The per-process registry of trees by number, and the list operations of the language.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/base/tree/TreeHost.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

namespace oldmosa {

struct CHandleBuffer;
class VTree;
class VTreeItem;
class IDisplayLink;

class VTreeCommands : public mosa::VObject, public mosa::IRefCountable {
 public:
  VTreeCommands() = default;
  VTreeCommands(const VTreeCommands&) = delete;
  VTreeCommands& operator=(const VTreeCommands&) = delete;
  ~VTreeCommands() override = default;

  // ---- registry
  // 0 for null; the tree's number when it has one; else the next number.
  int32_t RegisterTree(VTree* tree);
  void UnregisterTree(int32_t number);
  // The number of a tree, 0 when it has none (does not register it).
  int32_t FindNumber(const VTree* tree) const;
  VTree* FindTree(int32_t number) const;
  VTree* RetainTree(int32_t number) const;
  // A live tree under the number; with a calling context, menus' trees do not count.
  bool IsList(int32_t number, VZkDatabase* callerContext) const;

  // ---- lists
  int32_t NewList(VZkDatabase* context);
  void CopyList(int32_t number, int32_t& copyNumber, VZkForm* form);
  void GetListProperties(int32_t number, int32_t& appearance, int32_t& icon, int32_t& lineHeight,
                         bool& doubleClickExpands, bool& multipleSelection, bool& editable) const;
  // Values come with a "given" flag; the appearance is always set.
  void SetListProperties(int32_t number, int32_t appearance, int32_t icon, bool iconGiven,
                         int32_t lineHeight, bool lineHeightGiven, bool doubleClickExpands,
                         bool doubleClickGiven, bool multipleSelection, bool multipleGiven,
                         bool editable, bool editableGiven);
  void SortList(int32_t number, bool ascending, const ITreeCollator* collator);
  void ClearList(int32_t number, bool recursive);
  void IgnoreList(int32_t number) {}

  // ---- choice lists
  VTree* LoadChoiceList(int32_t id, VZkDatabase* context);
  VTree* GetChoiceList(int32_t id, VZkDatabase* context);
  void GetChoiceListNumber(int32_t id, int32_t& number, VZkDatabase* context);
  VTree* LoadChoiceListByName(const mosa::VString& name, VZkDatabase* context);
  void GetChoiceListNumberByName(const mosa::VString& name, int32_t& number, VZkDatabase* context);
  void SaveChoiceList(int32_t number, const mosa::VString& name, VZkDatabase* context, int32_t option);
  void SaveChoiceListTree(VTree* tree, int32_t id, VZkDatabase* context, int32_t extra);

  // ---- lists in BLOBs
  bool WriteTree(CHandleBuffer& buffer, int32_t number);
  void LoadListFromBlob(Handle handle, int32_t& number, int32_t& offset, VZkDatabase* context);

  // ---- views
  VTree* FindTreeOfFormObject(const mosa::VString& name, VZkForm* form) const;
  IDisplayLink* FindLinkForList(int32_t number, const mosa::VString& name, VZkForm* form) const;
  IDisplayLink* FindViewForList(int32_t number, const mosa::VString& name, VZkForm* form) const;
  IDisplayLink* FindDisplayedAncestor(int32_t number, VZkForm* form, VTreeItem*& parentItem) const;

  // ---- items
  // The item a command means (retained), or null.
  VTreeItem* RetainTargetItem(int32_t list, const mosa::VString& name, int32_t reference, bool current,
                              VZkForm* form) const;
  bool AppendItem(int32_t number, const mosa::VString& text, int32_t reference, int32_t subListNumber,
                  bool expanded);
  bool InsertItem(int32_t number, const mosa::VString& name, int32_t beforeReference, bool current,
                  const mosa::VString& text, int32_t reference, VZkForm* form, int32_t subListNumber);
  bool SetItem(int32_t number, const mosa::VString& name, int32_t reference, bool current,
               const mosa::VString& text, int32_t newReference, int32_t subListNumber, bool expanded,
               VZkForm* form);
  void DeleteItem(int32_t number, const mosa::VString& name, bool current, int32_t reference,
                  bool deleteSubLists, VZkForm* form);
  void CountItems(int32_t number, const mosa::VString& name, bool allItems, int32_t& count,
                  VZkForm* form) const;
  void GetItemParameterArrays(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                              VZkForm* form, std::vector<mosa::VString>& names,
                              std::vector<mosa::VString>* values) const;
  void GetItemParameterLong(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            VZkForm* form, const mosa::VString& key, int32_t& value) const;
  void GetItemParameterReal(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            VZkForm* form, const mosa::VString& key, double& value) const;
  void GetItemParameterText(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            VZkForm* form, const mosa::VString& key, mosa::VString& value) const;
  void SetItemParameterLong(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            VZkForm* form, const mosa::VString& key, int32_t value);
  void SetItemParameterReal(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            VZkForm* form, const mosa::VString& key, double value);
  void SetItemParameterValue(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                             VZkForm* form, const mosa::VString& key, const mosa::VValueSingle& value);
  void GetItemProperties(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                         VZkForm* form, bool& editable, int32_t& style, int32_t& iconID,
                         uint32_t& color) const;
  void SetItemProperties(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                         VZkForm* form, bool editable, int32_t style, int32_t iconID, uint32_t color,
                         bool colorGiven);

  void GetItemIcon(int32_t number, const mosa::VString& name, int32_t reference, bool current, VZkForm* form,
                   VZkPicture& picture) const;
  void SetItemIcon(int32_t number, const mosa::VString& name, int32_t reference, bool current, VZkForm* form,
                   const VZkPicture* picture);
  // The font number (0 when neither the item nor the list's view gives one) and its name.
  int32_t GetItemFont(int32_t number, const mosa::VString& name, int32_t reference, bool current, VZkForm* form,
                      mosa::VString& fontName) const;
  // With a name (non-null): its font number, -1 for an empty name; else the number.
  void SetItemFont(int32_t number, const mosa::VString& name, int32_t reference, bool current, VZkForm* form,
                   int32_t font, const mosa::VString* fontName);
  void GetItemParent(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                     VZkForm* form, int32_t& parentReference) const;
  void GetItem(int32_t number, const mosa::VString& name, int32_t position, bool current, int32_t& reference,
               mosa::VValueSingle* text, bool wantSubList, int32_t& subListNumber, bool wantExpanded,
               bool& expanded, VZkForm* form);
  void GetItemPosition(int32_t number, const mosa::VString& name, int32_t reference, int32_t& position,
                       VZkForm* form) const;
  void SelectItemsByReference(int32_t number, const std::vector<int32_t>& references, VZkForm* form);
  void SelectItemsByPosition(int32_t number, const mosa::VString& name, const std::vector<int32_t>& positions,
                             VZkForm* form);
  void GetSelectedItems(int32_t number, const mosa::VString& name, std::vector<int32_t>& values,
                        bool byReference, VZkForm* form) const;
  void FindItems(int32_t positionList, const mosa::VString& name, int32_t searchedList,
                 const mosa::VString& pattern, bool recursive, std::vector<int32_t>* results, bool byReference,
                 int32_t& first, VZkForm* form, const ITreeCollator* collator) const;
  // Arrays of the language as plain vectors of texts and references.
  void ListToArray(const mosa::VString& choiceListName, std::vector<mosa::VString>& texts,
                   std::vector<int32_t>* references, VZkDatabase* context);
  void ArrayToList(const std::vector<mosa::VString>& texts, const mosa::VString& choiceListName,
                   const std::vector<int32_t>* references, VZkDatabase* context);

  // Counting helpers over a list without a view: visible items (ancestors expanded) or all.
  static int32_t CountListItems(const VTree* tree, bool allItems);
  // The item at a 1-based position counted depth first over visible or all items, or null.
  static VTreeItem* FindItemAtPosition(const VTree* tree, int32_t position, bool allItems);
  // The first item with the reference at any depth, or null (not retained).
  static VTreeItem* FindItemByReference(const VTree* tree, int32_t reference);
  // The 1-based position of an item over visible or all items of a list, 0 when absent or hidden.
  // The item's position in the list's hierarchical list area for the form (its visible
  // position when the view cannot tell), else its position over all items; 0 when absent.
  static int32_t GetListItemDisplayPosition(const VTree* tree, VTreeItem* item, VZkForm* form);
  static int32_t FindItemPosition(const VTree* tree, const VTreeItem* item, bool allItems);
  // Opens every ancestor of an item up to the list (clears their collapsed flags).
  static void ShowItem(const VTree* tree, VTreeItem* item);

 private:
  // The list by name (when not empty) or by number.
  VTree* ResolveList(int32_t number, const mosa::VString& name, VZkForm* form) const;

  std::map<int32_t, VTree*> fTreesByNumber;
  std::map<const VTree*, int32_t> fNumbersByTree;
  int32_t fLastNumber = 0;
};

}  // namespace oldmosa
