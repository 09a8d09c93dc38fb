// The look manager of form-widget drawing: handlers by look kind, their life cycle, and look
// colours read through the look table.
#include "core/controls/WidgetDrawing.h"

#include <gtest/gtest.h>

#include "core/controls/VLookHandler.h"

namespace oldmosa {
namespace {

TEST(WidgetDrawing, ManagerMakesStartsAndEndsBothHandlers) {
  std::vector<std::string> themeCalls;
  {
    VI_Manager manager;
    GCVI_Handler* theme = manager.GetHandler(5);
    GCVI_Handler* printer = manager.GetHandler(7);
    ASSERT_NE(theme, printer);
    EXPECT_EQ(manager.GetHandler(1), theme);
    EXPECT_EQ(manager.GetLookKind(nullptr), 5);
    EXPECT_EQ(manager.GetLookKind(printer), 7);
    manager.StartHandlers();
    EXPECT_TRUE(printer->DrawObject(nullptr, nullptr));
    EXPECT_EQ(printer->GetCalls(), (std::vector<std::string>{"init", "start", "draw"}));
    themeCalls = theme->GetCalls();
  }
  EXPECT_EQ(themeCalls, (std::vector<std::string>{"init", "start"}));
}

TEST(WidgetDrawing, ColoursComeFromTheLookOfTheHandlersKind) {
  GCVI_Handler_Printer printer;
  EXPECT_EQ(printer.GetLookColor(36), 0xFFFFFFFFu);  // before start-up: the built-in table
  CreateLookHandlers();
  EXPECT_EQ(printer.GetLookColor(36), 0xAAAAAAu);    // the printer look
  GCVI_Handler_MacHITheme theme;
  EXPECT_EQ(theme.GetLookColor(36), 0xAAFFFFu);
  DestroyLookHandlers();
}

}  // namespace
}  // namespace oldmosa
