#!/usr/bin/env bash
# Acceptance test of HTTPS on the demo's web server: the demo database made with a web port and
# an HTTPS port on 127.0.0.1; zkapp loads its SSL library, makes the server key on its first
# start (mode 0600), and curl trusting only the made certificate gets the index page over
# HTTPS; a TLS 1.1 handshake fails. Made again with "allow_ssl" off, HTTP answers and nothing
# listens on the HTTPS port. Every wait is bounded; zkapp is stopped by its PID.
# usage: web-tls-demo-test.sh <build tree> <folder of the demo's sources>
set -u
build=${1:?usage: web-tls-demo-test.sh <build tree> <demo sources>}
sources=${2:?usage: web-tls-demo-test.sh <build tree> <demo sources>}
zkdemo=$build/bin/zkdemo
zkapp=$build/zkapp.app/Contents/MacOS/zkapp
source "$(dirname "$0")/demo-test-common.sh" zk-web-tls-demo
command -v openssl >/dev/null || fail "openssl is not installed (tools/install-deps.sh)"
[ -f "$build/zkapp.app/Contents/Components/ZkSLI.bundle/Contents/MacOS/ZkSLI" ] || fail "the package has no ZkSLI.bundle"

# A loopback port nothing listens on, other than $1.
free_port() {
  local i candidate
  for ((i = 0; i < 50; i++)); do
    candidate=$((20000 + RANDOM % 40000))
    [ "$candidate" = "${1:-}" ] && continue
    curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$candidate/" 2>/dev/null
    [ $? -eq 7 ] && { echo "$candidate"; return 0; }
  done
  return 1
}
port=$(free_port) || fail "no free loopback port"
sslport=$(free_port "$port") || fail "no second free loopback port"
key=$XDG_CONFIG_HOME/zk/server_key.pem
cert=$XDG_CONFIG_HOME/zk/server_certificate.pem

# Makes the demo in $1 with "allow_ssl" $2; starts zkapp on it and waits (at most 120 s) for the
# web server's milestone.
start() {
  local folder=$1 allow=$2 err=$3 i
  "$zkdemo" "$folder" --web-port "$port" --https-port "$sslport" --allow-ssl "$allow" >/dev/null \
    2>"$tmp/err.zkdemo" || fail "zkdemo failed"
  package=$folder/Demo.zkbase
  "$zkapp" "$package" -d "$package/Demo.ZkD" 2>"$err" >/dev/null &
  pid=$!
  wait_for_line "$err" "zkapp: web server started on port $port" 1200 ||
    fail "no \"web server started on port $port\" within 120 s"
}

# SIGINT by PID; exit 0 within 20 s.
stop() {
  local status
  signal_and_wait INT
  [ "$status" -eq 0 ] || fail "zkapp exited with $status"
}

# "allow_ssl" on: HTTPS with the made key.
start "$tmp/on" on "$tmp/err.on"
grep -q "/Contents/Components/ZkSLI.bundle/Contents/MacOS/ZkSLI" "/proc/$pid/maps" ||
  fail "zkapp did not load its SSL library"
code=
for ((i = 0; i < 100; i++)); do  # the SSL listener may follow the milestone: at most 10 s
  code=$(curl -s -o "$tmp/page" -w '%{http_code}' --max-time 10 --cacert "$cert" "https://127.0.0.1:$sslport/")
  [ "$code" = 200 ] && break
  sleep 0.1
done
[ "$code" = 200 ] || fail "https://127.0.0.1:$sslport/ answered \"$code\""
cmp -s "$tmp/page" "$sources/WebFolder/index.html" || fail "the HTTPS page is not the demo's index page"
[ -f "$key" ] || fail "no server key was made"
[ "$(stat -c %a "$key")" = 600 ] || fail "the key file has mode $(stat -c %a "$key")"
curl -s -o /dev/null --max-time 10 "https://127.0.0.1:$sslport/" && fail "curl without the certificate was not refused"
if timeout 20 openssl s_client -connect "127.0.0.1:$sslport" -tls1_1 -cipher 'DEFAULT@SECLEVEL=0' \
  </dev/null >"$tmp/sclient" 2>&1; then
  fail "a TLS 1.1 handshake succeeded"
fi
grep -q "BEGIN CERTIFICATE" "$tmp/sclient" && fail "TLS 1.1 got the server's certificate"
grep -rq "PRIVATE KEY" "$tmp/err.on" && fail "the private key appears in the program's output"
stop

# "allow_ssl" off: HTTP only.
start "$tmp/off" off "$tmp/err.off"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$port/")
[ "$code" = 200 ] || fail "with allow_ssl off, http answered $code"
curl -s -o /dev/null --max-time 5 --cacert "$cert" "https://127.0.0.1:$sslport/"
[ $? -eq 7 ] || fail "with allow_ssl off, the HTTPS port accepts connections"
stop
echo "web TLS demo: pass"
