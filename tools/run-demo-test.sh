#!/usr/bin/env bash
# Acceptance test of `make run`: runs tools/run-demo.sh in a temporary folder (the demo is made
# there by zkdemo), waits for the start-up's milestones, quits it with SIGINT, then again with
# SIGTERM on the same data file, and checks each run's milestones in order, exit status 0
# within 20 s, the database's log, and that the files reopen with the definition's catalogue
# and nothing left to roll back. Every wait is bounded.
# usage: run-demo-test.sh <build tree> [structure definition of the demo]
set -u
build=${1:?usage: run-demo-test.sh <build tree> [definition]}
definition=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/demo-test-common.sh" zk-run-demo
package=$tmp/demo/Demo.zkbase

# The lines appear in the file in this order.
check_order() {
  local file=$1 previous=0 line n
  shift
  for line in "$@"; do
    n=$(grep -nxF -- "$line" "$file" | head -1 | cut -d: -f1)
    [ -n "$n" ] || fail "missing milestone \"$line\" in $file"
    [ "$n" -gt "$previous" ] || fail "milestone \"$line\" out of order in $file"
    previous=$n
  done
}

run_once() {
  local signal=$1 name=$2 err=$tmp/err.$1 status i
  # Started in the background, the program has SIGINT ignored until its handler is installed:
  # nothing is sent before its first milestone.
  bash "$here/run-demo.sh" "$build" "$tmp/demo" 2>"$err" >/dev/null &
  pid=$!
  local opened="zkapp: database opened: structure $package/Demo.ZkB, data $package/Demo.ZkD"
  local i
  for ((i = 0; i < 1200; i++)); do
    grep -q "^$opened" "$err" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "zkapp ended before opening the demo ($signal)"
    sleep 0.1
  done
  grep -q "^$opened" "$err" || fail "no \"database opened\" within 120 s ($signal)"
  wait_for_line "$err" "zkapp: start-up process ready" 600 || fail "start-up not finished ($signal)"
  signal_and_wait "$signal"  # exit within 20 s
  [ "$status" -eq 0 ] || fail "zkapp exited with $status after $signal"
  check_order "$err" \
    "$(grep "^$opened" "$err" | head -1)" \
    "zkapp: on-startup method begun" \
    "zkapp: on-startup method ended, status 0" \
    "zkapp: start-up result 1" \
    "zkapp: start-up process ready" \
    "zkapp: quit requested ($name)" \
    "zkapp: quit: every process ended" \
    "zkapp: exit 0"
  # The database's log holds the same milestones, the exit's included.
  local log
  log=$(grep "^$opened" "$err" | head -1 | sed -n 's/.*, log //p')
  [ -n "$log" ] && [ -f "$log" ] || fail "no database log named in the milestones ($signal)"
  for line in "on-startup method ended, status 0" "quit requested ($name)" "exit 0"; do
    grep -qF "<![CDATA[$line]]>" "$log" || fail "\"$line\" missing from $log"
  done
  [ "$(grep -cF "<![CDATA[quit requested ($name)]]>" "$log")" -eq 1 ] || fail "log of the $signal run"
}

[ -x "$build/bin/zkdemo" ] || fail "$build/bin/zkdemo is not built"
[ -x "$build/zkapp.app/Contents/MacOS/zkapp" ] || fail "zkapp is not built"
run_once INT SIGINT
[ -f "$package/Demo.ZkB" ] && [ -f "$package/Demo.ZkD" ] || fail "zkdemo made no Demo.zkbase"
# The second run reopens the same data file.
run_once TERM SIGTERM

# The files after both runs: whole, the catalogue of the definition, nothing to roll back and
# no journal left behind (the engine keeps its files in SQLite: "zk_table" holds the structure's
# tables, "d_undo" the data file's pending undo).
command -v sqlite3 >/dev/null || fail "sqlite3 is not installed (tools/install-deps.sh)"
for file in "$package/Demo.ZkB" "$package/Demo.ZkD"; do
  [ "$(sqlite3 "$file" 'PRAGMA integrity_check')" = ok ] || fail "$file is damaged"
  for suffix in -journal -wal; do
    [ ! -s "$file$suffix" ] || fail "$file$suffix left behind"
  done
done
undo=$(sqlite3 "$package/Demo.ZkD" 'SELECT count(*) FROM d_undo' 2>/dev/null || echo 0)
[ "$undo" = 0 ] || fail "$undo operations left to roll back in Demo.ZkD"
tables=$(sqlite3 "$package/Demo.ZkB" 'SELECT name FROM zk_table ORDER BY name') || fail "no catalogue"
[ -n "$tables" ] || fail "the catalogue of Demo.ZkB holds no table"
if [ -n "$definition" ]; then
  expected=$(grep -o '<table [^>]*name="[^"]*"' "$definition" | sed 's/.* name="\([^"]*\)"/\1/' | sort)
  [ -n "$expected" ] || fail "no table in $definition"
  for table in $expected; do
    grep -qxF -- "$table" <<<"$tables" || fail "table $table of the definition is not in the catalogue [$tables]"
  done
fi
echo "run-demo: SIGINT and SIGTERM quit with status 0; the demo reopens whole"
