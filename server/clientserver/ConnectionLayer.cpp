// The layer state and the selector entry.
#include "server/clientserver/ConnectionLayer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"
#include "server/clientserver/connection/Discovery.h"
#include "server/clientserver/connection/RawStream.h"
#include "server/clientserver/connection/SecureTransport.h"

namespace {

constexpr const char* kDefaultName = "Zu Rariro RO";
constexpr size_t kMaxName = 31;
constexpr size_t kMaxSearchText = 80;
const uint8_t kVersionText[] = {5, 'v', '2', '0', '0', '4'};

std::string FromPString(const uint8_t* p, size_t limit) {
  if (p == nullptr) return std::string();
  size_t n = std::min<size_t>(p[0], limit);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void ToPString(const std::string& s, uint8_t* out) {
  if (out == nullptr) return;
  size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

// '*' any run of characters (also none), '?' any one; the whole text must match.
bool WildMatch(const char* pattern, const char* text) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star != nullptr) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

void DefaultYield() {
  zk::task::Fiber* f = zk::task::Fiber::Current();
  if (f != nullptr && !f->IsRoot()) zk::task::Fiber::YieldToRoot();
}

}  // namespace

ConnectionLayer::ConnectionLayer()
    : clock_([] { return uint32_t(zk::task::TickClock::GetTicks() / zk::task::TickClock::kTicksPerSecond); }),
      lookup_(SystemHostLookup),
      yield_(DefaultYield),
      published_(kDefaultName),
      selection_(kDefaultName),
      find_(kDefaultName) {}

ConnectionLayer::~ConnectionLayer() {
  Shutdown();
  if (wake_ >= 0) ::close(wake_);
}

int ConnectionLayer::WakeDescriptor() {
  if (wake_ < 0) wake_ = ::epoll_create1(EPOLL_CLOEXEC);
  SyncWakeSet();
  return wake_;
}

void ConnectionLayer::SyncWakeSet() {
  if (wake_ < 0) return;
  std::unordered_map<int, uint32_t> wanted;
  for (const auto& c : connections_) {
    SockGen* sock = c->Socket();
    Transport* t = sock != nullptr ? sock->GetTransport() : nullptr;
    const int fd = t != nullptr ? t->Descriptor() : -1;
    if (fd < 0) continue;
    uint32_t events = EPOLLIN;
    if (c->SendState() != kSendReady) events |= EPOLLOUT;
    wanted[fd] = events;
  }
  for (auto it = watched_.begin(); it != watched_.end();) {
    if (wanted.count(it->first) == 0) {
      ::epoll_ctl(wake_, EPOLL_CTL_DEL, it->first, nullptr);  // a closed descriptor left already
      it = watched_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [fd, events] : wanted) {
    auto it = watched_.find(fd);
    if (it != watched_.end() && it->second == events) continue;
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    // A descriptor closed and opened again under the same number left the set with its close.
    if (it == watched_.end() || ::epoll_ctl(wake_, EPOLL_CTL_MOD, fd, &e) != 0) {
      if (::epoll_ctl(wake_, EPOLL_CTL_ADD, fd, &e) != 0 && errno == EEXIST) ::epoll_ctl(wake_, EPOLL_CTL_MOD, fd, &e);
    }
    watched_[fd] = events;
  }
}

ConnectionLayer& ConnectionLayer::Default() {
  static ConnectionLayer layer;
  return layer;
}

void ProcessCommPB(CommPB* pb) { ConnectionLayer::Default().Process(pb); }

void ConnectionLayer::AddProc(CZkProc* proc) { procs_.insert(proc); }
void ConnectionLayer::ForgetProc(CZkProc* proc) { procs_.erase(proc); }

uint16_t ConnectionLayer::ListeningPort() const { return listener_ ? listener_->GetLocalPort() : 0; }

void ConnectionLayer::RaiseEvent(CZkConn* conn, CZkProc* proc, uint8_t event, int32_t error) {
  if (event_ != nullptr) event_(conn, proc, event, error, htonl(conn->PeerIPv4()));
}

void ConnectionLayer::Trace(const char* condition, const char* source, int32_t line) {
  if (trace_ != nullptr) trace_(condition, source, line);
}

bool ConnectionLayer::FilterAllows(const std::string& dotted) const {
  if (filter_.empty()) return true;
  for (const std::string& rule : filter_) {
    if (rule.empty() || (rule[0] != '+' && rule[0] != '-')) continue;
    if (WildMatch(rule.c_str() + 1, dotted.c_str())) return rule[0] == '+';
  }
  return false;
}

CZkProc* ConnectionLayer::CheckProcess(CommPB* pb) {
  auto* p = static_cast<CZkProc*>(pb->process);
  return p != nullptr && procs_.count(p) != 0 ? p : nullptr;
}

CZkConn* ConnectionLayer::FindConnection(const NetAddress& address) const {
  for (const auto& c : connections_)
    if (c->ConnectingSide() && c->Peer().SameAs(address)) return c.get();
  return nullptr;
}

void ConnectionLayer::DeleteConnection(CZkConn* conn) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (it->get() == conn) {
      connections_.erase(it);
      return;
    }
}

void ConnectionLayer::Process(CommPB* pb) {
  if (pb == nullptr) return;
  pb->result = kCommDone;
  switch (pb->selector) {
    case 0:
      Initialise(pb);
      break;
    case 1:
      Poll(pb);
      break;
    case 2:
      Shutdown();
      break;
    case 3:
      StartServer(pb);
      break;
    case 4:
      StopServer();
      break;
    case 5:
      Accept(pb);
      break;
    case 6:
      Resolve(pb);
      break;
    case 7:
      Open(pb);
      break;
    case 8:
    case 9:
    case 10:
    case 20:
    case 32:
    case 38: {
      CZkProc* p = CheckProcess(pb);
      if (p == nullptr) {
        if (pb->selector != 38) pb->result = kCommNoProcess;
        break;
      }
      CZkConn* c = p->Connection();
      if (c == nullptr) {  // abandoned: its connection is gone
        if (pb->selector == 8) {
          ForgetProc(p);
          delete p;
        } else if (pb->selector == 9) {
          pb->result = kCommNotIdle;
        } else if (pb->selector == 10 || pb->selector == 20) {
          pb->result = kCommNoProcess;
        }
        break;
      }
      if (pb->selector == 8) pb->result = c->Close(p, pb);
      if (pb->selector == 9) pb->result = c->Receive(p, pb);
      if (pb->selector == 10) pb->result = c->Send(p, pb, false);
      if (pb->selector == 20) pb->result = c->Send(p, pb, true);
      if (pb->selector == 32) pb->result = c->Abort(p);
      if (pb->selector == 38) c->Detach(p, static_cast<CommPB*>(pb->buffer));
      break;
    }
    case 11:
      SetOption(pb);
      break;
    case 12:
      GetOption(pb);
      break;
    case 13:
      AcceptStream(pb);
      break;
    case 14:
      PollStreams(pb, false);
      break;
    case 15:
      CloseStream(pb);
      break;
    case 16:
      ReceiveStream(pb);
      break;
    case 17:
      SendStream(pb);
      break;
    case 18:
      OpenListeners(pb);
      break;
    case 19:
      CloseListeners();
      break;
    case 21: {
      RawStream* s = FindStream(pb->process);
      pb->value = s != nullptr && s->secure ? 1 : 0;
      if (s == nullptr) pb->result = kCommInProgress;
      break;
    }
    case 22:
      pb->length = pb->buffer != nullptr && pb->length > 0 ? GetLocalAddresses(static_cast<uint32_t*>(pb->buffer), pb->length) : 0;
      break;
    case 24: {
      std::string service = pb->buffer != nullptr ? FromPString(static_cast<const uint8_t*>(pb->buffer), kMaxName) : selection_;
      auto b = std::make_unique<ServerBrowser>(service, serverPort_, broadcast_);
      if (!b->Open()) {
        pb->result = kCommBrowseFailed;
        break;
      }
      pb->address = b.get();
      browsers_.push_back(std::move(b));
      break;
    }
    case 25:
    case 26:
    case 27: {
      auto it = std::find_if(browsers_.begin(), browsers_.end(), [&](const auto& b) { return b.get() == pb->address; });
      if (it == browsers_.end()) {
        pb->result = kCommBrowseFailed;
        break;
      }
      if (pb->selector == 25) {
        browsers_.erase(it);
      } else if (pb->selector == 26) {
        (*it)->Query();
      } else {
        pb->length = (*it)->Collect();
        pb->buffer = const_cast<uint8_t*>((*it)->Entries().data());
      }
      break;
    }
    case 28:
      pb->result = kCommBrowseFailed;
      break;
    case 29:
      refuse_ = pb->value != 0;
      if (listener_) listener_->SetRefuse(refuse_);
      if (discovery_) discovery_->SetRefuse(refuse_);
      break;
    case 30:
      OpenStream(pb);
      break;
    case 31:
      MakeSecure(pb);
      break;
    case 33:
      event_ = reinterpret_cast<CommEventProc>(pb->buffer);
      break;
    case 34:
      pb->buffer = reinterpret_cast<void*>(event_);
      break;
    case 35:
      if (FindStream(pb->process) == nullptr) pb->result = kCommStreamFailed;
      break;
    case 36:
      trace_ = reinterpret_cast<CommTraceProc>(pb->buffer);
      break;
    case 37:
      pb->buffer = reinterpret_cast<void*>(trace_);
      break;
    case 39: {
      RawStream* s = FindStream(pb->process);
      if (s == nullptr) {
        pb->result = kCommStreamFailed;
      } else if (s->pending == pb->buffer && s->pending != nullptr) {
        s->pending = nullptr;
        if (s->state == RawStream::kReceiving || s->state == RawStream::kSending) s->state = RawStream::kIdle;
      }
      break;
    }
    default:  // 23 and above 39
      break;
  }
}

void ConnectionLayer::Initialise(CommPB* pb) {
  if (initialised_) return;
  initialised_ = true;
  security_ = pb->security;
  pb->option = FourCC("NEWC");
  pb->name = kVersionText;
  pb->value = 29;
}

void ConnectionLayer::Shutdown() {
  connections_.clear();
  plainStreams_.clear();
  secureStreams_.clear();
  browsers_.clear();
  for (CZkProc* p : std::vector<CZkProc*>(procs_.begin(), procs_.end())) delete p;  // abandoned ones
  procs_.clear();
  listener_.reset();
  discovery_.reset();
  altListener_.reset();
  secureListener_.reset();
  filter_.clear();
  serverName_.clear();
  published_ = selection_ = find_ = kDefaultName;
  altPort_ = 80;
  securePort_ = 443;
  altBind_ = secureBind_ = 0;
  broadcastFlag_ = true;
  serverPort_ = kDefaultServerPort;
  keepAlive_ = 0;
  reconnect_ = reconnectedFlag_ = refuse_ = false;
  event_ = nullptr;
  trace_ = nullptr;
  security_ = nullptr;
  initialised_ = false;
}

void ConnectionLayer::StartServer(CommPB* pb) {
  if (listener_) return;
  serverName_ = FromPString(pb->name, wire::kMaxServerName);
  if (broadcastFlag_)
    announcement_ = discovery::Encode({GetMachineName().substr(0, kMaxName), published_, serverName_.substr(0, kMaxName)}, true);
  bool secure = pb->secure != 0 && security_ != nullptr;
  auto l = std::make_unique<SockGen>();
  int32_t r = kCommStreamFailed;
  if (l->Open(3, secure ? kProtocolSecureMode5 : kProtocolTCP, secure ? security_ : nullptr))
    r = l->Listen(serverPort_, 2, 0, true, security_);
  if (r == 0) {
    listener_ = std::move(l);
    listener_->SetRefuse(refuse_);
    if (broadcastFlag_) {
      discovery_ = discovery::OpenSocket(ListeningPort());
      if (!discovery_) r = kCommStreamFailed;
    }
  }
  if (r != 0) {
    listener_.reset();
    discovery_.reset();
    pb->result = r;
  }
}

void ConnectionLayer::StopServer() {
  listener_.reset();
  discovery_.reset();
}

bool ConnectionLayer::Merge(CZkConn* newer) {
  std::vector<uint8_t> proof;
  if (!newer->ReconnectionProof(proof)) return false;  // not arrived yet
  for (const auto& c : connections_) {
    CZkConn* older = c.get();
    if (older == newer || older->ConnectingSide() || older->PeerIPv4() != newer->PeerIPv4()) continue;
    if (older->Token().empty() || older->Token() != proof) continue;
    older->TakeOver(*newer);
    DeleteConnection(newer);
    return true;
  }
  // No session proven: the connection is refused, never merged by address alone.
  DeleteConnection(newer);
  return true;
}

void ConnectionLayer::Accept(CommPB* pb) {
  for (size_t i = 0; i < connections_.size(); ++i) {
    CZkConn* c = connections_[i].get();
    if (!c->HasPending()) continue;
    if (pb->length == 667 && c->Reconnected()) {
      if (Merge(c)) {
        pb->result = kCommInProgress;
        return;
      }
      continue;
    }
    CZkProc* p = c->TakePending();
    pb->process = p;
    pb->connection = c;
    return;
  }
  if (listener_) {
    int32_t r = 0;
    uint32_t peer = 0;
    std::unique_ptr<SockGen> s = listener_->Accept(r, &peer);
    if (r != 0) {
      listener_.reset();
      pb->result = kCommNoProcess;
      return;
    }
    if (s) {
      if (!FilterAllows(DottedAddress(peer))) {
        const uint8_t refused[8] = {};
        s->Write(refused, sizeof refused);
      } else {
        auto c = std::make_unique<CZkConn>(this);
        s->GetTransport()->SetNoDelay();
        c->TakeAccepted(std::move(s), peer, serverName_);
        c->SetKeepAlive(keepAlive_);
        connections_.push_back(std::move(c));
      }
    }
  }
  AnswerQueries();
  pb->result = kCommInProgress;
}

void ConnectionLayer::AnswerQueries() {
  if (!discovery_) return;
  uint8_t buf[512];
  for (int i = 0; i < 64; ++i) {
    uint32_t from = 0;
    uint16_t port = 0;
    ssize_t n = discovery_->RecvFrom(buf, sizeof buf, &from, &port);
    discovery::Fields f;
    if (!discovery::Decode(buf, n < 0 ? 0 : size_t(n), f)) break;
    if (f.service == published_ && (f.server.empty() || f.server == serverName_.substr(0, kMaxName)))
      discovery_->SendTo(announcement_.data(), announcement_.size(), from, port);
  }
}

bool ConnectionLayer::SearchByName(const std::string& text, NetAddress& out) {
  if (text.size() > kMaxSearchText) return false;
  size_t tab = text.find('\t');
  std::string server = text.substr(0, tab);
  std::string machine = tab == std::string::npos ? std::string() : text.substr(tab + 1);
  auto sock = discovery::OpenSocket(0);
  if (!sock) return false;
  discovery::Datagram q = discovery::Encode({"\t", find_, server.substr(0, kMaxName)});
  sock->SendTo(q.data(), q.size(), broadcast_, serverPort_);
  uint32_t start = Now();
  int64_t realEnd = zk::task::TickClock::RealMicroseconds() + 2000000;
  bool found = false;
  uint32_t foundAddress = 0;
  while (Now() - start <= 1 && zk::task::TickClock::RealMicroseconds() < realEnd) {
    uint8_t buf[512];
    uint32_t from = 0;
    ssize_t n = sock->RecvFrom(buf, sizeof buf, &from, nullptr);
    if (n < 0) {
      // Nothing yet: let other processes run, or wait on the socket a little.
      pollfd p{sock->GetTransport()->Descriptor(), POLLIN, 0};
      if (yield_ && zk::task::Fiber::Current() != nullptr && !zk::task::Fiber::Current()->IsRoot()) {
        yield_();
      } else {
        poll(&p, 1, 50);
      }
      continue;
    }
    discovery::Fields f;
    if (!discovery::Decode(buf, size_t(n), f) || f.service != find_ || (!f.machine.empty() && f.machine[0] == '\t')) continue;
    if (!machine.empty() && f.machine == machine) {
      found = true;
      foundAddress = from;
      break;
    }
    if (!found) {
      found = true;
      foundAddress = from;
    }
  }
  if (found) out = NetAddress::Make(foundAddress, serverPort_, kProtocolTCP);
  return found;
}

void ConnectionLayer::Resolve(CommPB* pb) {
  auto* record = static_cast<NetAddress*>(pb->address);
  if (record != nullptr && pb->option == FourCC("dele")) {
    delete record;
    pb->address = nullptr;
    return;
  }
  if (record != nullptr && pb->option == FourCC("dupl")) {
    pb->address = new NetAddress(*record);
    return;
  }
  const char* text = static_cast<const char*>(pb->text);
  NetAddress found;
  bool ok = text != nullptr && ParseAddressText(text, serverPort_, lookup_, found);
  if (!ok && text != nullptr && broadcastFlag_) ok = SearchByName(text, found);
  if (!ok) {
    pb->result = kCommAddressNotFound;
    return;
  }
  pb->address = new NetAddress(found);
}

void ConnectionLayer::Open(CommPB* pb) {
  auto* address = static_cast<const NetAddress*>(pb->address);
  if (address == nullptr) {
    pb->result = kCommNoProcess;
    return;
  }
  CZkConn* c = FindConnection(*address);
  if (pb->length == 666) {
    if (c == nullptr) {
      pb->result = kCommNoProcess;
    } else if (!c->Reconnect()) {
      DeleteConnection(c);
      pb->result = kCommNoProcess;
    }
    return;
  }
  if (c == nullptr) {
    auto made = std::make_unique<CZkConn>(this);
    if (!made->StartConnect(*address, pb->secure != 0)) {
      pb->result = kCommNoProcess;
      return;
    }
    c = made.get();
    connections_.push_back(std::move(made));
  }
  c->SetKeepAlive(keepAlive_);
  CZkProc* p = c->OpenProcess(pb);
  if (p == nullptr) {
    pb->result = kCommNoProcess;
    return;
  }
  pb->process = p;
  pb->connection = c;
  pb->text = c->ServerNamePString();
  pb->name = c->ServerNamePString();
}

void ConnectionLayer::Poll(CommPB* pb) {
  bool activity = false;
  for (size_t i = 0; i < connections_.size();) {
    CZkConn* c = connections_[i].get();
    int32_t r = c->Poll();
    pb->incoming = c->HasPending() ? 1 : 0;
    if (r == 44) activity = true;
    if (r == 0)
      connections_.erase(connections_.begin() + ptrdiff_t(i));
    else
      ++i;
  }
  pb->activity = activity ? 1 : 0;
  pb->result = kCommInProgress;
  if (reconnectedFlag_) {
    reconnectedFlag_ = false;
    pb->length = 33;
  }
  if (security_ != nullptr) {
    CommPB scratch;
    PollStreams(&scratch, true);
    if (scratch.activity != 0) pb->activity = 1;
  }
  SyncWakeSet();
}

void ConnectionLayer::SetOption(CommPB* pb) {
  const uint32_t o = pb->option;
  auto name = [&](const uint8_t* p) { return FromPString(p, kMaxName); };
  if (o == FourCC("IPTa")) {
    filter_.clear();
    auto* rules = static_cast<const char* const*>(pb->buffer);
    for (int32_t i = 0; rules != nullptr && i < pb->length; ++i)
      if (rules[i] != nullptr) filter_.emplace_back(rules[i]);
  } else if (o == FourCC("altT")) {
    if (RawStream* s = FindStream(pb->process)) s->timeout = uint32_t(std::max<intptr_t>(pb->value, 0));
  } else if (o == FourCC("alta")) {
    altBind_ = secureBind_ = uint32_t(pb->value);
  } else if (o == FourCC("altp")) {
    altPort_ = uint16_t(pb->value);
  } else if (o == FourCC("brst")) {
    broadcastFlag_ = pb->value != 0;
  } else if (o == FourCC("fpos")) {
    if (RawStream* s = FindStream(pb->process)) s->sock->ResetWritePosition();
  } else if (o == FourCC("port")) {
    serverPort_ = uint16_t(pb->value);
  } else if (o == FourCC("reco")) {
    reconnect_ = pb->value != 0;
  } else if (o == FourCC("sslp")) {
    securePort_ = uint16_t(pb->value);
  } else if (o == FourCC("tfin")) {
    find_ = name(reinterpret_cast<const uint8_t*>(pb->value));
  } else if (o == FourCC("time")) {
    keepAlive_ = int32_t(std::max<intptr_t>(pb->value, 0));
  } else if (o == FourCC("tpub")) {
    published_ = name(static_cast<const uint8_t*>(pb->buffer));
  } else if (o == FourCC("tsel")) {
    selection_ = name(static_cast<const uint8_t*>(pb->buffer));
  } else if (o == FourCC("tokn")) {
    // The session token of the process's connection (what a reconnection proves).
    CZkProc* p = CheckProcess(pb);
    if (p == nullptr || p->Connection() == nullptr || pb->length < 0 || (pb->length > 0 && pb->buffer == nullptr)) {
      pb->result = kCommNoProcess;
      return;
    }
    auto* b = static_cast<const uint8_t*>(pb->buffer);
    p->Connection()->SetToken(std::vector<uint8_t>(b, b + pb->length));
  } else {
    pb->result = kCommUnknownOption;
  }
}

void ConnectionLayer::GetOption(CommPB* pb) {
  const uint32_t o = pb->option;
  if (o == FourCC("altp")) {
    pb->value = altPort_;
  } else if (o == FourCC("ipcl")) {
    CZkProc* p = CheckProcess(pb);
    if (p != nullptr && p->Connection() != nullptr) pb->value = htonl(p->Connection()->PeerIPv4());
  } else if (o == FourCC("port")) {
    pb->value = serverPort_;
  } else if (o == FourCC("sslp")) {
    pb->value = securePort_;
  } else if (o == FourCC("time")) {
    pb->value = keepAlive_;
  } else if (o == FourCC("tfin")) {
    ToPString(find_, reinterpret_cast<uint8_t*>(pb->value));
  } else if (o == FourCC("tpub")) {
    ToPString(published_, reinterpret_cast<uint8_t*>(pb->value));
  } else if (o == FourCC("tsel")) {
    ToPString(selection_, reinterpret_cast<uint8_t*>(pb->value));
  } else {
    pb->result = kCommUnknownOption;
  }
}
