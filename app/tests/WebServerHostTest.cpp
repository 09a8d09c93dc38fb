// The application's side of the web server: the system's URL opener gets an argument vector,
// 'WEBS' and 'WEBT' do nothing without a database, sockets are bound directly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/queries/WebServerHost.h"
#include "platform/mosa/core/VErrorCode.h"
#include "server/web/VWebServer.h"

namespace {

std::vector<std::vector<std::string>> gCalls;

int32_t RecordOpener(const std::vector<std::string>& arguments) {
  gCalls.push_back(arguments);
  return 0;
}

TEST(WebServerHostTest, URLsGoToTheOpenerAsArguments) {
  gCalls.clear();
  SetSystemOpener(&RecordOpener);
  StartWebServicesForDatabase(nullptr);
  EXPECT_EQ(OpenURLWithSystem(mosa::VString("www.example.org/a b;rm -rf x"), false), 0);
  EXPECT_EQ(OpenURLWithSystem(mosa::VString("mailto:a@b.c"), false), 0);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0], (std::vector<std::string>{"xdg-open", "http://www.example.org/a b;rm -rf x"}));
  EXPECT_EQ(gCalls[1], (std::vector<std::string>{"xdg-open", "mailto:a@b.c"}));
  // Without a database the commands do nothing.
  RunWebServerCommand(mosa::FourCC("WEBT"), 0);
  RunWebServerCommand(mosa::FourCC("WEBS"), 1);
  EXPECT_EQ(gCalls.size(), 2u);
  EXPECT_FALSE(IsWebServerRunning());
  StopWebServicesForDatabase();
  SetSystemOpener(nullptr);
}

TEST(WebServerHostTest, WebProcessCountsNeedBothPointers) {
  int32_t count = -1, highest = -1;
  CountWebProcesses(&count, nullptr);
  EXPECT_EQ(count, -1);
  CountWebProcesses(&count, &highest);
  EXPECT_EQ(count, 0);
  EXPECT_GE(highest, 0);
}

TEST(WebServerHostTest, ListeningSocketOnLoopback) {
  const int fd = BindListeningSocket(0x7F000001, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in bound = {};
  socklen_t length = sizeof bound;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length), 0);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), 0x7F000001u);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
  ::close(client);
  ::close(fd);
}

}  // namespace
