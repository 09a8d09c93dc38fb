// The print preview manager: starts a job whose output is the preview and keeps its page and
// paper rectangles, so previewed pages are laid out like the job that makes them.
#pragma once

#include "core/graphics/PrintJobs.h"
#include "platform/mosa/core/VObject.h"

class VPrintPreviewMgr : public mosa::VObject {
 public:
  bool previewActive = false;
  Rect pageRect{0, 0, 0, 0};
  Rect paperRect{0, 0, 0, 0};
  uint8_t reserved = 0;
};

// The singleton, made on first use.
VPrintPreviewMgr* GetPrintPreviewManager();
// Begins a preview document on a copy of the current record; true when a port was made.
bool BeginPreview(VPrintPreviewMgr* manager, PrintPort** port);
void ResetPreview(VPrintPreviewMgr* manager);
Rect GetPreviewPageRect(VPrintPreviewMgr* manager, PrintRecord record);
Rect GetPreviewPaperRect(VPrintPreviewMgr* manager, PrintRecord record);
