// Our theme module: fixed colours, fonts and metrics; simple deterministic drawing into the
// current port's canvas, each call logged to the canvas's recorder.
#include "platform/mac/controls/Appearance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/mac/controls/ControlLook.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/GrafPort.h"

namespace mac {

namespace {

AppearanceSettings& Settings() {
  static AppearanceSettings settings;
  return settings;
}

}  // namespace

void SetAppearanceSettings(const AppearanceSettings& settings) { Settings() = settings; }
const AppearanceSettings& GetAppearanceSettings() { return Settings(); }

}  // namespace mac

namespace {

constexpr uint32_t kThemeFace = 0xFFE8E8E8;
constexpr uint32_t kThemePressedFace = 0xFFA8A8A8;
constexpr uint32_t kThemeEdge = 0xFF6E6E6E;
constexpr uint32_t kThemeInactiveEdge = 0xFFB4B4B4;
constexpr uint32_t kThemeMark = 0xFF202020;
constexpr uint32_t kThemeTrack = 0xFFDADADA;
constexpr uint32_t kThemeThumb = 0xFF8CA0C8;
constexpr uint32_t kThemeThumbPressed = 0xFF50648C;
constexpr uint32_t kThemeFocus = 0xFF6C90D0;
constexpr uint32_t kThemeMenu = 0xFFF0F0F0;
constexpr uint32_t kThemeMenuSelected = 0xFF3C64B4;

// The canvas a Control Manager drawing hook was given; else the current port's.
gfx::Canvas* gHookCanvas = nullptr;

gfx::Canvas* CurrentCanvas() {
  if (gHookCanvas != nullptr) return gHookCanvas;
  GrafPtr port = nullptr;
  GetPort(&port);
  return port != nullptr ? port->canvas : nullptr;
}

gfx::IntRect ToIntRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::string RectText(const Rect& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return buffer;
}

void Log(gfx::Canvas& c, const std::string& line) {
  if (c.recorder != nullptr) c.recorder->log(line);
}

// Paints or frames in a colour, keeping the port's colour and pen.
void Shape(gfx::Canvas& c, gfx::Verb verb, const gfx::IntRect& r, uint32_t argb) {
  if (r.empty()) return;
  const gfx::RGB16 fore = c.fore;
  const gfx::PenState pen = c.pen;
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.pen.width = c.pen.height = 1;
  c.drawRect(verb, r);
  c.fore = fore;
  c.pen = pen;
}

void Paint(gfx::Canvas& c, const gfx::IntRect& r, uint32_t argb) { Shape(c, gfx::Verb::kPaint, r, argb); }
void Frame(gfx::Canvas& c, const gfx::IntRect& r, uint32_t argb) { Shape(c, gfx::Verb::kFrame, r, argb); }

gfx::IntRect Inset(const gfx::IntRect& r, int32_t d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

RGBColor FromArgb(uint32_t argb) {
  const gfx::RGB16 c = gfx::RGB16::fromArgb(argb);
  return RGBColor{c.red, c.green, c.blue};
}

// A small triangle pointing in the direction (0 left, 1 right, 2 up, 3 down) centred in r.
void Triangle(gfx::Canvas& c, const gfx::IntRect& r, int direction, uint32_t argb) {
  const int32_t cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
  for (int32_t k = 0; k < 4; ++k) {
    gfx::IntRect line;
    switch (direction) {
      case 0: line = {cx - 2 + k, cy - k, cx - 1 + k, cy + k + 1}; break;
      case 1: line = {cx + 1 - k, cy - k, cx + 2 - k, cy + k + 1}; break;
      case 2: line = {cx - k, cy - 2 + k, cx + k + 1, cy - 1 + k}; break;
      default: line = {cx - k, cy + 1 - k, cx + k + 1, cy + 2 - k}; break;
    }
    Paint(c, line, argb);
  }
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
  if (response == nullptr) return paramErr;
  const mac::AppearanceSettings& s = mac::GetAppearanceSettings();
  if (selector == 'appr') {
    if (!s.present) return -5551;  // gestaltUndefSelectorErr
    *response = 1;
    return noErr;
  }
  if (selector == 'apvr') {
    if (!s.present) return -5551;
    *response = s.version;
    return noErr;
  }
  return -5551;
}

void LMGetHiliteRGB(RGBColor* color) {
  if (color != nullptr) *color = mac::GetAppearanceSettings().hilite;
}

OSStatus GetThemeAccentColors(CTabHandle* colors) {
  if (colors == nullptr) return paramErr;
  *colors = nullptr;
  const mac::AppearanceSettings& s = mac::GetAppearanceSettings();
  if (!s.present || s.accentCount <= 0) return -30560;  // appearanceBadBrushIndexErr
  const int32_t count = std::min(s.accentCount, 8);
  Handle h = NewHandleClear(Size(sizeof(ColorTable) + sizeof(ColorSpec) * size_t(count)));
  if (h == nullptr) return memFullErr;
  auto* table = reinterpret_cast<ColorTable*>(*h);
  table->ctSize = int16_t(count - 1);
  for (int32_t i = 0; i < count; ++i) table->ctTable[i] = ColorSpec{int16_t(i), s.accents[i]};
  *colors = reinterpret_cast<CTabHandle>(h);
  return noErr;
}

OSStatus GetThemeMetric(ThemeMetric metric, SInt32* value) {
  if (value == nullptr) return paramErr;
  switch (metric) {
    case kThemeMetricScrollBarWidth: *value = 16; return noErr;
    case kThemeMetricListHeaderHeight: *value = 18; return noErr;
    case kThemeMetricDisclosureTriangleHeight:
    case kThemeMetricDisclosureTriangleWidth: *value = 12; return noErr;
    default: return -30566;  // themeBadMetricErr
  }
}

OSStatus GetThemeScrollBarThumbStyle(uint16_t* style) {
  if (style == nullptr) return paramErr;
  *style = mac::GetAppearanceSettings().proportionalThumb ? 1 : 0;
  return noErr;
}

OSStatus GetThemeScrollBarArrowStyle(uint16_t* style) {
  if (style == nullptr) return paramErr;
  *style = mac::GetAppearanceSettings().arrowsTogether ? 1 : 0;
  return noErr;
}

OSStatus GetThemeBrushAsColor(ThemeBrush brush, int16_t, Boolean, RGBColor* color) {
  if (color == nullptr) return paramErr;
  switch (brush) {
    case 1: *color = FromArgb(0xFFECECEC); return noErr;   // dialog background, active
    case -1: *color = FromArgb(0xFF000000); return noErr;  // black
    case -2: *color = FromArgb(0xFFFFFFFF); return noErr;  // white
    case -4: *color = FromArgb(0xFF5A5A5A); return noErr;  // primary highlight
    case -5: *color = FromArgb(0xFFB4C8EC); return noErr;  // secondary highlight
    default: *color = FromArgb(0xFFECECEC); return noErr;
  }
}

OSStatus GetThemeTextColor(ThemeTextColor color, int16_t, Boolean, RGBColor* out) {
  if (out == nullptr) return paramErr;
  switch (color) {
    case 32:
    case 35: *out = FromArgb(0xFFFFFFFF); return noErr;  // selected menu text
    case 33:
    case 36: *out = FromArgb(0xFF8C8C8C); return noErr;  // disabled menu text
    case 2: *out = FromArgb(0xFF7F7F7F); return noErr;   // inactive dialog text
    default: *out = FromArgb(0xFF000000); return noErr;
  }
}

OSStatus GetThemeFont(ThemeFontID font, int16_t, Str255 name, int16_t* size, Style* style) {
  const char* family = "Lucida Grande";
  int16_t points = 13;
  Style face = 0;
  switch (font) {
    case 0: points = 13; break;                        // system
    case 1: points = 10; break;                        // small system
    case 5: family = "Geneva", points = 10; break;     // views
    case 6: points = 10, face = bold; break;           // small emphasized
    case 100: points = 14; break;                      // menu title
    case 101: points = 14; break;                      // menu item
    case 105: points = 13; break;                      // push button
    default: break;
  }
  std::string portFamily;
  if (font == kThemeCurrentPortFont) {
    // The font of the current port.
    gfx::Canvas* c = CurrentCanvas();
    if (c == nullptr) return paramErr;
    portFamily = c->text.family.substr(0, 255);
    family = portFamily.c_str();
    points = c->text.size, face = Style(c->text.face);
  }
  if (name != nullptr) {
    name[0] = uint8_t(std::strlen(family));
    std::memcpy(name + 1, family, name[0]);
  }
  if (size != nullptr) *size = points;
  if (style != nullptr) *style = face;
  return noErr;
}

OSStatus SetThemeBackground(ThemeBrush brush, int16_t depth, Boolean colorDev) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr) return paramErr;
  RGBColor color{};
  GetThemeBrushAsColor(brush, depth, colorDev, &color);
  c->back = gfx::RGB16{color.red, color.green, color.blue};
  c->backPattern = gfx::Pattern::solid();
  Log(*c, "SetThemeBackground " + std::to_string(brush));
  return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr) return paramErr;
  Log(*c, "DrawThemeEditTextFrame " + RectText(*bounds) + " state " + std::to_string(state));
  Frame(*c, Inset(ToIntRect(*bounds), -1), state == kThemeStateInactive ? kThemeInactiveEdge : kThemeEdge);
  return noErr;
}

OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                         const ThemeButtonDrawInfo*, ThemeEraseProcPtr erase, ThemeButtonDrawProcPtr label,
                         uintptr_t userData) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr || info == nullptr) return paramErr;
  Log(*c, "DrawThemeButton kind " + std::to_string(kind) + " " + RectText(*bounds) + " state " +
              std::to_string(info->state) + " value " + std::to_string(info->value) + " adornment " +
              std::to_string(info->adornment));
  const gfx::IntRect r = ToIntRect(*bounds);
  const uint32_t edge = info->state == kThemeStateInactive ? kThemeInactiveEdge : kThemeEdge;
  const uint32_t face = info->state == kThemeStatePressed ? kThemePressedFace : kThemeFace;
  switch (kind) {
    case kThemeCheckBox:
    case kThemeSmallCheckBox:
    case kThemeRadioButton:
    case kThemeSmallRadioButton: {
      const int32_t side = (kind == kThemeSmallCheckBox || kind == kThemeSmallRadioButton) ? 10 : 12;
      const int32_t top = r.top + (r.height() - side) / 2;
      const gfx::IntRect box{r.left, top, r.left + side, top + side};
      Paint(*c, box, face);
      Frame(*c, box, edge);
      if (info->value == 1) Paint(*c, Inset(box, 3), kThemeMark);
      else if (info->value == 2) Paint(*c, {box.left + 3, top + side / 2 - 1, box.right - 3, top + side / 2 + 1}, kThemeMark);
      if (label != nullptr) {
        const Rect labelRect{bounds->top, int16_t(r.left + side + 4), bounds->bottom, bounds->right};
        label(&labelRect, kind, info, userData, 32, true);
      }
      break;
    }
    case kThemeDisclosureButton: {
      if (erase == nullptr) Shape(*c, gfx::Verb::kErase, r, 0);
      Triangle(*c, r, info->value == 1 ? 3 : info->value == 2 ? 0 : 1, kThemeMark);
      break;
    }
    case kThemePopupButton:
      Paint(*c, r, face);
      Frame(*c, r, edge);
      Triangle(*c, {r.right - 14, r.top, r.right, r.bottom}, 3, kThemeMark);
      break;
    default:  // bevel and list header buttons
      Paint(*c, r, info->value == 1 ? kThemePressedFace : face);
      Frame(*c, r, edge);
      if (kind == kThemeListHeaderButton && info->value == 1)
        Triangle(*c, {r.right - 14, r.top, r.right, r.bottom}, (info->adornment & kThemeAdornmentHeaderButtonSortUp) ? 2 : 3,
                 kThemeMark);
      break;
  }
  return noErr;
}

