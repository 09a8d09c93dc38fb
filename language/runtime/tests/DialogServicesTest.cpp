// Main-task window calls, window snapping, wheel records, and registered clients over a
// loopback of the server's request handlers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/dialogs/MainTaskMessages.h"
#include "language/runtime/dialogs/RegisteredClients.h"
#include "platform/mac/controls/MacControls.h"
#include "platform/mosa/core/VPtrStream.h"
#include "language/values/ValueRecords.h"
#include "platform/task/TickClock.h"
#include "platform/wm/WindowServer.h"

namespace {

// ---- Window snapping

TEST(WindowSnapTest, ScreenEdgesSnapWithinSixteenPixels) {
  struct Case {
    int16_t left;
    int16_t expectedLeft;
  } cases[] = {{10, 0}, {16, 0}, {17, 17}, {-5, 0}, {300, 300}};
  for (const Case& c : cases) {
    WindowSnapInput in;
    in.screen = Rect{0, 0, 768, 1024};
    in.bounds = Rect{200, c.left, 400, int16_t(c.left + 300)};
    in.dragging = true;
    const Rect r = SnapWindowBounds(in);
    EXPECT_EQ(r.left, c.expectedLeft) << c.left;
    EXPECT_EQ(r.right - r.left, 300) << c.left;  // a drag keeps the width
  }
  // A resize moves only the right edge; Control down leaves the window alone.
  WindowSnapInput in;
  in.screen = Rect{0, 0, 768, 1024};
  in.bounds = Rect{200, 100, 400, 1014};
  const Rect resized = SnapWindowBounds(in);
  EXPECT_EQ(resized.left, 100);
  EXPECT_EQ(resized.right, 1024);
  in.controlDown = true;
  EXPECT_EQ(SnapWindowBounds(in).right, 1014);
}

TEST(WindowSnapTest, FloatingWindowsSnapByTheSmallestGap) {
  WindowSnapInput in;
  in.screen = Rect{0, 0, 768, 1024};
  in.bounds = Rect{300, 400, 500, 600};
  in.dragging = true;
  in.floating = {Rect{300, 595, 400, 700}, Rect{300, 602, 400, 700}};  // gaps -5 and 2
  const Rect r = SnapWindowBounds(in);
  EXPECT_EQ(r.right, 602);
  EXPECT_EQ(r.left, 402);
  // A gap of 9 is too far.
  in.floating = {Rect{300, 609, 400, 700}};
  EXPECT_EQ(SnapWindowBounds(in).right, 600);
}

TEST(WindowSnapTest, AResizeIsHeldInTheFormsLimits) {
  WindowSnapInput in;
  in.screen = Rect{0, 0, 768, 1024};
  in.bounds = Rect{300, 400, 320, 450};
  in.hasSizeLimits = true;
  in.minWidth = 100;
  in.minHeight = 60;
  in.maxWidth = 500;
  const Rect r = SnapWindowBounds(in);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 60);
}

// ---- Wheel and action procedures

TEST(MainTaskTest, AHorizontalWheelMotionReadsAsShiftPlusWheel) {
  const EventRecord horizontal = MakeWheelEventRecord(-3, 120.7, 45.2, 2, 99);
  EXPECT_EQ(horizontal.what, 39);
  EXPECT_EQ(horizontal.modifiers, 0x200);
  EXPECT_EQ(int32_t(horizontal.message), -3);
  EXPECT_EQ(horizontal.where.h, 120);
  EXPECT_EQ(horizontal.where.v, 45);
  EXPECT_EQ(MakeWheelEventRecord(1, 0, 0, 1, 0).modifiers, 0);
  // Locations far off the 16-bit range are held at its ends.
  EXPECT_EQ(MakeWheelEventRecord(1, 1e9, -1e9, 1, 0).where.h, 32767);
  EXPECT_EQ(MakeWheelEventRecord(1, 1e9, -1e9, 1, 0).where.v, -32768);
}

int gActionCalls = 0;
void CountAction(ControlRef, int16_t) { ++gActionCalls; }

