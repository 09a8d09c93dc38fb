// Dragging and drag-and-drop properties.
#include "core/views/VDragger.h"

#include <algorithm>
#include <cstring>

#include "core/base/strings/VUniString.h"
#include "core/views/VCursor.h"
#include "core/views/VFrame.h"
#include "core/views/VScrolledView.h"
#include "core/views/VWindow.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

namespace {
// Passes a tracking loop may take at most; the input script ends every press long before.
constexpr int32_t kMaxDragPasses = 1 << 20;

// The window point of a global point, through the window view's origin.
bool WindowLocalPoint(WindowRef window, int32_t gx, int32_t gy, VPoint& local) {
  VWindow* view = VWindow::FindWindowObject(window);
  if (view == nullptr) return false;
  int32_t ox = 0, oy = 0;
  view->GetGlobalOrigin(ox, oy);
  local.SetPosTo(gx - ox, gy - oy);
  return true;
}
}  // namespace

// ---- Locator

VFrame* VDropFrameLocator::FindFrame(WindowRef window, const VPoint& point) {
  VWindow* view = VWindow::FindWindowObject(window);
  if (view == nullptr) return nullptr;
  VPoint p(point);
  return view->HitTest(p);
}

VFrame* VDropFrameLocator::FindDropFrame(VDragger* dragger, WindowRef window, const VPoint& point) {
  VWindow* view = VWindow::FindWindowObject(window);
  return view != nullptr ? view->FindDropFrame(dragger, point) : nullptr;
}

// ---- Drag-and-drop properties
// Record: version (16), margins left, top, right, bottom (32 each), sources mask (32),
// capacity (16), count (16), then the entries: gives, takes, name count (16), 32 units.

VDragDropProperties::VDragDropProperties() : fBlock(kHeaderSize + kEntrySize, 0) {
  SetInt16At(0, 1);
  SetInt16At(22, 1);
}

int32_t VDragDropProperties::Int32At(size_t offset) const {
  int32_t v = 0;
  std::memcpy(&v, fBlock.data() + offset, sizeof v);
  return v;
}
void VDragDropProperties::SetInt32At(size_t offset, int32_t value) {
  std::memcpy(fBlock.data() + offset, &value, sizeof value);
}
int16_t VDragDropProperties::Int16At(size_t offset) const {
  int16_t v = 0;
  std::memcpy(&v, fBlock.data() + offset, sizeof v);
  return v;
}
void VDragDropProperties::SetInt16At(size_t offset, int16_t value) {
  std::memcpy(fBlock.data() + offset, &value, sizeof value);
}

void VDragDropProperties::AddFlags(int32_t bits) { SetInt32At(18, Int32At(18) | bits); }
int32_t VDragDropProperties::GetFlags() const { return Int32At(18); }

void VDragDropProperties::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetInt32At(2, left);
  SetInt32At(6, top);
  SetInt32At(10, right);
  SetInt32At(14, bottom);
}

void VDragDropProperties::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = Int32At(2);
  top = Int32At(6);
  right = Int32At(10);
  bottom = Int32At(14);
}

int32_t VDragDropProperties::GetKindCount() const { return Int16At(24); }
int32_t VDragDropProperties::GetCapacity() const { return Int16At(22); }
bool VDragDropProperties::Gives(int32_t index) const { return Entry(index)[0] != 0; }
bool VDragDropProperties::Takes(int32_t index) const { return Entry(index)[1] != 0; }

void VDragDropProperties::GetKindName(int32_t index, VString& name) const {
  const uint8_t* e = Entry(index);
  int16_t count = 0;
  std::memcpy(&count, e + 2, sizeof count);
  char16_t units[kNameUnits] = {};
  std::memcpy(units, e + 4, sizeof units);
  name.FromUniChars(units, 0, std::clamp<int32_t>(count, 0, kNameUnits), nullptr);
}

bool VDragDropProperties::NameEquals(int32_t index, const VString& name) const {
  VStr<kNameUnits> stored;
  GetKindName(index, stored);
  return VString::Compare(stored, name, true) == 0;
}

int32_t VDragDropProperties::FindKind(const VString& name) const {
  // Names are stored cut to 32 units and compare as cut.
  VStr<kNameUnits> cut;
  cut.FromUniChars(nullptr, 0, 0, nullptr);
  for (int32_t i = 1; i <= std::min(name.GetLength(), kNameUnits); ++i) cut.AppendUniChar(name.GetUniChar(i));
  for (int32_t i = 1, n = GetKindCount(); i <= n; ++i) {
    if (NameEquals(i, cut)) return i;
  }
  return 0;
}

