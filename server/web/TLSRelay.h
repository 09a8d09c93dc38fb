// TLS on an accepted socket, relayed in clear to a local descriptor that the HTTP server serves.
#pragma once

#include <memory>

#include <openssl/ssl.h>

// The descriptor to serve (non-blocking), or -1 (the socket is then closed). A thread does the
// handshake and relays until either side closes; the socket belongs to it.
int StartTLSRelay(std::shared_ptr<SSL_CTX> context, int descriptor);
