// Drawing objects, theme services and the drawing support of form objects.
#include <gtest/gtest.h>

#include "core/controls/WidgetDrawing.h"
#include "forms/controls/ThemeBackgrounds.h"
#include "forms/controls/VIObj.h"
#include "forms/runtime/FormDefinition.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/GrafPort.h"
#include "platform/gfx/Recorder.h"

namespace {

TEST(DrawingObjectTest, KindsComeFromTheVariableKindOrTheFormObject) {
  VIObj byHand;
  EXPECT_EQ(byHand.GetForeColorValue().GetIndex(), -1);
  EXPECT_EQ(byHand.GetBackColorValue().GetIndex(), -2);
  struct Case {
    uint8_t variableKind;
    int16_t widgetKind;
  };
  for (const Case& c : {Case{2, 4}, Case{28, 4}, Case{3, 5}, Case{4, 6}, Case{9, 8}, Case{21, 8}, Case{27, 8},
                        Case{32, 8}, Case{19, 15}, Case{29, 17}, Case{0, 8}}) {
    byHand.SetObjectType(c.variableKind, true);
    EXPECT_EQ(byHand.GetWidgetKind(), c.widgetKind) << int(c.variableKind);
  }
  byHand.SetObjectType(3, false);
  EXPECT_EQ(byHand.GetWidgetKind(), 8);  // kind kept
  EXPECT_EQ(byHand.GetVariableKind(), 3);

  FormDefinitionMaker maker(1);
  maker.Add(1, kFormKindVariable, u"radioPicture", 0, 0, 20, 20).subtype = 9;
  maker.Add(1, kFormKindVariable, u"scroll", 0, 30, 20, 50).subtype = 32;
  maker.Add(1, 20, u"box", 30, 0, 60, 60);
  maker.Add(1, kFormKindSubform, u"sub", 70, 0, 90, 60);
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(maker.Take()));
  context.SetCurrentPage(1);
  const int16_t expected[] = {22, 20, 3, 8};
  int i = 0;
  for (FormObjectDefinition* d = context.GetPageObjects(); d != nullptr; d = d->next, ++i) {
    VIObj drawing;
    drawing.SetTypeFromFormObject(d->object);
    EXPECT_EQ(drawing.GetWidgetKind(), expected[i]) << d->name.ToUTF8();
  }
  VIObj built(context.GetPageObjects()->object);
  EXPECT_EQ(built.GetWidgetKind(), 22);
  EXPECT_EQ(built.GetVariableKind(), 9);
  EXPECT_TRUE(built.IsEnabled());
  EXPECT_EQ(built.GetBounds().right, 20);
  // The extra word holds a pointer.
  static_assert(sizeof(decltype(built.GetExtra())) == sizeof(void*));
}

TEST(DrawingObjectTest, CheckBoxValuesAndHoverStates) {
  VIObj box;
  struct Case {
    bool threeState;
    int32_t value, drawn;
  };
  for (const Case& c : {Case{false, 5, 1}, Case{false, 0, 0}, Case{false, -1, 1}, Case{true, 5, 2},
                        Case{true, -1, 0}, Case{true, 1, 1}}) {
    box.SetFlags(c.threeState ? VIObj::kThreeState : 0);
    box.SetCheckBoxValue(c.value);
    EXPECT_EQ(box.GetValue(), c.drawn) << c.threeState << " " << c.value;
  }
  VIObj hovered;
  hovered.SetFlags(0);
  hovered.SetHovered(true, 3);
  EXPECT_EQ(hovered.GetDrawingState(), 0);  // disabled
  hovered.SetFlags(VIObj::kEnabled);
  for (auto [part, state] : {std::pair{3, 7}, std::pair{4, 10}, std::pair{7, 14}, std::pair{8, 17},
                             std::pair{9, 20}, std::pair{10, 22}, std::pair{1, 3}}) {
    hovered.SetDrawingState(0);
    hovered.SetHovered(true, part);
    EXPECT_EQ(hovered.GetDrawingState(), state) << part;
  }
}

