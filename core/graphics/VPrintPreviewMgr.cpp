// The print preview manager.
#include "core/graphics/VPrintPreviewMgr.h"

VPrintPreviewMgr* GetPrintPreviewManager() {
  static VPrintPreviewMgr* manager = new VPrintPreviewMgr;
  return manager;
}

bool BeginPreview(VPrintPreviewMgr* manager, PrintPort** port) {
  if (!manager || !port) return false;
  manager->pageRect = manager->paperRect = Rect{0, 0, 0, 0};
  PrintRecord copy = DuplicatePrintRecord(GetCurrentPrintRecord());
  if (!copy) return false;
  SetPrintRecordDestination(copy, kPrintDestinationPreview);
  GetPrintPageRect(copy, &manager->pageRect);
  GetPrintPaperRect(copy, &manager->paperRect);
  *port = BeginPrintDocument(copy);
  DisposePrintRecord(&copy);
  manager->previewActive = true;
  return *port != nullptr;
}

void ResetPreview(VPrintPreviewMgr* manager) {
  if (!manager) return;
  manager->previewActive = false;
  manager->pageRect = manager->paperRect = Rect{0, 0, 0, 0};
}

Rect GetPreviewPageRect(VPrintPreviewMgr* manager, PrintRecord record) {
  Rect r{0, 0, 0, 0};
  if (manager && manager->previewActive) return manager->pageRect;
  GetPrintPageRect(record, &r);
  return r;
}

Rect GetPreviewPaperRect(VPrintPreviewMgr* manager, PrintRecord record) {
  Rect r{0, 0, 0, 0};
  if (manager && manager->previewActive) return manager->paperRect;
  GetPrintPaperRect(record, &r);
  return r;
}