bool VDragDropProperties::AddKind(bool gives, bool takes, const VString& name) {
  if (int32_t i = FindKind(name); i != 0) {
    uint8_t* e = Entry(i);
    e[0] = uint8_t(e[0] | (gives ? 1 : 0));
    e[1] = uint8_t(e[1] | (takes ? 1 : 0));
    return true;
  }
  const int32_t count = GetKindCount();
  if (count >= INT16_MAX) return false;
  if (GetCapacity() < count + 1) {
    fBlock.resize(kHeaderSize + kEntrySize * size_t(count + 1), 0);
    SetInt16At(22, int16_t(count + 1));
  }
  SetInt16At(24, int16_t(count + 1));
  uint8_t* e = Entry(count + 1);
  std::memset(e, 0, kEntrySize);
  e[0] = gives ? 1 : 0;
  e[1] = takes ? 1 : 0;
  const int16_t n = int16_t(std::min(name.GetLength(), kNameUnits));
  std::memcpy(e + 2, &n, sizeof n);
  for (int32_t i = 0; i < n; ++i) {
    char16_t u = name.GetUniChar(i + 1);
    std::memcpy(e + 4 + 2 * size_t(i), &u, sizeof u);
  }
  return true;
}

void VDragDropProperties::RemoveKind(int32_t index) {
  const int32_t count = GetKindCount();
  if (index < 1 || index > count) return;
  std::memmove(Entry(index), Entry(index) + kEntrySize, kEntrySize * size_t(count - index));
  std::memset(Entry(count), 0, kEntrySize);
  SetInt16At(24, int16_t(count - 1));
}

void VDragDropProperties::ClearDropKinds() {
  for (;;) {
    int32_t found = 0;
    for (int32_t i = 1, n = GetKindCount(); i <= n && found == 0; ++i) {
      if (Takes(i)) found = i;
    }
    if (found == 0) return;
    if (Gives(found)) {
      Entry(found)[1] = 0;
    } else {
      RemoveKind(found);
    }
  }
}

bool VDragDropProperties::Accepts(const VDragger* dragger) const {
  if (dragger == nullptr) return false;
  const VDragDropProperties* source = dragger->GetDragProperties();
  if (source == nullptr && dragger->GetSource() != nullptr) source = dragger->GetSource()->GetDragDropProperties();
  if ((GetFlags() & dragger->GetSourceMask()) == 0 || source == nullptr) return false;
  for (int32_t i = 1, n = GetKindCount(); i <= n; ++i) {
    if (!Takes(i)) continue;
    VStr<kNameUnits> name;
    GetKindName(i, name);
    for (int32_t j = 1, m = source->GetKindCount(); j <= m; ++j) {
      if (source->Gives(j) && source->NameEquals(j, name)) return true;
    }
  }
  return false;
}

// ---- Dragger

VDragger::VDragger(VFrame* source, const VClic& click) : fStartClick(click), fSource(source) {
  fStartX = click.GetX();
  fStartY = click.GetY();
  fDragCursor = fSavedCursor = gCursor != nullptr ? gCursor->GetCursorID() : 0;
}

VDragger::VDragger() : fTracking(true), fFeedback(false) {
  fDragCursor = fSavedCursor = gCursor != nullptr ? gCursor->GetCursorID() : 0;
}

VDragger::~VDragger() { delete fLocator; }

void VDragger::SetLocator(VDropFrameLocator* locator) {
  if (locator == fLocator) return;
  delete fLocator;
  fLocator = locator;
}

void VDragger::SetAutoScrollView(VScrolledView* view, bool noHorizontal, bool noVertical) {
  fAutoScrollView = view;
  fNoHorizontalScroll = noHorizontal;
  fNoVerticalScroll = noVertical;
}

void VDragger::SetDragCursor(int32_t id) {
  fDragCursor = id;
  if (fTracking && gCursor != nullptr) gCursor->SetCursorID(id, false);
}

void VDragger::SetTarget(VFrame* frame, const VPoint& point) {
  fTarget = frame;
  fTargetX = point.GetX();
  fTargetY = point.GetY();
}

VFrame* VDragger::GetTarget(VPoint& point) const {
  point.SetPosTo(fTargetX, fTargetY);
  return fTarget;
}

namespace {
void AddSpace(const VFrame* frame, int32_t space, int32_t& x, int32_t& y) {
  if (frame == nullptr) return;
  if (space == 1) {
    x += frame->GetAbsoluteX();
    y += frame->GetAbsoluteY();
  } else if (space >= 2) {
    int32_t ox = 0, oy = 0;
    frame->GetGlobalOrigin(ox, oy);
    x += ox;
    y += oy;
  }
}
}  // namespace

void VDragger::GetCurrentPoint(VPoint& point, int32_t space) const {
  if (fTarget == nullptr) {
    point.SetPosTo(fGlobalX, fGlobalY);
    return;
  }
  int32_t x = fTargetX, y = fTargetY;
  AddSpace(fTarget, space, x, y);
  point.SetPosTo(x, y);
}