TEST(MainTaskTest, ActionProcedureFromTheControlsOwnProcessAnswersFalse) {
  wm::WindowServer::shared().reset();
  WindowRef window = nullptr;
  Rect bounds{100, 100, 300, 300};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  Rect r{10, 10, 30, 100};
  ControlRef control = NewControl(window, &r, reinterpret_cast<const uint8_t*>("\x02OK"), true, 0, 0, 1, 0, 0);
  ASSERT_NE(control, nullptr);
  gActionCalls = 0;
  EXPECT_FALSE(MainTaskCallActionProc(control, CountAction, 5));
  EXPECT_EQ(gActionCalls, 0);
  // On the main task the wrappers call the platform directly.
  EXPECT_FALSE(MustRunOnMainTask());
  MainTaskHideWindow(window);
  EXPECT_FALSE(IsWindowVisible(window));
  MainTaskShowWindow(window);
  EXPECT_TRUE(IsWindowVisible(window));
  SetMainTaskMarshallingFromBundleValue(mosa::VString("NotInProcess0"));
  EXPECT_FALSE(IsMainTaskMarshallingOn());
  SetMainTaskMarshallingFromBundleValue(mosa::VString("inProcess0"));
  EXPECT_TRUE(IsMainTaskMarshallingOn());
  DisposeWindow(window);
}

// ---- Registered clients over a loopback of the request handlers

struct Reply {
  std::vector<uint8_t> bytes;
};

using Handler = void (*)(int32_t, mosa::VStream&, mosa::VStream&);

// Writes the request's strings, runs the server handler for the connection, answers the reply.
Reply Request(Handler handler, int32_t clientId, const std::vector<std::string>& strings) {
  mosa::VPtrStream request;
  request.OpenWriting();
  for (const std::string& s : strings) mosa::VString(s.c_str()).WriteToStream(&request);
  request.CloseWriting();
  mosa::VPtrStream in(const_cast<void*>(request.GetDataPtr()), request.GetDataSize());
  in.OpenReading();
  mosa::VPtrStream reply;
  reply.OpenWriting();
  handler(clientId, in, reply);
  reply.CloseWriting();
  in.CloseReading();
  const uint8_t* data = static_cast<const uint8_t*>(reply.GetDataPtr());
  return Reply{std::vector<uint8_t>(data, data + reply.GetDataSize())};
}

class RegisteredClientsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetRegisteredClients();
    ResetPendingNotices();
  }
  static int32_t CountClients() {
    int32_t n = 0;
    for (CCClient* c = GetCCClientListHead(); c != nullptr; c = c->next) ++n;
    return n;
  }
};

TEST_F(RegisteredClientsTest, ASecondRegisterFromOneConnectionCreatesNoSecondRecord) {
  Reply first = Request(HandleRegisterClientRequest, 7, {"ann", "Desk"});
  EXPECT_EQ(first.bytes, std::vector<uint8_t>{1});
  Reply second = Request(HandleRegisterClientRequest, 7, {"ann", "Other"});
  EXPECT_TRUE(second.bytes.empty());
  EXPECT_EQ(CountClients(), 1);
  EXPECT_EQ(FindCCClient(7)->registrationName.ToUTF8(), "Desk");
  Request(HandleUnregisterClientRequest, 7, {});
  EXPECT_EQ(CountClients(), 0);
}

TEST_F(RegisteredClientsTest, ACallAddressedToTwoClientsIsDeletedAfterTheSecondFetch) {
  Request(HandleRegisterClientRequest, 1, {"a", "Desk1"});
  Request(HandleRegisterClientRequest, 2, {"b", "Desk2"});
  Request(HandleRegisterClientRequest, 3, {"c", "Kiosk"});
  // The pattern is a like-comparison: "Desk@" selects the two desks.
  ASSERT_NE(QueueClientCall(mosa::VString("Desk@"), mosa::VString("M_Refresh"), 1, {9, 8, 7}), nullptr);
  EXPECT_EQ(FindCCClient(1)->pendingCalls, 1);
  EXPECT_EQ(FindCCClient(3)->pendingCalls, 0);
  EXPECT_EQ(Request(HandleNextCallRequest, 3, {"c", "Kiosk"}).bytes, std::vector<uint8_t>{0});
  Reply one = Request(HandleNextCallRequest, 1, {"a", "Desk1"});
  ASSERT_FALSE(one.bytes.empty());
  EXPECT_EQ(one.bytes[0], 1);
  EXPECT_EQ(CountQueuedClientCalls(), 1);
  EXPECT_EQ(Request(HandleNextCallRequest, 1, {"a", "Desk1"}).bytes, std::vector<uint8_t>{0});
  Reply two = Request(HandleNextCallRequest, 2, {"b", "Desk2"});
  ASSERT_GE(two.bytes.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(two.bytes.end() - 3, two.bytes.end()), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(CountQueuedClientCalls(), 0);
  EXPECT_EQ(FindCCClient(2)->pendingCalls, 0);
  // The list: most recent first, then byte 0.
  Reply list = Request(HandleListClientsRequest, 1, {});
  EXPECT_EQ(list.bytes.back(), 0);
}

TEST_F(RegisteredClientsTest, RegistrationNamesAndNotices) {
  mosa::VString name;
  mosa::VString given("Front");
  EXPECT_TRUE(MakeClientRegistrationName(&given, true, mosa::VString("ann"), name));
  EXPECT_EQ(name.ToUTF8(), "$Front");
  EXPECT_TRUE(MakeClientRegistrationName(nullptr, true, mosa::VString("ann"), name));
  EXPECT_EQ(name.ToUTF8(), "$ann");
  EXPECT_TRUE(MakeClientRegistrationName(nullptr, false, mosa::VString("ann"), name));
  EXPECT_EQ(name.ToUTF8(), "ann");
  mosa::VString empty;
  EXPECT_FALSE(MakeClientRegistrationName(&empty, false, mosa::VString("ann"), name));
  EXPECT_FALSE(MakeClientRegistrationName(nullptr, false, mosa::VString(), name));
  // Three notices are served by three fetches.
  for (int i = 0; i < 3; ++i) NotifyPendingCall();
  int served = 0;
  while (HasPendingNotice()) {
    TakePendingNotice();
    ++served;
  }
  EXPECT_EQ(served, 3);
  TakePendingNotice();
  EXPECT_EQ(CountPendingNotices(), 0);
}

}  // namespace

