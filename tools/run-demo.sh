#!/usr/bin/env bash
# `make run`: makes the demo database with the build tree's zkdemo when it is missing, then runs
# zkapp on it headless in the foreground until SIGINT (Ctrl-C) or SIGTERM.
# usage: run-demo.sh <build tree> <folder of the demo>
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <build tree> <folder of the demo>" >&2
  exit 2
fi
build=$1
folder=$2
zkdemo=$build/bin/zkdemo
zkapp=$build/zkapp.app/Contents/MacOS/zkapp
package=$folder/Demo.zkbase
for program in "$zkdemo" "$zkapp"; do
  if [ ! -x "$program" ]; then
    echo "run-demo: $program is not built" >&2
    exit 1
  fi
done
if [ ! -f "$package/Demo.ZkB" ] || [ ! -f "$package/Demo.ZkD" ]; then
  mkdir -p "$folder"
  "$zkdemo" "$folder" >/dev/null
fi
echo "zkapp runs headless on $package until Ctrl-C (SIGINT) or SIGTERM." >&2
exec "$zkapp" "$package" -d "$package/Demo.ZkD"
