#!/usr/bin/env bash
# Acceptance test of zkapp on files that do not open: an empty data file, a data file cut to
# 1,000 bytes, 64 KB of random bytes as data file, a link file whose structure file is a FIFO,
# and a structure file of random bytes. Each run prints one error naming the file, shows no
# alert twice, and ends by itself with a failure status or quits on SIGTERM within 5 s; a run
# that needs SIGKILL fails. Every wait is bounded.
# usage: hostile-files-test.sh <build tree>
set -u
build=${1:?usage: hostile-files-test.sh <build tree>}
zkapp=$build/zkapp.app/Contents/MacOS/zkapp
zkdemo=$build/bin/zkdemo
source "$(dirname "$0")/demo-test-common.sh" zk-hostile
failures=0

[ -x "$zkapp" ] || { echo "FAIL: $zkapp is not built" >&2; exit 1; }
[ -x "$zkdemo" ] || { echo "FAIL: $zkdemo is not built" >&2; exit 1; }
"$zkdemo" "$tmp/made" >/dev/null 2>"$tmp/zkdemo.err" || { cat "$tmp/zkdemo.err" >&2; echo "FAIL: zkdemo" >&2; exit 1; }
demo=$tmp/made/Demo.zkbase
[ -f "$demo/Demo.ZkB" ] && [ -f "$demo/Demo.ZkD" ] || { echo "FAIL: zkdemo made no Demo.zkbase" >&2; exit 1; }

# A copy of the demo package whose data file the caller then spoils; prints the package.
package_copy() {
  local name=$1
  mkdir -p "$tmp/$name"
  cp -R "$demo" "$tmp/$name/"
  echo "$tmp/$name/Demo.zkbase"
}

fail() {
  echo "FAIL ($1): $2" >&2
  [ -f "$3" ] && { echo "--- standard error of the run:" >&2; cat "$3" >&2; }
  failures=$((failures + 1))
}

# Runs zkapp with the arguments; the file named is the one the error must name.
run_case() {
  local name=$1 file=$2 status i how err=$tmp/$1.err
  shift 2
  "$zkapp" "$@" </dev/null >/dev/null 2>"$err" &
  pid=$!
  # At most 60 s to end by itself (a sanitized build opens slowly on a busy machine).
  for ((i = 0; i < 600; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  how=itself
  if kill -0 "$pid" 2>/dev/null; then
    how=SIGTERM
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      pid=
      fail "$name" "still running 5 s after SIGTERM: SIGKILL was needed" "$err"
      return
    fi
  fi
  wait "$pid"
  status=$?
  pid=
  if [ "$how" = itself ] && [ "$status" -eq 0 ]; then
    fail "$name" "ended by itself with status 0" "$err"
    return
  fi
  if [ "$status" -ge 128 ] && [ "$status" -ne 143 ]; then
    fail "$name" "ended by signal $((status - 128))" "$err"
    return
  fi
  # One error, naming the file.
  local errors
  errors=$(grep -F -- "$file" "$err" | grep -c -E 'does not open|is damaged|is not a regular file|is a folder|does not parse')
  [ "$errors" -eq 1 ] || { fail "$name" "$errors error lines name $file (one expected)" "$err"; return; }
  # No alert twice, no second open of the same database.
  local repeated
  repeated=$(grep '^alert: ' "$err" | sort | uniq -d)
  [ -z "$repeated" ] || { fail "$name" "alert shown twice: $repeated" "$err"; return; }
  [ "$(grep -c 'database not opened' "$err")" -le 1 ] || { fail "$name" "the database was opened more than once" "$err"; return; }
  echo "ok ($name): ended by $how, status $status: $(grep -F -- "$file" "$err" | head -1)"
}

# Empty data file.
p=$(package_copy empty)
: >"$p/Demo.ZkD"
run_case empty-data "$p/Demo.ZkD" "$p" -d "$p/Demo.ZkD"

# Data file cut to 1,000 bytes.
p=$(package_copy truncated)
head -c 1000 "$demo/Demo.ZkD" >"$p/Demo.ZkD"
run_case truncated-data "$p/Demo.ZkD" "$p" -d "$p/Demo.ZkD"

# 64 KB of random bytes as data file.
p=$(package_copy random)
head -c 65536 /dev/urandom >"$p/Demo.ZkD"
run_case random-data "$p/Demo.ZkD" "$p" -d "$p/Demo.ZkD"

# A link file whose structure file is a FIFO (nothing ever writes to it).
mkdir -p "$tmp/fifo"
mkfifo "$tmp/fifo/Demo.ZkB"
cat >"$tmp/fifo/Demo.ZkLink" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<database_shortcut is_remote="false" structure_file="file://$tmp/fifo/Demo.ZkB" data_file="file://$tmp/fifo/Demo.ZkD"/>
EOF
run_case fifo-structure "$tmp/fifo/Demo.ZkB" "$tmp/fifo/Demo.ZkLink"

# A structure file of random bytes.
mkdir -p "$tmp/garbage"
head -c 65536 /dev/urandom >"$tmp/garbage/Demo.ZkB"
run_case random-structure "$tmp/garbage/Demo.ZkB" "$tmp/garbage/Demo.ZkB"

if [ "$failures" -ne 0 ]; then
  echo "hostile files: $failures of 5 runs failed" >&2
  exit 1
fi
echo "hostile files: every run ended with one error naming its file"