// ---- The client's registration process over the loopback

namespace {

using zk::task::TickClock;

// The client/server layer of the test: requests go straight to the server's handlers for
// connection 5; the registration process starts without contexts.
class LoopbackClientHost : public IRegisteredClientHost {
 public:
  void GetLoginUserName(mosa::VString& name) override { name = mosa::VString("ann"); }
  bool SendRequest(int32_t request, mosa::VStream& body, mosa::VStream& reply) override {
    requests.push_back(request);
    switch (request) {
      case 74: HandleRegisterClientRequest(5, body, reply); break;
      case 75: HandleUnregisterClientRequest(5, body, reply); break;
      case 78: HandleNextCallRequest(5, body, reply); break;
      default: return false;
    }
    return true;
  }
  int32_t StartRegistrationProcess(const mosa::VString& name, int32_t kind, int32_t bits, void (*body)()) override {
    startedName = name.ToUTF8();
    startedKind = kind;
    startedBits = bits;
    fBody = body;
    auto* options = new VTaskStartupOptions(0, nullptr);
    const int32_t index = StartLanguageProcess([](taskuser*, void* b) { reinterpret_cast<void (*)()>(b)(); }, 64 * 1024,
                                               name, kind, options, nullptr, nullptr, reinterpret_cast<void*>(body),
                                               nullptr);
    options->Release();
    TaskUserBasic* record = index > 0 ? GetProcessTableRecord(index) : nullptr;
    return record != nullptr ? record->processNumber : 0;
  }
  int16_t RunMethod(const mosa::VString& method, int32_t count, ValueCell* cells) override {
    methods.push_back(method.ToUTF8());
    if (count >= 1 && cells[1].Kind() == kValueLong) values.push_back(cells[1].longint.value);
    return 0;
  }

  std::vector<int32_t> requests;
  std::vector<std::string> methods;
  std::vector<int32_t> values;
  std::string startedName;
  int32_t startedKind = 0, startedBits = 0;
  void (*fBody)() = nullptr;
};

bool StepUntil(const std::function<bool()>& done, int limit = 3000) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    RunMainLoopStep(true, true);
  }
  return done();
}

class ClientRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    SetRegisteredClientHost(&fHost);
  }
  void TearDown() override {
    SetRegisteredClientHost(nullptr);
    RemoveProcessScheduler();
    ReleaseProcessTable();
    TickClock::UseReal();
    ResetRegisteredClients();
    ResetPendingNotices();
  }
  LoopbackClientHost fHost;
};

