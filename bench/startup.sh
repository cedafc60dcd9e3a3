#!/usr/bin/env bash
# Whole-process figures of the headless application: time from exec to the
# "ulo-voice ready" line, and resident memory once idle. Usage: startup.sh BINARY [RUNS]
set -u
binary=$1
runs=${2:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

times=()
for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  env -u DISPLAY HOME="$home" NO_COLOR=1 "$binary" --headless >"$home/log" 2>&1 &
  pid=$!
  until grep -q "ulo-voice ready" "$home/log"; do sleep 0.001; done
  times+=($(( ($(date +%s%N) - start) / 1000 )))
  if [ "$run" -eq "$runs" ]; then
    sleep 1
    rss_kib=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  fi
  kill -TERM "$pid"
  wait "$pid"
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "headless start to ready over $runs runs (first run seeds the store):"
echo "  min ${sorted[0]} us, median ${sorted[$((runs / 2))]} us, max ${sorted[$((runs - 1))]} us"
echo "resident memory at idle: ${rss_kib} KiB"
