// The cursor object: which ids are applied, where handles come from and where they go back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/views/VCursor.h"
#include "core/views/tests/RecordingEngineDelegate.h"
#include "core/views/tests/TaskHost.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

using Calls = std::vector<std::string>;

TEST(VCursor, ShowsTheWatchAndAppliesOnlyChangedIds) {
  test::RecordingEngineDelegate delegate;
  test::EngineScope engine(&delegate);
  delegate.calls.clear();
  VCursor cursor;
  EXPECT_EQ(cursor.GetCursorID(), 4);
  EXPECT_EQ(delegate.calls, (Calls{"GetCursor 4", "SetCursor arrow"}));
  delegate.calls.clear();
  cursor.SetCursorID(0, false);
  cursor.SetCursorID(0, false);  // the same id again: nothing
  EXPECT_EQ(delegate.calls, (Calls{"SetCursor arrow"}));
  delegate.calls.clear();
  // -1 applies nothing, and makes the next id apply even when it is the one before.
  cursor.SetCursorID(-1, false);
  EXPECT_EQ(cursor.GetCursorID(), -1);
  EXPECT_TRUE(delegate.calls.empty());
  cursor.SetCursorID(0, false);
  EXPECT_EQ(delegate.calls, (Calls{"SetCursor arrow"}));
  delegate.calls.clear();
  cursor.SetCursorID(0, true);  // force
  EXPECT_EQ(delegate.calls, (Calls{"SetCursor arrow"}));
  delegate.calls.clear();
  // An id above 4 without its 'CURS' resource shows the arrow and stays stored.
  cursor.SetCursorID(9999, false);
  EXPECT_EQ(cursor.GetCursorID(), 9999);
  EXPECT_EQ(delegate.calls, (Calls{"SetCursor arrow"}));
}

TEST(VCursor, SystemCursorsGoBackToTheDelegate) {
  test::RecordingEngineDelegate delegate;
  Handle system = NewHandle(8);
  delegate.cursor = system;
  {
    test::EngineScope engine(&delegate);
    VCursor cursor;
    delegate.calls.clear();
    cursor.SetCursorID(-3, false);
    EXPECT_EQ(delegate.calls, (Calls{"ReleaseResource other", "GetCursor -3", "SetCursor"}));
    delegate.calls.clear();
    cursor.SetCursorID(0, false);
    EXPECT_EQ(delegate.calls, (Calls{"ReleaseResource other", "SetCursor arrow"}));
  }
  // Without an engine nothing is asked and nothing fails.
  delegate.calls.clear();
  VCursor alone;
  alone.SetCursorID(2, false);
  EXPECT_EQ(alone.GetCursorID(), 2);
  EXPECT_TRUE(delegate.calls.empty());
  DisposeHandle(system);
}

}  // namespace
}  // namespace oldmosa