TEST_F(ClientRegistrationTest, ALocalOnlyClientRegistersFetchesAndUnregisters) {
  mosa::VString front("Front");
  ASSERT_TRUE(RegisterClient(&front, true));
  EXPECT_EQ(fHost.startedName, "$Front");
  EXPECT_EQ(fHost.startedKind, -14);
  EXPECT_EQ(fHost.startedBits, 14);
  ASSERT_TRUE(StepUntil([] { return FindCCClient(5) != nullptr; }));
  EXPECT_EQ(FindCCClient(5)->registrationName.ToUTF8(), "$Front");
  EXPECT_EQ(FindCCClient(5)->userName.ToUTF8(), "ann");
  EXPECT_FALSE(RegisterClient(nullptr, false));  // already registered

  // A call with one long parameter, fetched after the notice.
  oldmosa::CHandleBuffer buffer;
  buffer.InitWrite(false, false);
  ValueCell cell;
  InitValueCell(kValueLong, 0, cell);
  cell.longint.value = 1234;
  ASSERT_EQ(WriteValueCell(buffer, cell), 0);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*buffer.handle),
                             reinterpret_cast<uint8_t*>(*buffer.handle) + buffer.length);
  buffer.Dispose();
  ASSERT_NE(QueueClientCall(mosa::VString("$Fr@"), mosa::VString("M_Do"), 1, bytes), nullptr);
  NotifyPendingCall();
  ASSERT_TRUE(StepUntil([&] { return !fHost.methods.empty(); }));
  EXPECT_EQ(fHost.methods, std::vector<std::string>{"M_Do"});
  EXPECT_EQ(fHost.values, std::vector<int32_t>{1234});
  EXPECT_EQ(CountQueuedClientCalls(), 0);

  // Unregistering from the main task waits for the process, which sends request 75.
  EXPECT_TRUE(UnregisterClient(false));
  EXPECT_EQ(GetRegistrationProcessNumber(), 0);
  EXPECT_EQ(FindCCClient(5), nullptr);
  EXPECT_EQ(fHost.requests.back(), 75);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_FALSE(UnregisterClient(false));
}

}  // namespace

namespace {

std::vector<int32_t> gActionProcesses;
void RecordActionProcess(ControlRef, ControlPartCode) { gActionProcesses.push_back(GetCurrentProcessNumber()); }

class ControlTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    wm::WindowServer::shared().reset();
    Rect content{100, 100, 400, 500};
    CreateNewWindow(kDocumentWindowClass, 0, &content, &fWindow);
    ShowWindow(fWindow);
    Rect r{0, 200, 200, 216};
    CreateScrollBarControl(fWindow, &r, 50, 0, 100, 0, false, RecordActionProcess, &fBar);
    ShowControl(fBar);
    gActionProcesses.clear();
  }
  void TearDown() override {
    DisposeWindow(fWindow);
    RemoveProcessScheduler();
    ReleaseProcessTable();
    TickClock::UseReal();
  }
  // Presses on the down arrow, holds it, releases: the local start point.
  Point Press() {
    wm::WindowServer::shared().runScript(
        wm::InputScript().press(308, 295).moveTo(308, 296).moveTo(308, 297).release());
    EventRecord e{};
    for (int i = 0; i < 10 && !GetNextEvent(mDownMask, &e); ++i) {
    }
    return Point{int16_t(e.where.v - 100), int16_t(e.where.h - 100)};
  }
  WindowRef fWindow = nullptr;
  ControlRef fBar = nullptr;
};

struct TrackRun {
  Point start;
  ControlRef bar;
  ControlActionUPP action;
  bool offMainTask = false;
  int16_t part = -1;
  bool propertyLeft = true;
};

void TrackFromProcess(taskuser*, void* data) {
  auto* run = static_cast<TrackRun*>(data);
  run->offMainTask = MustRunOnMainTask();
  run->part = MainTaskTrackControl(run->bar, run->start, run->action);
  ByteCount size = 0;
  run->propertyLeft =
      GetControlPropertySize(run->bar, kTrackingPropertyCreator, kTrackingPropertyTag, &size) == noErr;
}

int32_t StartTracking(TrackRun& run) {
  auto* options = new VTaskStartupOptions(0, nullptr);
  const int32_t index = StartLanguageProcess(TrackFromProcess, 64 * 1024, mosa::VString("tracker"), 1, options,
                                             nullptr, nullptr, &run, nullptr);
  options->Release();
  TaskUserBasic* record = index > 0 ? GetProcessTableRecord(index) : nullptr;
  return record != nullptr ? record->processNumber : 0;
}

TEST_F(ControlTrackingTest, AProcessTracksOnTheMainTaskAndRunsItsActionItself) {
  TrackRun run{Press(), fBar, kControlActionOwn};
  const int32_t process = StartTracking(run);
  ASSERT_GT(process, 0);
  ASSERT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_TRUE(run.offMainTask);
  EXPECT_EQ(run.part, kControlDownButtonPart);
  ASSERT_FALSE(gActionProcesses.empty());
  for (int32_t n : gActionProcesses) EXPECT_EQ(n, process);  // sent back to the process
  EXPECT_FALSE(run.propertyLeft);
}

TEST_F(ControlTrackingTest, NoActionProcedureTracksWithoutAProperty) {
  TrackRun run{Press(), fBar, nullptr};
  ASSERT_GT(StartTracking(run), 0);
  ASSERT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(run.part, kControlDownButtonPart);
  EXPECT_TRUE(gActionProcesses.empty());
  EXPECT_FALSE(run.propertyLeft);
}

}  // namespace
