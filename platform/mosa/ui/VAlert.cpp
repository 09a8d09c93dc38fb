// Headless standard alert: log, standard error and the scripted user.
#include "platform/mosa/ui/VAlert.h"

#include <cstdio>
#include <mutex>

namespace mosa {

namespace {

std::mutex gMutex;
VAlert::Responder gResponder;
VAlert::LogSink gLogSink;
bool gEcho = true;

}  // namespace

VAlert::Responder VAlert::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(gMutex);
  Responder previous = std::move(gResponder);
  gResponder = std::move(responder);
  return previous;
}

VAlert::LogSink VAlert::SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(gMutex);
  LogSink previous = std::move(gLogSink);
  gLogSink = std::move(sink);
  return previous;
}

void VAlert::SetEchoToStandardError(bool on) {
  std::lock_guard<std::mutex> lock(gMutex);
  gEcho = on;
}

void VAlert::Log(const std::string& line) {
  LogSink sink;
  bool echo;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    sink = gLogSink;
    echo = gEcho;
  }
  std::string text = "alert: " + line;
  if (echo) std::fprintf(stderr, "%s\n", text.c_str());
  if (sink) sink(text);
}

int32_t VAlert::Ask(const VAlertRequest& request) {
  Responder responder;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    responder = gResponder;
  }
  int32_t count = request.buttonCount < 1 ? 1 : request.buttonCount;
  int32_t fallback = request.defaultButton >= 1 && request.defaultButton <= count ? request.defaultButton : 1;
  if (!responder) return fallback;
  int32_t answer = responder(request);
  return answer >= 1 && answer <= count ? answer : fallback;
}

void VAlert::Alert(const VString& message, const void*) {
  Log(message.ToUTF8());
  VAlertRequest request;
  request.message = message;
  Ask(request);
}

bool VAlert::YesNoAlert(const VString& message, const VString& explanation, const void*) {
  std::string line = message.ToUTF8();
  if (!explanation.IsEmpty()) line += " " + explanation.ToUTF8();
  Log(line);
  VAlertRequest request;
  request.message = message;
  request.buttonCount = 2;
  request.defaultButton = 1;
  return Ask(request) == 1;
}

}  // namespace mosa