class CountingPortState : public VIObj_GraphicContext {
 public:
  int asked = 0, givenBack = 0;

 protected:
  GrafPtr AskPort() override {
    ++asked;
    return reinterpret_cast<GrafPtr>(this);
  }
  void GiveBackPort(GrafPtr) override { ++givenBack; }
};

TEST(DrawingObjectTest, NestedPortDrawingAsksForThePortOnce) {
  CountingPortState state;
  state.BeginPortDrawing();
  state.BeginPortDrawing();
  EXPECT_EQ(state.GetPort(), reinterpret_cast<GrafPtr>(&state));
  state.EndPortDrawing();
  EXPECT_EQ(state.givenBack, 0);
  state.EndPortDrawing();
  state.EndPortDrawing();  // unbalanced: ignored
  EXPECT_EQ(state.asked, 1);
  EXPECT_EQ(state.givenBack, 1);
  EXPECT_EQ(state.GetPort(), nullptr);
  state.SetActiveState(2, nullptr);
  EXPECT_FALSE(state.IsActive());
  state.SetActiveState(0, nullptr);
  EXPECT_TRUE(state.IsActive());
}

TEST(DrawingSupportTest, BorderAllowancesHighlightBlendsAndHandlers) {
  for (auto [style, allowance] : {std::pair{7, 2}, std::pair{6, 3}, std::pair{5, 4}, std::pair{8, 0},
                                  std::pair{-1, 0}, std::pair{0, 0}, std::pair{1, 2}, std::pair{4, 3}})
    EXPECT_EQ(VFormObject::GetBorderAllowance(style), allowance) << style;

  const mosa::VColor highlight{60, 120, 200, 255};
  mosa::VColor white{255, 255, 255, 255};
  VFormObject::BlendRowHighlight(highlight, white);
  EXPECT_EQ(white, highlight);
  mosa::VColor black{0, 0, 0, 255};
  VFormObject::BlendRowHighlight(highlight, black);
  EXPECT_EQ(black, (mosa::VColor{60 * 150 / 255, 120 * 150 / 255, 200 * 150 / 255, 255}));

  oldmosa::GCVI_Handler_Printer own;
  FormDefinitionMaker maker(1);
  FormObjectDefinition& picture = maker.Add(1, 10, u"picture", 0, 0, 20, 20);
  picture.handler = &own;
  picture.borderStyle = 5;
  maker.Add(1, kFormKindText, u"text", 30, 0, 50, 20).handler = &own;
  VFormContext context(nullptr, nullptr);
  ASSERT_TRUE(context.LoadDefinition(maker.Take()));
  context.SetCurrentPage(1);
  VFormObject* pictureObject = context.GetPageObjects()->object;
  EXPECT_EQ(pictureObject->GetDrawingHandler(), oldmosa::VI_Manager::GetDefaultHandler());
  EXPECT_EQ(context.GetPageObjects()->next->object->GetDrawingHandler(), &own);
  Rect r{10, 10, 20, 20};
  pictureObject->InsetForBorder(r);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 24);

  // RGB colours need no handler; one indexed colour sends both through it.
  VFormObject* text = context.GetPageObjects()->next->object;
  const oldmosa::VZkColor red(mosa::VColor{255, 0, 0, 255}, 0), blue(mosa::VColor{0, 0, 255, 255}, 0);
  mosa::VColor fore, back;
  text->ResolveColors(red, blue, fore, back, nullptr);
  EXPECT_EQ(own.GetCalls().size(), 0u);
  EXPECT_EQ(back, blue.GetColor());
  text->ResolveColors(red, oldmosa::VZkColor::AutoBackground(), fore, back, nullptr);
  ASSERT_EQ(own.GetCalls().size(), 1u);
  EXPECT_EQ(own.GetCalls()[0], "colors 0 -2 state 1");
  EXPECT_EQ(fore, red.GetColor());
  EXPECT_EQ(back, (mosa::VColor{255, 255, 255, 255}));  // the printer's automatic background
}

