#!/usr/bin/env bash
# Acceptance test of the client-server on loopback: the demo database made with a server port is
# served by "zkapp -s" over TLS; a client run ("zkapp --connect") naming no user is
# refused at the process registration (-9978), one with the right user and password gets every answer
# (13, 14, 41, 73, 52); after each client closes, the server has no user left; SIGTERM ends each
# program with status 0. The programs find their folders (credentials, trusted servers) in the
# test's own HOME, never in the user's. Every wait is bounded.
# usage: client-server-demo-test.sh <build tree>
set -u
build=${1:?usage: client-server-demo-test.sh <build tree>}
zkdemo=$build/bin/zkdemo
zkapp=$build/zkapp.app/Contents/MacOS/zkapp
source "$(dirname "$0")/demo-test-common.sh" zk-client-server
server=
trap 'if [ -n "$server" ]; then kill -KILL "$server" 2>/dev/null; fi; cleanup' EXIT

# A loopback port nothing listens on.
port=
for ((i = 0; i < 50; i++)); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free loopback port"

"$zkdemo" "$tmp/demo" --server-port "$port" >/dev/null 2>"$tmp/err.zkdemo" || fail "zkdemo failed"
package=$tmp/demo/Demo.zkbase

"$zkapp" "$package" -d "$package/Demo.ZkD" -s 2>"$tmp/err.server" >/dev/null &
server=$!
wait_for_line "$tmp/err.server" "zkapp: client-server started on port $port (TLS)" 1200 "$server" ||
  fail "no \"client-server started on port $port (TLS)\" within 120 s"
# The client trusts the server's certificate, made at its first start.
cert=$HOME/.config/zk/server_certificate.pem
[ -f "$cert" ] || fail "the server made no certificate in its preferences folder"
install -m 600 "$cert" "$HOME/.config/zk/trusted_servers.pem"

# One client run: the password on standard input; the lines it must log; SIGTERM, exit 0.
users_zero=0
client() {
  local name=$1 user=$2 password=$3 line
  shift 3
  printf '%s\n' "$password" | "$zkapp" --connect "127.0.0.1:$port" --user "$user" 2>"$tmp/err.$name" >/dev/null &
  pid=$!
  wait_for_line "$tmp/err.$name" "zkapp: client: connection closed" 600 "$pid" || fail "$name: the client did not close within 60 s"
  wait_for_line "$tmp/err.$name" "zkapp: start-up process ready" 100 "$pid" || fail "$name: the client's start-up did not end"
  for line in "$@"; do
    grep -qxF -- "zkapp: client: $line" "$tmp/err.$name" || fail "$name: missing \"$line\""
  done
  signal_and_wait TERM
  [ "$status" -eq 0 ] || fail "$name: the client exited with $status"
  # The server's registry is empty once the client has gone.
  users_zero=$((users_zero + 1))
  local i
  for ((i = 0; i < 300; i++)); do
    [ "$(grep -cxF "zkapp: client-server users: 0" "$tmp/err.server")" -ge "$users_zero" ] && return 0
    sleep 0.1
  done
  fail "$name: the server still has users 30 s after the client closed"
}

# The demo's Designer has no password, so passwords are off: any password opens a user of the
# database, and a name that is no user is refused.
client refused Nobody "wrong horse" "request 13 answered 0, database Demo" "request 14 answered -9978" "check result -1"
client served Designer "" "request 13 answered 0, database Demo" "request 14 answered 0" \
  "request 73 answered 0, 12 bytes" "request 52 answered 0" "check result 0"
grep -qE "^zkapp: client: request 41 answered 0, processes [1-9][0-9]*$" "$tmp/err.served" ||
  fail "request 41 gave no process count"

pid=$server
server=
signal_and_wait TERM
[ "$status" -eq 0 ] || fail "the server exited with $status"
grep -qxF "zkapp: client-server stopped, users: 0" "$tmp/err.server" || fail "the server stopped with users left"
echo "client-server demo: pass"
