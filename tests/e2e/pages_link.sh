#!/usr/bin/env bash
# Opening the pages in a browser when there is no desktop: the log says which
# command gives the link (never the access token itself), the command prints
# the link with the token, and --open hands the browser a private file that
# forwards to it.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"

cache="$e2e_home/.cache/com.quenlar.voice"
pages_url() { HOME="$e2e_home" "$binary" pages-url "$@"; }

start_app "$binary"
wait_for_log "no desktop: to open the pages in a browser"
token=$(sed -n 's/.*"token": *"\([0-9a-f]*\)".*/\1/p' "$cache/bridge.json")
port=$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' "$cache/bridge.json")
[ ${#token} -eq 64 ] || fail "no token in bridge.json"
! grep -q "$token" "$e2e_home/app.log" || fail "the access token is in the log"

# The logged command, run as it is, prints the first window's link.
line=$(grep "no desktop: to open the pages in a browser" "$e2e_home/app.log")
command=$(sed -n 's/.* command="\([^"]*\)".*/\1/p' <<<"$line")
address="http://127.0.0.1:$port/onboarding.html?window=onboarding"
[[ "$line" == *"url=\"$address\""* ]] || fail "the log line does not give the page's address: $line"
link=$(HOME="$e2e_home" $command) || fail "the logged command failed: $command"
[ "$link" = "$address#token=$token" ] || fail "the logged command printed: $link"

# Every page by its window label; the link's token opens the bridge.
for case in "settings /index.html" "onboarding /onboarding.html" "tray-panel /tray.html" "overlay /overlay.html"; do
  read -r label page <<<"$case"
  expected="http://127.0.0.1:$port$page?window=$label#token=$token"
  [ "$(pages_url "$label")" = "$expected" ] || fail "pages-url $label: $(pages_url "$label")"
  status=$(curl -s -o /dev/null -w '%{http_code}' "${expected%%#*}")
  [ "$status" = 200 ] || fail "the page of $label answers HTTP $status"
done
[ "$(pages_url)" = "http://127.0.0.1:$port/index.html?window=settings#token=$token" ] || fail "default page"
link_token=${link##*#token=}
status=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H "Authorization: Bearer $link_token" \
  -H 'Content-Type: application/json' -d '{}' "http://127.0.0.1:$port/ipc/ping")
[ "$status" = 200 ] || fail "the link's token is refused by the bridge (HTTP $status)"

# --open: the browser is given a file only this user can read, never the token.
mkdir -p "$e2e_home/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/opened"\n' "$e2e_home" >"$e2e_home/bin/xdg-open"
chmod +x "$e2e_home/bin/xdg-open"
PATH="$e2e_home/bin:$PATH" pages_url onboarding --open >/dev/null || fail "pages-url --open failed"
for _ in $(seq 1 600); do [ -s "$e2e_home/opened" ] && break; sleep 0.1; done
opened=$(cat "$e2e_home/opened" 2>/dev/null)
[ "$opened" = "$cache/pages-link.html" ] || fail "the browser was given: $opened"
[ "$(stat -c %a "$opened")" = 600 ] || fail "the forwarding file is readable by others"
grep -qF "url=$address#token=$token\"" "$opened" || fail "the forwarding file does not lead to the page: $(cat "$opened")"

# Errors: an unknown page, and no instance (even with bridge.json left behind).
out=$(pages_url nope 2>&1); status=$?
[ $status -eq 2 ] || fail "unknown page exits $status"
[[ "$out" == *"settings, onboarding, tray-panel, overlay"* ]] || fail "unknown page message: $out"
saved=$(cat "$cache/bridge.json")
stop_app KILL
printf '%s' "$saved" >"$cache/bridge.json"
out=$(pages_url 2>&1); status=$?
[ $status -eq 2 ] || fail "pages-url with a dead instance exits $status"
[[ "$out" == "ulo-voice pages-url: no running ulo-voice instance"* ]] || fail "dead instance message: $out"
rm "$cache/bridge.json"
pages_url >/dev/null 2>&1; status=$?
[ $status -eq 2 ] || fail "pages-url without an instance exits $status"

echo "pages link: ok"