TEST(ThemeTest, BrushesByWindowClassLookKindsGreysAndHsv) {
  EXPECT_EQ(GetThemeBackgroundBrushForClass(6, false), 2);  // inactive document window
  EXPECT_EQ(GetThemeBackgroundBrushForClass(6, true), 1);
  EXPECT_EQ(GetThemeBackgroundBrushForClass(11, true), 53);
  EXPECT_EQ(GetThemeBackgroundBrushForClass(11, false), 53);
  EXPECT_EQ(GetThemeBackgroundBrushForClass(8, false), 8);
  EXPECT_EQ(GetThemeBackgroundBrush(nullptr, false), 1);

  EXPECT_EQ(GetLookKindOf(oldmosa::kNoWidgetHandler), 6);
  oldmosa::GCVI_Handler_Printer printer;
  EXPECT_EQ(GetLookKindOf(&printer), 7);
  EXPECT_EQ(GetLookKindOf(nullptr), oldmosa::VI_Manager::GetDefaultHandler()->GetLookKind());

  RGBColor grey;
  GetGreyLevelColor(0, &grey);
  EXPECT_EQ(grey.red, 0);
  GetGreyLevelColor(1, &grey);
  EXPECT_EQ(grey.green, 0xFFFF);
  GetGreyLevelColor(15, &grey);
  EXPECT_EQ(grey.blue, 0x1111);
  mosa::VColor level;
  MakeGreyLevelColor(2, level);
  EXPECT_EQ(level, (mosa::VColor{0xEE, 0xEE, 0xEE, 255}));

  uint16_t rgb[3];
  HSVToRGB(0.3, 0, 1, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[2], 255);
  uint16_t wrapped[3], zero[3];
  HSVToRGB(1.0, 1, 1, wrapped);
  HSVToRGB(0.0, 1, 1, zero);
  EXPECT_EQ(wrapped[0], zero[0]);
  EXPECT_EQ(wrapped[1], zero[1]);
  EXPECT_EQ(zero[0], 255);
  EXPECT_EQ(zero[1], 0);
  HSVToRGB(2.0 / 3.0, 1, 0.5, rgb);  // blue at half value
  EXPECT_EQ(rgb[2], 128);
  EXPECT_EQ(rgb[0], 0);
}

}  // namespace

namespace {

// The brush a window's background erase asks the theme for.
std::string ErasedBrush(WindowClass windowClass, bool active, WindowRef alwaysActive) {
  Rect bounds{50, 50, 150, 250};
  WindowRef window = nullptr;
  if (CreateNewWindow(windowClass, 0, &bounds, &window) != noErr || window == nullptr) return "no window";
  GrafPtr saved = nullptr;
  GetPort(&saved);
  GrafPtr port = GetWindowPort(window);
  SetPort(port);
  gfx::Recorder recorder;
  port->canvas->recorder = &recorder;
  HiliteWindow(window, active);
  SetAlwaysActiveBackgroundWindow(alwaysActive == nullptr ? nullptr : window);
  Rect r{0, 0, 10, 10};
  EraseRectWithWindowThemeBackground(&r);
  std::string brush = "none";
  for (const std::string& call : recorder.calls())
    if (call.rfind("SetThemeBackground ", 0) == 0) brush = call.substr(19);
  port->canvas->recorder = nullptr;
  SetAlwaysActiveBackgroundWindow(nullptr);
  SetPort(saved);
  DisposeWindow(window);
  return brush;
}

TEST(ThemeTest, WindowsEraseWithTheBrushOfTheirClassAndState) {
  EXPECT_EQ(ErasedBrush(kDocumentWindowClass, false, nullptr), "2");
  EXPECT_EQ(ErasedBrush(kDocumentWindowClass, true, nullptr), "1");
  EXPECT_EQ(ErasedBrush(kUtilityWindowClass, false, nullptr), "8");
  EXPECT_EQ(ErasedBrush(kSheetWindowClass, false, nullptr), "53");
  // The design tool bar's window counts as active.
  EXPECT_EQ(ErasedBrush(kDocumentWindowClass, false, reinterpret_cast<WindowRef>(1)), "1");
}

}  // namespace
