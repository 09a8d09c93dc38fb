#!/usr/bin/env bash
# Acceptance test of the demo's web server: the demo database made with a web port publishes its
# web folder at start-up on 127.0.0.1; curl gets "index.html" with status 200; the URL handler's
# special pages answer: "/zkblank", "/zklangcmd/gettime" (404 for another command), "/zkwebtest";
# "hello.shtml" comes back with the text of the project method Hello in place of its tag (run in
# a web process); the web-authentication method gets an empty user name (password kind 0);
# "/zkaction/" answers 404 for the method Total, not given to the web; form fields set a long
# integer variable and OK in the session's web process; the
# customer's PNG photo comes back byte-identical from "/zkimgfield/"; with a
# Debian chromium at hand, the headless browser shows the same text and its screenshot is kept in
# the build tree. SIGINT stops the server (the port refuses connections) and the program exits 0. A second run
# without the web folder makes it and writes the program's index page into it. Every wait is
# bounded.
# usage: web-demo-test.sh <build tree> <folder of the demo's sources>
set -u
build=${1:?usage: web-demo-test.sh <build tree> <demo sources>}
sources=${2:?usage: web-demo-test.sh <build tree> <demo sources>}
zkdemo=$build/bin/zkdemo
zkapp=$build/zkapp.app/Contents/MacOS/zkapp
source "$(dirname "$0")/demo-test-common.sh" zk-web-demo

# A loopback port nothing listens on.
port=
for ((i = 0; i < 50; i++)); do
  candidate=$((20000 + RANDOM % 40000))
  curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$candidate/" 2>/dev/null
  [ $? -eq 7 ] && { port=$candidate; break; }
done
[ -n "$port" ] || fail "no free loopback port"

"$zkdemo" "$tmp/demo" --web-port "$port" >/dev/null 2>"$tmp/err.zkdemo" || fail "zkdemo failed"
package=$tmp/demo/Demo.zkbase
[ -f "$package/WebFolder/index.html" ] || fail "the demo has no web folder"

# Starts zkapp; waits (at most 120 s) for the web server's milestone.
start() {
  local err=$1 i
  "$zkapp" "$package" -d "$package/Demo.ZkD" 2>"$err" >/dev/null &
  pid=$!
  for ((i = 0; i < 1200; i++)); do
    grep -qxF "zkapp: web server started on port $port" "$err" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "zkapp ended before its web server started"
    sleep 0.1
  done
  fail "no \"web server started on port $port\" within 120 s"
}

# SIGINT; exit 0 within 20 s; the port refuses connections afterwards.
stop() {
  local status
  signal_and_wait INT
  [ "$status" -eq 0 ] || fail "zkapp exited with $status"
  curl -s -o /dev/null --max-time 5 "http://127.0.0.1:$port/"
  [ $? -eq 7 ] || fail "the port still answers after the exit"
}