void VDragger::GetStartPoint(VPoint& point, int32_t space) const {
  int32_t x = fStartX, y = fStartY;
  AddSpace(fSource, space, x, y);
  point.SetPosTo(x, y);
}

VFrame* VDragger::FindTarget(WindowRef window, const VPoint& point) {
  return fLocator != nullptr ? fLocator->FindFrame(window, point) : nullptr;
}

void VDragger::UpdateTarget() {
  WindowRef window = nullptr;
  Point global{int16_t(fGlobalY), int16_t(fGlobalX)};
  FindWindow(global, &window);
  fTarget = nullptr;
  VPoint local;
  if (window != nullptr && WindowLocalPoint(window, fGlobalX, fGlobalY, local)) fTarget = FindTarget(window, local);
  if (fTarget != nullptr) {
    int32_t ox = 0, oy = 0;
    fTarget->GetGlobalOrigin(ox, oy);
    fTargetX = fGlobalX - ox;
    fTargetY = fGlobalY - oy;
  }
}

void VDragger::TrackMouse(bool accelerate) {
  if (fLocator == nullptr) fLocator = new VDropFrameLocator;
  fTracking = true;
  int32_t ox = 0, oy = 0;
  if (fSource != nullptr) fSource->GetGlobalOrigin(ox, oy);
  fStartGlobalX = fGlobalX = ox + fStartX;
  fStartGlobalY = fGlobalY = oy + fStartY;
  UpdateTarget();
  if (gCursor != nullptr) gCursor->SetCursorID(fDragCursor, false);
  DragDropInfo info;
  Begin(info);
  DrawFeedback(false);
  for (int32_t pass = 0; pass < kMaxDragPasses && StillDown(); ++pass) {
    Point mouse{0, 0};
    GetGlobalMouse(&mouse);
    if (mouse.h != fGlobalX || mouse.v != fGlobalY) Step(mouse.h, mouse.v, info, accelerate);
  }
  DrawFeedback(true);
  End(fTarget, info);
  if (fTarget != nullptr) {
    fTarget->MouseMoved(VPoint(fTargetX, fTargetY), true);
  } else if (gCursor != nullptr) {
    gCursor->SetCursorID(fSavedCursor, false);
  }
  fTracking = false;
}

void VDragger::Step(int32_t globalX, int32_t globalY, DragDropInfo& info, bool accelerate) {
  const int32_t oldX = fGlobalX, oldY = fGlobalY;
  fGlobalX = globalX;
  fGlobalY = globalY;
  if (fAutoScrollView != nullptr) {
    int32_t dx = 0, dy = 0;
    ComputeAutoScroll(accelerate, dx, dy);
    if (dx != 0 || dy != 0) AutoScroll(dx, dy);
  }
  VFrame* oldTarget = fTarget;
  fTarget = nullptr;
  fTargetX = fTargetY = -1;
  UpdateTarget();
  Move(oldTarget, fTarget, globalX - oldX, globalY - oldY, info);
}

namespace {
// The scroll amount of one axis: p the pointer, [low, high] the view's edges.
int32_t AxisScroll(int64_t p, int64_t low, int64_t high, bool accelerate, int32_t backPage, int32_t backLine,
                   int32_t forwardPage, int32_t forwardLine) {
  if (accelerate) {
    if (p < low - 104) return -backPage;
    if (p < low - 80) return -(backPage / 2);
    if (p < low - 56) return -(backPage / 4);
    if (p < low - 32) return -(backPage / 8);
    if (p < low) return -backLine;
    if (p > high + 104) return forwardPage;
    if (p > high + 80) return forwardPage / 2;
    if (p > high + 56) return forwardPage / 4;
    if (p > high + 32) return forwardPage / 8;
    if (p > high) return forwardLine;
    return 0;
  }
  if (p < low - 32) return -backPage;
  if (p < low) return -backLine;
  if (p > high + 32) return forwardPage;
  if (p > high) return forwardLine;
  return 0;
}
}  // namespace

