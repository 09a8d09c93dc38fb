// Screens, windows, the timeline and the event queue of the window server.
#include "platform/wm/WindowServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/wm/KeyCodes.h"

namespace wm {

bool EventMatchesMask(int16_t what, uint32_t mask) {
  if (what >= 0 && what < 16) return (mask >> what) & 1;
  if (what == kHighLevelEvent) return mask & kHighLevelEventMask;
  return (mask & 0xFFFF) == 0xFFFF;
}

WindowServer& WindowServer::shared() {
  static WindowServer* server = new WindowServer();  // lives as long as the program
  return *server;
}

WindowServer::WindowServer() { reset(); }

void WindowServer::reset() {
  for (auto& [id, w] : fWindows)
    if (fHooks) fHooks->windowDisposed(*w);
  fWindows.clear();
  fOrder.clear();  // ids are never reused, so stale references find nothing
  fUserFocus = 0;
  Screen main;
  main.frame = {0, 0, 1024, 768};
  main.menuBarHeight = 22;
  main.visible = {0, 22, 1024, 768};
  fScreens = {main};
  fMenuBarVisible = true;
  fNow = 0;
  fTimeline.clear();
  fMouse = {};
  fButton = false;
  fModifiers = 0;
  fKeys = {};
  fPastEnd = 0;
  fOverrunLimit = 1000000;
  fQueue.clear();
  fSystemMask = kEveryEvent & ~uint32_t(kKeyUpMask);
  fLastWheelAxis = 1;
  fMenus.clear();
  fMenuBar.clear();
  fHierMenus.clear();
  fHilitedMenu = 0;
  fRootMenu = 0;
  fLastMenuWindows.clear();
  fMenuShown = nullptr;
  fTextWidth = nullptr;
  fCursor.reset();
}

// ---------------------------------------------------------------- screens

void WindowServer::setScreens(std::vector<Screen> screens) {
  if (screens.empty()) return;
  fScreens = std::move(screens);
}

Rect WindowServer::menuBarRect() const {
  const Rect& f = mainScreen().frame;
  return {f.left, f.top, f.right, f.top + menuBarHeight()};
}

const Screen& WindowServer::screenOfRect(const Rect& r) const {
  const Screen* best = &fScreens.front();
  int64_t bestArea = 0;
  for (const Screen& s : fScreens) {
    int64_t a = s.frame.intersect(r).area();
    if (a > bestArea) {
      bestArea = a;
      best = &s;
    }
  }
  return *best;
}

// ---------------------------------------------------------------- windows

WindowId WindowServer::createWindow(int16_t windowClass, uint32_t attributes, const Rect& content) {
  auto w = std::make_unique<Window>();
  w->id = fNextWindow++;
  w->windowClass = windowClass;
  w->attributes = attributes;
  w->content = content;
  w->userState = content;
  w->layer = LayerOfClass(windowClass);
  w->modal = ClassIsModal(windowClass);
  // A new window owes the drawing of its whole content.
  w->update.add({0, 0, content.width(), content.height()});
  w->updatePending = !w->update.empty();
  w->canvas = gfx::Canvas::create(std::max(content.width(), 1), std::max(content.height(), 1));
  WindowId id = w->id;
  Window& ref = *w;
  fWindows[id] = std::move(w);
  fOrder.push_back(id);
  restack(id, true);
  if (fHooks) fHooks->windowCreated(ref);
  return id;
}

void WindowServer::disposeWindow(WindowId id) {
  auto it = fWindows.find(id);
  if (it == fWindows.end()) return;
  if (fHooks) fHooks->windowDisposed(*it->second);
  fWindows.erase(it);
  fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
  if (fUserFocus == id) fUserFocus = 0;
  // Update events already queued for it are dropped.
  std::erase_if(fQueue, [id](const Queued& q) { return q.record.what == kUpdateEvent && q.record.message == id; });
  rehilite();
}

Window* WindowServer::window(WindowId id) {
  auto it = fWindows.find(id);
  return it == fWindows.end() ? nullptr : it->second.get();
}

WindowId WindowServer::frontWindow() const {
  for (WindowId id : fOrder) {
    const Window& w = *fWindows.at(id);
    if (w.visible && w.layer != kMenuLayer) return id;
  }
  return 0;
}

WindowId WindowServer::frontNonFloatingWindow() const {
  for (WindowId id : fOrder) {
    const Window& w = *fWindows.at(id);
    if (w.visible && (w.layer == kDocumentLayer || w.layer == kModalLayer)) return id;
  }
  return 0;
}

// Moves a window to the front (or back) of its layer.
void WindowServer::restack(WindowId id, bool front) {
  Window* w = window(id);
  if (!w) return;
  fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
  auto pos = fOrder.begin();
  if (front) {
    while (pos != fOrder.end() && fWindows[*pos]->layer > w->layer) ++pos;
  } else {
    while (pos != fOrder.end() && fWindows[*pos]->layer >= w->layer) ++pos;
  }
  fOrder.insert(pos, id);
  rehilite();
}

// The front document or modal window is hilited; floating windows always are.
void WindowServer::rehilite() {
  WindowId front = frontNonFloatingWindow();
  for (auto& [id, w] : fWindows) {
    if (w->layer == kDocumentLayer || w->layer == kModalLayer) w->hilited = id == front;
    else if (w->layer == kFloatingLayer || w->layer == kUtilityLayer) w->hilited = w->visible;
  }
}

void WindowServer::showWindow(WindowId id) {
  if (Window* w = window(id)) {
    // A window coming into view owes the drawing of its whole content.
    if (!w->visible) invalidate(id, Rect{0, 0, w->content.width(), w->content.height()});
    w->visible = true;
    rehilite();
  }
}

void WindowServer::hideWindow(WindowId id) {
  if (Window* w = window(id)) {
    w->visible = false;
    rehilite();
  }
}

void WindowServer::selectWindow(WindowId id) { restack(id, true); }

void WindowServer::sendBehind(WindowId id, WindowId behind) {
  if (!window(id)) return;
  if (behind == 0 || !window(behind)) {
    restack(id, false);
    return;
  }
  fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
  auto pos = std::find(fOrder.begin(), fOrder.end(), behind);
  fOrder.insert(pos == fOrder.end() ? pos : pos + 1, id);
  rehilite();
}

// Windows keep their pixels (each has its own buffer), so moving uncovers nothing to redraw.
void WindowServer::moveWindow(WindowId id, int32_t left, int32_t top) {
  if (Window* w = window(id)) w->content = w->content.offset(left - w->content.left, top - w->content.top);
}

// Growing owes the drawing of the new strips only.
void WindowServer::sizeWindow(WindowId id, int32_t width, int32_t height) {
  Window* w = window(id);
  if (!w) return;
  width = std::max(width, 0);
  height = std::max(height, 0);
  Rect old{0, 0, w->content.width(), w->content.height()};
  w->content.right = w->content.left + width;
  w->content.bottom = w->content.top + height;
  w->update.intersect({0, 0, width, height});
  UpdateArea grown;
  grown.add({0, 0, width, height});
  grown.subtract(old);
  if (!grown.empty()) invalidate(id, grown);
  if (w->update.empty()) w->updatePending = false;
  // New pixels keep the old ones at the top-left; the canvas object stays (ports point at it).
  if (auto canvas = gfx::Canvas::create(std::max(width, 1), std::max(height, 1))) {
    if (w->canvas) {
      gfx::Canvas& was = *w->canvas;
      gfx::IntRect keep{0, 0, std::min(width, old.width()), std::min(height, old.height())};
      if (!keep.empty()) canvas->copyBits(was, keep.offset(was.originX(), was.originY()), keep, gfx::kSrcCopy);
      canvas->pen = was.pen;
      canvas->backPattern = was.backPattern;
      canvas->fillPattern = was.fillPattern;
      canvas->fore = was.fore;
      canvas->back = was.back;
      canvas->hilite = was.hilite;
      canvas->opColor = was.opColor;
      canvas->text = was.text;
      canvas->engine = was.engine;
      canvas->recorder = was.recorder;
      canvas->setOrigin(was.originX(), was.originY());
      canvas->setClip(was.clip());
      was = std::move(*canvas);
    } else {
      w->canvas = std::move(canvas);
    }
  }
  if (fHooks) fHooks->windowResized(*w);
}

void WindowServer::collapseWindow(WindowId id, bool collapse) {
  if (Window* w = window(id)) w->collapsed = collapse;
}

int16_t WindowServer::findWindow(Point where, WindowId* id) const {
  if (id) *id = 0;
  if (menuBarRect().contains(where)) return inMenuBar;
  for (WindowId wid : fOrder) {
    const Window& w = *fWindows.at(wid);
    if (!w.visible || w.layer == kMenuLayer || !w.structure().contains(where)) continue;
    if (id) *id = wid;
    if (w.titleBar().contains(where)) {
      for (int16_t part : {inGoAway, inCollapseBox, inZoomOut})
        if (w.hasPart(part) && w.partRect(part).contains(where))
          return part == inZoomOut && w.inStandardState ? int16_t(inZoomIn) : part;
      return inDrag;
    }
    if (w.hasPart(inGrow) && w.partRect(inGrow).contains(where)) return inGrow;
    return inContent;
  }
  return inDesk;
}

void WindowServer::zoomWindow(WindowId id, int16_t part) {
  Window* w = window(id);
  if (!w) return;
  Rect target;
  if (part == inZoomIn || (part != inZoomOut && w->inStandardState)) {
    target = w->userState;
    w->inStandardState = false;
  } else {
    w->userState = w->content;
    target = screenOfRect(w->structure()).visible;
    target.top += w->titleBarHeight();
    w->inStandardState = true;
  }
  moveWindow(id, target.left, target.top);
  sizeWindow(id, target.width(), target.height());
}

void WindowServer::invalidate(WindowId id, const Rect& local) {
  Window* w = window(id);
  if (!w) return;
  Rect r = local.intersect({0, 0, w->content.width(), w->content.height()});
  if (r.empty()) return;
  w->update.add(r);
  w->updatePending = true;
}

void WindowServer::invalidate(WindowId id, const UpdateArea& local) {
  for (const Rect& r : local.rects()) invalidate(id, r);
}

void WindowServer::validate(WindowId id, const Rect& local) {
  Window* w = window(id);
  if (!w) return;
  w->update.subtract(local);
  if (w->update.empty()) w->updatePending = false;
}

void WindowServer::validate(WindowId id, const UpdateArea& local) {
  for (const Rect& r : local.rects()) validate(id, r);
}

UpdateArea WindowServer::beginUpdate(WindowId id) {
  Window* w = window(id);
  if (!w) return {};
  UpdateArea area = w->update;
  w->update.clear();
  w->updatePending = false;
  return area;
}

Rect WindowServer::dragBounds() const {
  Rect all;
  for (const Screen& s : fScreens) all = all.unite(s.frame);
  all.top = std::max(all.top, menuBarRect().bottom);
  return all;
}

bool WindowServer::dragWindow(WindowId id, Point start, const Rect* limit) {
  Window* w = window(id);
  if (!w) return false;
  if (!(fModifiers & kCmdKey)) selectWindow(id);
  Rect bounds = limit && !limit->empty() ? *limit : dragBounds();
  Rect origin = w->content;
  auto follow = [&] {
    Point m{std::clamp(fMouse.h, bounds.left, bounds.right - 1), std::clamp(fMouse.v, bounds.top, bounds.bottom - 1)};
    moveWindow(id, origin.left + m.h - start.h, origin.top + m.v - start.v);
  };
  while (stillDown()) follow();
  follow();
  return !(window(id)->content == origin);
}

bool WindowServer::trackBox(WindowId id, Point start, int16_t part) {
  Window* w = window(id);
  if (!w) return false;
  while (stillDown()) {
  }
  w = window(id);
  return w && w->partRect(part).contains(fMouse);
}

bool WindowServer::growWindow(WindowId id, Point start, Point minSize, Point maxSize, bool apply, Rect* newContent) {
  Window* w = window(id);
  if (!w) return false;
  Rect origin = w->content;
  Rect result = origin;
  auto follow = [&] {
    int32_t width = std::clamp(origin.width() + fMouse.h - start.h, minSize.h, std::max(minSize.h, maxSize.h));
    int32_t height = std::clamp(origin.height() + fMouse.v - start.v, minSize.v, std::max(minSize.v, maxSize.v));
    result = Rect::FromSize(origin.left, origin.top, width, height);
  };
  while (stillDown()) follow();
  follow();
  if (newContent) *newContent = result;
  if (apply && !(result == origin)) sizeWindow(id, result.width(), result.height());
  return !(result == origin);
}

// ---------------------------------------------------------------- timeline

void WindowServer::runScript(const InputScript& script) {
  uint32_t t = fTimeline.empty() ? fNow : std::max(fNow, fTimeline.back().time);
  for (const InputSample& s : script.samples()) {
    t += s.delay;
    fTimeline.push_back({t, s});
  }
}

uint16_t WindowServer::modifiers() const {
  return uint16_t(fModifiers | (fButton ? 0 : kButtonStateUp));
}

void WindowServer::queue(int16_t what, uint32_t message, int16_t wheelAxis) {
  if (!EventMatchesMask(what, fSystemMask) && what != kWheelEvent) return;
  Queued q;
  q.record.what = what;
  q.record.message = message;
  q.record.when = fNow;
  q.record.where = fMouse;
  q.record.modifiers = modifiers();
  q.wheelAxis = wheelAxis;
  fQueue.push_back(q);
}

// Sets the input state to a sample and queues the events its changes make.
void WindowServer::apply(const InputSample& s) {
  if (!(s.where == fMouse)) fCursor.mouseMoved();
  fMouse = s.where;
  fModifiers = s.modifiers & (kCmdKey | kShiftKey | kOptionKey | kControlKey | kAlphaLock);
  fKeys.set(kVK_Command, fModifiers & kCmdKey);
  fKeys.set(kVK_Shift, fModifiers & kShiftKey);
  fKeys.set(kVK_Option, fModifiers & kOptionKey);
  fKeys.set(kVK_Control, fModifiers & kControlKey);
  fKeys.set(kVK_CapsLock, fModifiers & kAlphaLock);
  if (s.button != fButton) {
    fButton = s.button;
    queue(fButton ? kMouseDown : kMouseUp, 0);
  }
  switch (s.action) {
    case InputSample::kKeyDown:
      fKeys.set(s.keyCode, true);
      queue(kKeyDown, uint32_t(s.keyCode) << 8 | s.charCode);
      break;
    case InputSample::kKeyUp:
      fKeys.set(s.keyCode, false);
      queue(kKeyUp, uint32_t(s.keyCode) << 8 | s.charCode);
      break;
    case InputSample::kWheel: {
      // A handler of the window under the mouse may take the turn; otherwise it is queued.
      WindowId over = 0;
      findWindow(fMouse, &over);
      Window* w = window(over);
      if (w && w->wheelHandler && w->wheelHandler(s.wheelAxis, s.wheelDelta, fMouse)) break;
      queue(kWheelEvent, uint32_t(s.wheelDelta), s.wheelAxis);
      break;
    }
    default:
      break;
  }
}

// Past the end of the script the user lets go: button up, keys and modifiers released.
void WindowServer::releaseAfterEnd() {
  ++fPastEnd;
  if (fPastEnd > fOverrunLimit) {
    std::fprintf(stderr, "wm: the input script ended %llu polls ago and the program still waits for input\n",
                 static_cast<unsigned long long>(fPastEnd - 1));
    std::abort();
  }
  if (fButton) {
    fButton = false;
    queue(kMouseUp, 0);
  }
  fModifiers = 0;
  fKeys = {};
}

bool WindowServer::poll() {
  if (fTimeline.empty()) {
    ++fNow;
    releaseAfterEnd();
    return false;
  }
  TimedSample t = std::move(fTimeline.front());
  fTimeline.pop_front();
  fNow = std::max(fNow + 1, t.time);
  if (t.sample.action == InputSample::kPopUpChoice) return true;  // no menu to answer: dropped
  apply(t.sample);
  return true;
}

void WindowServer::delay(uint32_t ticks) {
  uint32_t target = fNow + ticks;
  while (!fTimeline.empty() && fTimeline.front().time <= target) {
    fNow = std::max(fNow, fTimeline.front().time);
    InputSample s = std::move(fTimeline.front().sample);
    fTimeline.pop_front();
    if (s.action != InputSample::kPopUpChoice) apply(s);
  }
  fNow = target;
}

static bool IsMouseEvent(const EventRecord& e) { return e.what == kMouseDown || e.what == kMouseUp; }

bool WindowServer::stillDown() {
  poll();
  if (!fButton) return false;
  for (const Queued& q : fQueue)
    if (IsMouseEvent(q.record)) return false;
  return true;
}

bool WindowServer::waitMouseUp() {
  bool down = stillDown();
  if (!down) {
    auto it = std::find_if(fQueue.begin(), fQueue.end(), [](const Queued& q) { return q.record.what == kMouseUp; });
    if (it != fQueue.end()) fQueue.erase(it);
  }
  return down;
}

bool WindowServer::button() {
  poll();
  return fButton;
}

KeyMap WindowServer::getKeys() {
  poll();
  return fKeys;
}

// ---------------------------------------------------------------- events

int16_t WindowServer::postEvent(int16_t what, uint32_t message) {
  if (!EventMatchesMask(what, fSystemMask)) return 1;  // evtNotEnb
  queue(what, message);
  return 0;
}

void WindowServer::postEventRecord(const EventRecord& event) {
  Queued q;
  q.record = event;
  fQueue.push_back(q);
}

EventRecord WindowServer::nullEvent() const {
  EventRecord e;
  e.when = fNow;
  e.where = fMouse;
  e.modifiers = modifiers();
  return e;
}

bool WindowServer::takeQueued(uint32_t mask, EventRecord* event, bool remove) {
  for (auto it = fQueue.begin(); it != fQueue.end(); ++it) {
    if (!EventMatchesMask(it->record.what, mask)) continue;
    if (event) *event = it->record;
    if (remove) {
      if (it->record.what == kWheelEvent) fLastWheelAxis = it->wheelAxis;
      fQueue.erase(it);
    }
    return true;
  }
  return false;
}

// Update events come after every queued event, front window first, once per invalidation.
bool WindowServer::takeUpdate(uint32_t mask, EventRecord* event) {
  if (!(mask & kUpdateMask)) return false;
  for (WindowId id : fOrder) {
    Window& w = *fWindows[id];
    if (!w.visible || !w.updatePending || w.update.empty()) continue;
    w.updatePending = false;
    if (event) {
      *event = nullEvent();
      event->what = kUpdateEvent;
      event->message = id;
    }
    return true;
  }
  return false;
}

bool WindowServer::getNextEvent(uint32_t mask, EventRecord* event) { return waitNextEvent(mask, event, 0); }

bool WindowServer::waitNextEvent(uint32_t mask, EventRecord* event, uint32_t sleep) {
  EventRecord scratch;
  if (!event) event = &scratch;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (takeQueued(mask, event, true) || takeUpdate(mask, event)) return true;
    if (attempt == 0 && !poll()) {
      // The script is over: a front modal window gets a cancel (tips and palettes above it do not count).
      WindowId front = frontNonFloatingWindow();
      Window* w = window(front);
      if (w && w->modal && (mask & kKeyDownMask)) {
        *event = nullEvent();
        event->what = kKeyDown;
        event->message = uint32_t(kVK_Escape) << 8 | 0x1B;
        return true;
      }
    }
  }
  *event = nullEvent();
  return false;
}

bool WindowServer::eventAvail(uint32_t mask, EventRecord* event) {
  EventRecord scratch;
  if (!event) event = &scratch;
  if (takeQueued(mask, event, false)) return true;
  poll();
  if (takeQueued(mask, event, false)) return true;
  for (WindowId id : fOrder) {
    Window& w = *fWindows[id];
    if ((mask & kUpdateMask) && w.visible && w.updatePending && !w.update.empty()) {
      *event = nullEvent();
      event->what = kUpdateEvent;
      event->message = id;
      return true;
    }
  }
  *event = nullEvent();
  return false;
}

// Removes events of whichMask up to the first event of stopMask.
void WindowServer::flushEvents(uint32_t whichMask, uint32_t stopMask) {
  for (auto it = fQueue.begin(); it != fQueue.end();) {
    if (EventMatchesMask(it->record.what, stopMask)) break;
    if (EventMatchesMask(it->record.what, whichMask)) it = fQueue.erase(it);
    else ++it;
  }
}

}  // namespace wm