OSStatus DrawThemeMenuItem(const Rect* menu, const Rect* item, int16_t hitTop, int16_t hitBottom, ThemeMenuState state,
                           ThemeMenuItemType type) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || menu == nullptr || item == nullptr) return paramErr;
  Log(*c, "DrawThemeMenuItem " + RectText(*item) + " state " + std::to_string(state));
  (void)hitTop, (void)hitBottom, (void)type;
  Paint(*c, ToIntRect(*item), state == 1 ? kThemeMenuSelected : kThemeMenu);
  return noErr;
}

OSStatus DrawThemeMenuTitle(const Rect* menuBar, const Rect* title, ThemeMenuState state) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || menuBar == nullptr || title == nullptr) return paramErr;
  Log(*c, "DrawThemeMenuTitle " + RectText(*title) + " bar " + RectText(*menuBar) + " state " + std::to_string(state));
  Paint(*c, ToIntRect(*title), state == 1 ? kThemeMenuSelected : kThemeMenu);
  return noErr;
}

OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr) return paramErr;
  Log(*c, "DrawThemeSeparator " + RectText(*bounds) + " state " + std::to_string(state));
  const gfx::IntRect r = ToIntRect(*bounds);
  if (r.width() < r.height()) Paint(*c, {r.left + r.width() / 2, r.top, r.left + r.width() / 2 + 1, r.bottom}, kThemeEdge);
  else Paint(*c, {r.left, r.top + r.height() / 2, r.right, r.top + r.height() / 2 + 1}, kThemeEdge);
  return noErr;
}