void VDragger::ComputeAutoScroll(bool accelerate, int32_t& dx, int32_t& dy) const {
  dx = dy = 0;
  VScrolledView* v = fAutoScrollView;
  if (v == nullptr) return;
  int32_t left = 0, top = 0;
  v->GetGlobalOrigin(left, top);
  const int64_t right = int64_t(left) + v->GetWidth(), bottom = int64_t(top) + v->GetHeight();
  if (fGlobalX >= left && fGlobalX <= right && fGlobalY >= top && fGlobalY <= bottom) return;
  if (!fNoHorizontalScroll) {
    dx = AxisScroll(fGlobalX, left, right, accelerate, v->GetHorizontalPageStep(true), v->GetHorizontalLineStep(true),
                    v->GetHorizontalPageStep(false), v->GetHorizontalLineStep(false));
  }
  if (!fNoVerticalScroll) {
    dy = AxisScroll(fGlobalY, top, bottom, accelerate, v->GetVerticalPageStep(true), v->GetVerticalLineStep(true),
                    v->GetVerticalPageStep(false), v->GetVerticalLineStep(false));
  }
  if (dx < 0 && v->GetOriginX() == 0) dx = 0;
  if (dx > 0 && int64_t(v->GetWidth()) + v->GetOriginX() >= v->GetExtentWidth()) dx = 0;
  if (dy < 0 && v->GetOriginY() == 0) dy = 0;
  if (dy > 0 && int64_t(v->GetHeight()) + v->GetOriginY() >= v->GetExtentHeight()) dy = 0;
}

bool VDragger::AutoScroll(int32_t dx, int32_t dy) {
  if (fAutoScrollView == nullptr) return false;
  if (fFeedback) DrawFeedback(true);
  const bool answer = fAutoScrollView->HandleMessage(nullptr, kMsgScrollBoth, PackMessageHalves(int16_t(dx), int16_t(dy)));
  if (fFeedback) DrawFeedback(false);
  return answer;
}

// ---- Drag-and-drop dragger

VDragDropDragger::VDragDropDragger(intptr_t dragContext) : fDragContext(dragContext) { fDragMode = 3; }

VDragDropDragger* VDragDropDragger::FromDragRecord(const uint8_t* record) {
  intptr_t context = 0;
  int32_t mask = 0;
  std::memcpy(&context, record + 78, sizeof context);
  std::memcpy(&mask, record + 82 + sizeof(intptr_t) - 4, sizeof mask);
  auto* dragger = new VDragDropDragger(context);
  dragger->fSourceMask = mask;
  return dragger;
}

VDragDropDragger* VDragDropDragger::FromFeedbackRecord(const uint8_t* record) {
  intptr_t context = 0;
  int32_t mask = 0;
  std::memcpy(&mask, record, sizeof mask);
  std::memcpy(&context, record + 18, sizeof context);
  auto* dragger = new VDragDropDragger(context);
  dragger->fSourceMask = mask;
  std::memcpy(dragger->fDragRect, record + 4, sizeof dragger->fDragRect);
  return dragger;
}

VDragDropDragger::~VDragDropDragger() { delete fDragProperties; }

void VDragDropDragger::SetDragProperties(VDragDropProperties* properties) {
  if (properties == fDragProperties) return;
  delete fDragProperties;
  fDragProperties = properties;
}

VFrame* VDragDropDragger::FindTarget(WindowRef window, const VPoint& point) {
  if (fLocator == nullptr) fLocator = new VDropFrameLocator;
  return fLocator->FindDropFrame(this, window, point);
}

void VDragDropDragger::SendDragEvent(VFrame* frame, int32_t screenX, int32_t screenY, int32_t phase,
                                     DragDropInfo& info) {
  if (frame == nullptr) return;
  int32_t ox = 0, oy = 0;
  frame->GetGlobalOrigin(ox, oy);
  frame->ShowDropFeedback(this, VPoint(screenX - ox, screenY - oy), phase, info);
}

void VDragDropDragger::Begin(DragDropInfo& info) {
  if (fFeedback) SetDragCursor(601);
  UpdateTarget();
  if (fTarget != nullptr) SendDragEvent(fTarget, fGlobalX, fGlobalY, 0, info);
}

void VDragDropDragger::Move(VFrame* oldTarget, VFrame* newTarget, int32_t dx, int32_t dy, DragDropInfo& info) {
  if (fFeedback) DrawFeedback(true);
  const bool inRect = fGlobalX >= fDragRect[1] && fGlobalX < fDragRect[3] && fGlobalY >= fDragRect[0] &&
                      fGlobalY < fDragRect[2];
  if (oldTarget == newTarget && inRect) {
    SendDragEvent(newTarget, fGlobalX, fGlobalY, 2, info);
  } else {
    if (oldTarget != nullptr) SendDragEvent(oldTarget, fGlobalX - dx, fGlobalY - dy, 1, info);
    if (newTarget != nullptr) SendDragEvent(newTarget, fGlobalX, fGlobalY, 0, info);
  }
  if (fFeedback) DrawFeedback(false);
}

void VDragDropDragger::End(VFrame* target, DragDropInfo& info) {
  if (target == nullptr) return;
  SendDragEvent(target, fGlobalX, fGlobalY, 1, info);
  int32_t ox = 0, oy = 0;
  target->GetGlobalOrigin(ox, oy);
  target->ReceiveDrop(this, VPoint(fGlobalX - ox, fGlobalY - oy), info);
}

}  // namespace oldmosa
