// List view over value arrays: each array a column, one row per element index, the arrays'
// current element as the selected row. Boolean arrays draw as check boxes, the others as text.
// The view does not own the arrays: they must outlive it or be removed with RemoveColumns.
#pragma once

#include <cstdint>

#include "core/base/containers/VListOf.h"
#include "core/views/VScrolledView.h"

namespace oldmosa {

class VArrayValue;

class VArrayView : public VScrolledView {
 public:
  // One column: the array shown (not owned; null leaves the column blank), its width in pixels and
  // whether it takes part in stretching the columns to the view's width.
  class Column : public VObject {
   public:
    Column(VArrayValue* array, int32_t width, bool stretch) : fArray(array), fWidth(width), fStretch(stretch) {}
    VArrayValue* fArray;
    int32_t fWidth;
    uint32_t fStretch;
  };

  static constexpr int16_t kDefaultRowHeight = 14;

  // Builds the view empty in the parent and makes it active; the content fits the view's width
  // unless the parent is a scroller whose horizontal bar is visible.
  VArrayView(VView* parent, int32_t selectionMessage, int32_t openMessage);
  // Deletes the column records; the arrays are left alone.
  ~VArrayView() override;

  // Resizes as the scrolled view does, then lays the columns out again.
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  void DrawSelf(VPainter& painter) override;
  // A click selects the row and column under it (the point is in the view's frame; the scroll
  // position is added); a double click sends the open message. Always handled.
  bool MouseDown(const VClic& click) override;
  int32_t HandleKey(const VKeySwitch& key) override;

  // Stores the row height (at least 1 pixel) and lays the rows out again.
  virtual void SetRowHeight(int16_t height);
  // Called by Click for the clicked column; true when the cell changed and the view must be redrawn.
  virtual bool ClickCell(VArrayValue* array, int32_t row, VArrayValue* previousArray, int32_t previousIndex);

  // Appends a column; the first array added becomes the current array.
  void AddColumn(VArrayValue* array, int32_t width, bool stretch);
  // Deletes every column record and forgets the current array.
  void RemoveColumns();
  // Fills the view as a check list: a check-box column of 20 pixels and a text column that
  // stretches over the rest of the view.
  void SetCheckColumns(VArrayValue* booleans, VArrayValue* texts);
  // Makes the row current in every column and brings it into view.
  void SelectRow(int32_t row);
  // Shares out the width and sets the content size from the columns.
  void Relayout(bool redraw = true);

  int32_t GetColumnCount() const { return fColumns.GetCount(); }
  // 1-based; null outside.
  const Column* GetColumn(int32_t position) const { return fColumns.GetAt(position); }
  VArrayValue* GetCurrentArray() const { return fCurrentArray; }
  int16_t GetRowHeight() const { return fRowHeight; }
  // The number of rows: the largest count among the columns' arrays.
  int32_t GetRowCount() const;
  int32_t GetSelectionMessage() const { return fSelectionMessage; }
  int32_t GetOpenMessage() const { return fOpenMessage; }

 protected:
  // The first column's array, or null.
  VArrayValue* GetFirstArray() const;
  // Sends the message through the view's own handler with the array as parameter (0: nothing).
  void SendMessage(int32_t message, VArrayValue* parameter);

  VChainListPtrOf<Column> fColumns;
  VArrayValue* fCurrentArray = nullptr;
  int32_t fSelectionMessage;
  int32_t fOpenMessage;
  int16_t fLayoutLock = 0;
  int16_t fRowHeight = kDefaultRowHeight;
};

}  // namespace oldmosa
