# Sourced by the demo acceptance tests: a temporary folder removed at exit (with the program
# still running there killed), fail() that shows the runs' standard error, and a HOME of its own
# so that a run keeps its preferences and logins away from the user's folders; signal_and_wait
# and wait_for_line for the program's exit and milestones.
# usage: source demo-test-common.sh <prefix of the temporary folder>
tmp=$(mktemp -d "/tmp/${1:?prefix}-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$tmp"/err.*; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_CACHE_HOME=$tmp/home/.cache
mkdir -p "$HOME"

# Sends the signal to the running program ($pid) and waits for its exit (at most 20 s); the
# exit status in $status, $pid cleared. Fails when it is still running then.
signal_and_wait() {
  local i
  kill -s "$1" "$pid" || fail "cannot signal zkapp"
  for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    fail "zkapp still running 20 s after $1"
  fi
  wait "$pid"
  status=$?
  pid=
}

# Waits (at most $3 tenths of a second) until the file holds the line; false when the program
# ($4, else $pid) ended or the time ran out.
wait_for_line() {
  local file=$1 line=$2 tenths=$3 program=${4:-$pid} i
  for ((i = 0; i < tenths; i++)); do
    grep -qxF -- "$line" "$file" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || { grep -qxF -- "$line" "$file" 2>/dev/null; return; }
    sleep 0.1
  done
  return 1
}