OSStatus DrawThemeMenuBarBackground(const Rect* bounds, uint16_t state, uint32_t attributes) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr) return paramErr;
  Log(*c, "DrawThemeMenuBarBackground " + RectText(*bounds) + " state " + std::to_string(state) + " attributes " +
              std::to_string(attributes));
  Paint(*c, ToIntRect(*bounds), kThemeMenu);
  return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr) return paramErr;
  Log(*c, "DrawThemeFocusRect " + RectText(*bounds) + " focus " + std::to_string(int(hasFocus)));
  if (hasFocus) Frame(*c, Inset(ToIntRect(*bounds), -2), kThemeFocus);
  return noErr;
}

namespace {

mac::ControlState ScrollStateOf(const Rect& bounds, int32_t max, int32_t value, int32_t viewSize, bool enabled) {
  mac::ControlState s;
  s.kind = mac::ControlKind::kScrollBar;
  s.bounds = wm::Rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  s.minimum = 0, s.maximum = max, s.value = value, s.viewSize = viewSize;
  s.enabled = enabled;
  return s;
}

gfx::IntRect G(const wm::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void DrawArrowBox(gfx::Canvas& c, const wm::Rect& r, int direction, bool pressed, bool dim) {
  Paint(c, G(r), pressed ? kThemePressedFace : kThemeFace);
  Frame(c, G(r), dim ? kThemeInactiveEdge : kThemeEdge);
  Triangle(c, G(r), direction, dim ? kThemeInactiveEdge : kThemeMark);
}

}  // namespace

OSStatus DrawThemeScrollBarArrows(const Rect* bounds, ThemeTrackEnableState enable, ThemeTrackPressState press,
                                  Boolean horizontal, Rect* trackBounds) {
  gfx::Canvas* c = CurrentCanvas();
  if (bounds == nullptr) return paramErr;
  const mac::ScrollBarGeometry g = mac::ComputeScrollBarGeometry(ScrollStateOf(*bounds, 0, 0, 0, true));
  if (trackBounds != nullptr)
    *trackBounds = Rect{int16_t(g.track.top), int16_t(g.track.left), int16_t(g.track.bottom), int16_t(g.track.right)};
  if (c == nullptr) return paramErr;
  Log(*c, "DrawThemeScrollBarArrows " + RectText(*bounds) + " enable " + std::to_string(enable) + " press " +
              std::to_string(press) + " horizontal " + std::to_string(int(horizontal)));
  const bool dim = enable != kThemeTrackActive;
  DrawArrowBox(*c, g.upArrow, horizontal ? 0 : 2, (press & 0x21) == 0x21 || press == 1, dim);
  DrawArrowBox(*c, g.downArrow, horizontal ? 1 : 3, (press & 0x42) == 0x42 || press == 2, dim);
  return noErr;
}

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle, ThemeEraseProcPtr, uintptr_t) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || info == nullptr) return paramErr;
  Log(*c, "DrawThemeTrack " + RectText(info->bounds) + " max " + std::to_string(info->max) + " value " +
              std::to_string(info->value) + " view " + std::to_string(info->viewsize) + " attributes " +
              std::to_string(info->attributes) + " enable " + std::to_string(info->enableState) + " press " +
              std::to_string(info->pressState));
  const gfx::IntRect r = ToIntRect(info->bounds);
  Paint(*c, r, kThemeTrack);
  Frame(*c, r, info->enableState == kThemeTrackActive ? kThemeEdge : kThemeInactiveEdge);
  if (info->enableState != kThemeTrackActive || (info->attributes & kThemeTrackShowThumb) == 0) return noErr;
  // The thumb as the Control Manager places it in a bar whose track is these bounds.
  const int32_t range = info->max - info->min;
  if (range <= 0) return noErr;
  const bool horizontal = (info->attributes & kThemeTrackHorizontal) != 0;
  const int32_t length = horizontal ? r.width() : r.height(), thick = horizontal ? r.height() : r.width();
  int32_t thumb = thick;
  if (info->viewsize > 0)
    thumb = int32_t(std::clamp<int64_t>(int64_t(length) * info->viewsize / (int64_t(range) + info->viewsize), thick, length));
  if (thumb > length) return noErr;
  const int64_t v = std::clamp<int64_t>(info->value, info->min, info->max) - info->min;
  const int32_t offset = int32_t((length - thumb) * v / range);
  const gfx::IntRect t = horizontal ? gfx::IntRect{r.left + offset, r.top, r.left + offset + thumb, r.bottom}
                                    : gfx::IntRect{r.left, r.top + offset, r.right, r.top + offset + thumb};
  Paint(*c, Inset(t, 1), info->pressState == 0x08 ? kThemeThumbPressed : kThemeThumb);
  return noErr;
}

