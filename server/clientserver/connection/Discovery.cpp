// Discovery datagrams and the server browser.
#include "server/clientserver/connection/Discovery.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/BoundedReader.h"

namespace discovery {

Datagram Encode(const Fields& f, bool replaceTabs) {
  Datagram d{};
  const std::string* parts[3] = {&f.machine, &f.service, &f.server};
  for (int i = 0; i < 3; ++i) {
    size_t n = std::min(parts[i]->size(), kFieldSize - 1);
    std::memcpy(&d[i * kFieldSize], parts[i]->data(), n);
  }
  if (replaceTabs) std::replace(d.begin(), d.end(), uint8_t('\t'), uint8_t('_'));
  return d;
}

bool Decode(const uint8_t* data, size_t size, Fields& out) {
  if (size != kDatagramSize) return false;
  zk::BoundedReader r(data, size);
  std::string* parts[3] = {&out.machine, &out.service, &out.server};
  for (auto* part : parts) {
    auto bytes = r.Bytes(kFieldSize);
    if (!r.ok()) return false;
    const char* s = reinterpret_cast<const char*>(bytes.data());
    part->assign(s, strnlen(s, kFieldSize));
  }
  return true;
}

std::unique_ptr<SockGen> OpenSocket(uint16_t port) {
  auto s = std::make_unique<SockGen>();
  if (!s->Open(2, kProtocolUDP, nullptr) || s->BindPort(port) != 0) return nullptr;
  return s;
}

}  // namespace discovery

ServerBrowser::ServerBrowser(std::string service, uint16_t port, uint32_t broadcast)
    : service_(std::move(service)), port_(port), broadcast_(broadcast) {}

bool ServerBrowser::Open() {
  sock_ = discovery::OpenSocket(0);
  return sock_ != nullptr;
}

int32_t ServerBrowser::Query() {
  if (!sock_) return -1;
  discovery::Datagram d = discovery::Encode({"", service_, ""});
  return sock_->SendTo(d.data(), d.size(), broadcast_, port_) == ssize_t(d.size()) ? 0 : -1;
}

int32_t ServerBrowser::Collect() {
  if (!sock_) return count_;
  uint8_t buf[512];
  for (;;) {
    uint32_t from = 0;
    ssize_t n = sock_->RecvFrom(buf, sizeof buf, &from, nullptr);
    if (n < 0) break;
    discovery::Fields f;
    if (!discovery::Decode(buf, size_t(n), f) || f.service != service_) continue;
    for (const std::string& s : {f.server, f.machine, DottedAddress(from)}) {
      entries_.push_back(uint8_t(std::min<size_t>(s.size(), 255)));
      entries_.insert(entries_.end(), s.begin(), s.begin() + std::min<size_t>(s.size(), 255));
    }
    ++count_;
  }
  return count_;
}
