#!/usr/bin/env bash
# The program started on a broken installation (an empty or a zeroed ZEDO.ini)
# waits at its start-up message for as long as nobody answers: it must still be
# running, not aborted, well past the time the splash window closes itself.
set -uo pipefail
zedo=$1
root=$(mktemp -d /tmp/zedo-broken-start.XXXXXX)
trap 'rm -rf "$root"' EXIT

start() { # name, then the command that writes ZEDO.ini
  local dir="$root/$1"
  mkdir -p "$dir/config" "$dir/data"
  "${@:2}" >"$dir/config/ZEDO.ini"
  (cd "$dir" && ZEDO_CONFIG_DIR="$dir/config" ZEDO_DATA_DIR="$dir/data" QT_QPA_PLATFORM=offscreen \
    timeout -s TERM 8 "$zedo" >"$dir/out.log" 2>&1)
  echo $? >"$dir/status"
}

start empty true &
start zeroed head -c 4096 /dev/zero &
wait

failed=0
for name in empty zeroed; do
  status=$(cat "$root/$name/status")
  # 124: still running when timeout ended it, the only good outcome here.
  if [ "$status" != 124 ]; then
    echo "ZEDO.ini $name: the program ended with status $status"
    cat "$root/$name/out.log"
    failed=1
  fi
done
exit $failed
