// A root view over an offscreen port standing in for a window view in the views tests: it has a
// system window (hidden) so that frames redraw, a painter over its own port, a focus manager,
// an optional command manager, and it records the rectangles marked and the messages that reach
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/graphics/VPainter.h"
#include "core/views/VCommand.h"
#include "core/views/VFocusMgr.h"
#include "core/views/VView.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa::test {

class TestRootView : public VView {
 public:
  struct Marked {
    Rect rect;
    bool validate;
  };
  struct Message {
    VFrame* sender;
    int32_t code;
    intptr_t parameter;
  };

  TestRootView(int16_t width, int16_t height) : VView(nullptr), fFocus(this) {
    Rect bounds{0, 0, height, width};
    NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0);
    Rect content{100, 100, int16_t(100 + height), int16_t(100 + width)};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &fWindow);
    SetSize(width, height, 0);
  }
  ~TestRootView() override {
    Close();  // the children leave while the focus manager still hears them
    if (fWindow != nullptr) DisposeWindow(fWindow);
    DisposeGWorld(fWorld);
  }

  WindowRef GetWindowRef() const override { return fWindow; }
  VPainter* GetPainter() override {
    if (fPainter != nullptr || fBusy) return nullptr;
    fPainter = new VPainter(fWorld);
    ++fPaintersMade;
    return fPainter;
  }
  void ReleasePainter() override {
    delete fPainter;
    fPainter = nullptr;
  }
  void InvalidateWindowRect(WindowRef, const Rect* rect, bool validate) override {
    marked.push_back({rect != nullptr ? *rect : Rect{0, 0, 0, 0}, validate});
  }
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) override {
    if ((code >= kMsgGetFocusMgr && code <= kMsgLostFocus) || code == kMsgFrameLeaves) {
      return fFocus.HandleMessage(sender, code, parameter);
    }
    messages.push_back({sender, code, parameter});
    return true;
  }
  VCommand* GetCommand(int32_t n) override { return fCommands != nullptr ? fCommands->GetCommand(n) : nullptr; }

  uint32_t At(int32_t x, int32_t y) const { return GetPortCanvas(fWorld)->pixelAt(x, y) & 0xFFFFFF; }
  VFocusMgr& Focus() { return fFocus; }
  void SetCommands(VCommandMgr* commands) { fCommands = commands; }
  void SetPainterBusy(bool busy) { fBusy = busy; }
  int32_t PaintersMade() const { return fPaintersMade; }
  GWorldPtr World() const { return fWorld; }

  std::vector<Marked> marked;
  std::vector<Message> messages;

 private:
  GWorldPtr fWorld = nullptr;
  WindowRef fWindow = nullptr;
  VPainter* fPainter = nullptr;
  VFocusMgr fFocus;
  VCommandMgr* fCommands = nullptr;
  bool fBusy = false;
  int32_t fPaintersMade = 0;
};

}  // namespace oldmosa::test