# First run: the demo's own page.
start "$tmp/err.first"
code=$(curl -s -o "$tmp/page" -w '%{http_code}' --max-time 10 "http://127.0.0.1:$port/index.html")
[ "$code" = 200 ] || fail "index.html answered $code"
cmp -s "$tmp/page" "$sources/WebFolder/index.html" || fail "index.html is not the demo's page"
# The special pages of the URL handler.
blank=$(curl -s -D "$tmp/headers" --max-time 10 "http://127.0.0.1:$port/zkblank")
[ "$blank" = "<html><head><title></title></head><body></body></html>" ] || fail "/zkblank answered \"$blank\""
grep -qi "^Content-Type: text/html" "$tmp/headers" || fail "/zkblank is not text/html"
time=$(curl -s --max-time 10 "http://127.0.0.1:$port/zklangcmd/gettime")
case $time in *'"result"'*'"gmt_offset"'* | *'"gmt_offset"'*'"result"'*) ;; *) fail "/zklangcmd/gettime answered \"$time\"" ;; esac
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$port/zklangcmd/other")
[ "$code" = 404 ] || fail "/zklangcmd/other answered $code"
webtest=$(curl -s --max-time 10 "http://127.0.0.1:$port/zkwebtest")
case $webtest in "Date: "*) ;; *) fail "/zkwebtest answered \"$webtest\"" ;; esac
# The web-authentication method: kind 0 hands it an empty user name even when the browser sends
# one; it runs once for a page.
wait_for_line "$tmp/err.first" "zkapp: on-startup method ended, status 0" 600 || fail "the on-startup method did not end"
auth=$(curl -s --max-time 20 -u alice:secret "http://127.0.0.1:$port/webauth.shtml")
[ "$auth" = "1||" ] || fail "webauth.shtml answered \"$auth\""
# A tag page: Hello's text computed in a web process.
code=$(curl -s -o "$tmp/hello" -w '%{http_code}' --max-time 20 "http://127.0.0.1:$port/hello.shtml")
[ "$code" = 200 ] || fail "hello.shtml answered $code"
grep -qF '<p id="greeting">Hello 55</p>' "$tmp/hello" || fail "hello.shtml has no greeting: $(cat "$tmp/hello")"
grep -q "ZkSCRIPT" "$tmp/hello" && fail "hello.shtml still holds its tag"
# Project methods by URL: only those given to the web.
before=$(curl -s --max-time 20 "http://127.0.0.1:$port/webauth.shtml")
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 "http://127.0.0.1:$port/zkaction/Total")
[ "$code" = 404 ] || fail "/zkaction/Total answered $code"
# Total's 404 is not authenticated; like any 404 it then goes to the database's web-connection
# handling, which is (one run).
after=$(curl -s --max-time 20 "http://127.0.0.1:$port/webauth.shtml")
[ "${after%%|*}" = $((${before%%|*} + 2)) ] || fail "authentication runs: $before then $after"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 "http://127.0.0.1:$port/zkaction/Hello/x?y=1")
[ "$code" = 200 ] || fail "/zkaction/Hello/x?y=1 answered $code"
# Form fields into the session's web process: vCount (a long integer made by compiler_web) from
# the text 42, OK from "ok"; a page of the same session shows them.
jar=$tmp/cookies
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 -c "$jar" -b "$jar" -F vCount=42 -F ok=1 \
  "http://127.0.0.1:$port/zkaction/Hello")
[ "$code" = 200 ] || fail "the form answered $code"
form=$(curl -s --max-time 20 -c "$jar" -b "$jar" "http://127.0.0.1:$port/form.shtml")
[ "$form" = "v=43|ok=1|" ] || fail "form.shtml answered \"$form\""
# The customer's stored PNG, sent as it is stored; a field that is no picture answers empty.
code=$(curl -s -o "$tmp/photo" -w '%{http_code}' --max-time 20 "http://127.0.0.1:$port/zkimgfield/1.7.0-42")
[ "$code" = 200 ] || fail "/zkimgfield/1.7.0-42 answered $code"
cmp -s "$tmp/photo" "$sources/Photo.png" || fail "the stored PNG is not sent as it is"
size=$(curl -s -o /dev/null -w '%{size_download}' --max-time 20 "http://127.0.0.1:$port/zkimgfield/1.6.0-42")
[ "$size" = 0 ] || fail "a field that is no picture sent $size bytes"
# The headless browser, when the Debian package is installed.
if command -v chromium >/dev/null 2>&1; then
  dom=$(timeout 60 chromium --headless --no-sandbox --disable-gpu --dump-dom "http://127.0.0.1:$port/hello.shtml" 2>/dev/null)
  case $dom in *'Hello 55'*) ;; *) fail "chromium does not show the greeting" ;; esac
  (cd "$tmp" && timeout 60 chromium --headless --no-sandbox --disable-gpu --screenshot "http://127.0.0.1:$port/hello.shtml" >/dev/null 2>&1)
  [ -s "$tmp/screenshot.png" ] || fail "chromium made no screenshot"
  cp "$tmp/screenshot.png" "$build/hello-shtml.png"
fi
stop

# Second run: the missing web folder is made with the program's index page.
rm -rf "$package/WebFolder"
start "$tmp/err.second"
[ -f "$package/WebFolder/index.html" ] || fail "the web folder was not made"
grep -q "The web server of this database is running." "$package/WebFolder/index.html" || fail "not the program's index page"
code=$(curl -s -o "$tmp/page" -w '%{http_code}' --max-time 10 "http://127.0.0.1:$port/")
[ "$code" = 200 ] || fail "/ answered $code"
stop
echo "web demo: pass"
