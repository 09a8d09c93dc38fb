// Web messages: the shared response reference and the stand-in work.
#include "server/web/VWebMessage.h"

namespace {

std::mutex gStandInMutex;
WebMessageStandIn gStandIn;

mosa::VError RunWebStandIn(VWebMessage& message) {
  WebMessageStandIn standIn;
  {
    std::lock_guard<std::mutex> lock(gStandInMutex);
    standIn = gStandIn;
  }
  return standIn ? standIn(message) : MakeHTTPError(404);
}

}  // namespace

VWebMessage::VWebMessage(IHTTPResponse* response) : fResponse(new VWebResponseRef(response)) {}

VWebMessage::~VWebMessage() { fResponse->Release(); }

void VWebMessage::DoExecute() {
  if (IsCancelled() || fResponse->IsCancelled()) return;
  SetError(DoWebExecute());
}

mosa::VError VWebMessage_CallZkMethod::DoWebExecute() { return RunWebStandIn(*this); }

mosa::VError VWebMessage_StandIn::DoWebExecute() { return RunWebStandIn(*this); }

void SetWebMessageStandIn(WebMessageStandIn standIn) {
  std::lock_guard<std::mutex> lock(gStandInMutex);
  gStandIn = std::move(standIn);
}