OSStatus DrawThemeTextBox(const char16_t* text, int32_t length, ThemeFontID font, ThemeDrawState state,
                          const Rect* bounds, int16_t justification) {
  gfx::Canvas* c = CurrentCanvas();
  if (c == nullptr || bounds == nullptr || text == nullptr || length <= 0) return paramErr;
  Log(*c, "DrawThemeTextBox " + RectText(*bounds) + " font " + std::to_string(font) + " state " +
              std::to_string(state) + " just " + std::to_string(justification));
  Str255 name;
  int16_t size = 12;
  Style style = 0;
  GetThemeFont(font, 0, name, &size, &style);
  const gfx::TextState saved = c->text;
  c->text.family.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  c->text.size = size;
  c->text.face = style;
  c->text.mode = gfx::kSrcOr;
  const std::u16string_view s(text, size_t(length));
  const int32_t width = c->textWidth(s);
  const gfx::FontMetrics m = c->fontMetrics();
  const int32_t left = justification == 1 ? bounds->left + (bounds->right - bounds->left - width) / 2 : bounds->left;
  c->moveTo(left, bounds->top + m.ascent);
  c->drawText(s);
  c->text = saved;
  return noErr;
}

OSStatus TruncateThemeText(std::u16string& text, ThemeFontID font, ThemeDrawState state, int16_t width,
                           bool* truncated) {
  if (truncated != nullptr) *truncated = false;
  int16_t shown = 0;
  OSStatus err = GetThemeTextDimensions(text.data(), int32_t(text.size()), font, state, &shown, nullptr);
  if (err != noErr || shown <= width) return err;
  if (truncated != nullptr) *truncated = true;
  while (!text.empty()) {
    text.pop_back();
    if (text.size() > 0 && text.back() == u'\u2026') text.pop_back();
    text.push_back(u'\u2026');
    GetThemeTextDimensions(text.data(), int32_t(text.size()), font, state, &shown, nullptr);
    if (shown <= width || text.size() == 1) break;
    text.pop_back();
  }
  return noErr;
}

OSStatus GetThemeTextDimensions(const char16_t* text, int32_t length, ThemeFontID font, ThemeDrawState,
                                int16_t* width, int16_t* height) {
  gfx::Canvas* c = CurrentCanvas();
  Str255 name;
  int16_t size = 12;
  Style style = 0;
  GetThemeFont(font, 0, name, &size, &style);
  std::unique_ptr<gfx::Canvas> scratch;
  if (c == nullptr) {
    scratch = gfx::Canvas::create(1, 1);
    c = scratch.get();
  }
  if (c == nullptr) return memFullErr;
  gfx::Canvas& canvas = *c;
  const gfx::TextState saved = canvas.text;
  canvas.text.family.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  canvas.text.size = size;
  canvas.text.face = style;
  const gfx::FontMetrics m = canvas.fontMetrics();
  if (width != nullptr)
    *width = int16_t(text != nullptr && length > 0 ? canvas.textWidth(std::u16string_view(text, size_t(length))) : 0);
  if (height != nullptr) *height = int16_t(m.ascent + m.descent);
  canvas.text = saved;
  return noErr;
}

namespace {

// A Control Manager control drawn with the theme calls.
void DrawControlThemed(const mac::ControlState& c) {
  const Rect b{int16_t(c.bounds.top), int16_t(c.bounds.left), int16_t(c.bounds.bottom), int16_t(c.bounds.right)};
  if (c.kind != mac::ControlKind::kScrollBar) {
    ThemeButtonDrawInfo info;
    info.state = !c.enabled ? kThemeStateInactive : c.pressedPart != 0 ? kThemeStatePressed : kThemeStateActive;
    DrawThemeButton(&b, c.kind == mac::ControlKind::kPopupButton ? kThemePopupButton : kThemeSmallBevelButton, &info,
                    nullptr, nullptr, nullptr, 0);
    return;
  }
  const bool horizontal = c.bounds.width() > c.bounds.height();
  const bool active = c.enabled && c.maximum > c.minimum;
  const uint8_t press = c.pressedPart == 20 ? 0x21 : c.pressedPart == 21 ? 0x42 : c.pressedPart == 129 ? 0x08 : 0;
  Rect track{};
  DrawThemeScrollBarArrows(&b, active ? kThemeTrackActive : kThemeTrackNothingToScroll, press, horizontal, &track);
  ThemeTrackDrawInfo info;
  info.bounds = track;
  info.max = c.maximum - c.minimum;
  info.value = c.value - c.minimum;
  info.attributes = uint16_t((horizontal ? kThemeTrackHorizontal : 0) | kThemeTrackShowThumb);
  info.enableState = active ? kThemeTrackActive : kThemeTrackNothingToScroll;
  info.viewsize = c.viewSize;
  info.pressState = press;
  DrawThemeTrack(&info, nullptr, nullptr, 0);
}

}  // namespace

namespace mac {

void InstallThemeControlLook() {
  ControlLookHooks hooks;
  // Hit tests stay the built-in ones: they follow the same ComputeScrollBarGeometry.
  hooks.draw = [](gfx::Canvas& canvas, const ControlState& c) {
    gHookCanvas = &canvas;
    DrawControlThemed(c);
    gHookCanvas = nullptr;
  };
  SetControlLookHooks(std::move(hooks));
}

}  // namespace mac
