#!/usr/bin/env bash
# The history, statistics, privacy and session commands through the running
# binary: entries survive a restart, a correction teaches the vocabulary, and
# without a Secret Service the session commands fail instead of writing a file.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"

data="$e2e_home/.local/share/com.quenlar.voice"
no_bus="DBUS_SESSION_BUS_ADDRESS=unix:path=$e2e_home/no-bus"

start_app "$binary" "$no_bus"
entry=$(invoke history_record '{"text":"je deploie sur versel","durationMs":3000,"appContext":"xterm"}') \
  || fail "history_record"
id=$(sed -E 's/^\{"id":"([0-9a-f-]{36})".*/\1/' <<<"$entry")
[ ${#id} -eq 36 ] || fail "no id in $entry"
invoke history_record '{"text":""}' >/dev/null || fail "empty history_record"
[ "$(invoke history_count)" = 2 ] || fail "count"
[[ "$(invoke history_list)" == '[{"id":"'$id'"'* ]] || fail "list"

updated=$(invoke history_update "{\"id\":\"$id\",\"text\":\"  Je déploie sur Vercel \"}") || fail "history_update"
[[ "$updated" == *'"text":"Je déploie sur Vercel"'* ]] || fail "update not trimmed: $updated"
[[ "$updated" == *'"learnedTerms":["Vercel"]'* ]] || fail "nothing learned: $updated"
grep -q '"Vercel"' "$data/ulo-voice.store.json" || fail "learned term not saved"

stats=$(invoke history_stats) || fail "history_stats"
[[ "$stats" == '{"totalDictations":2,"totalWords":4,"totalSpeakingMs":3000,'* ]] || fail "stats: $stats"
[ "$(invoke privacy_stats)" = '{"lifetimeTextBytes":0,"audioBytes":0}' ] || fail "privacy_stats"

err=$(invoke auth_load_session 2>&1 >/dev/null); status=$?
[ $status -eq 1 ] || fail "auth_load_session without a secret service exits $status"
[[ "$err" == '{"code":"keyring","message":"keyring error: the system secret service is not reachable: '* ]] \
  || fail "auth error: $err"
invoke auth_store_session '{"session":{"accessToken":"a","refreshToken":"r","expiresAt":1,"userId":"u"}}' \
  >/dev/null 2>&1 && fail "a session was stored without a secret service"
grep -rqs '"refreshToken"' "$e2e_home" && fail "the session landed in a file"
stop_app TERM || fail "exit status $?"

# Entries and the correction survive a restart.
start_app "$binary" "$no_bus"
[[ "$(invoke history_get "{\"id\":\"$id\"}")" == *'"text":"Je déploie sur Vercel"'* ]] || fail "entry lost on restart"
[ "$(invoke history_clear)" = 2 ] || fail "clear"
[ "$(invoke history_list)" = '[]' ] || fail "list after clear"
stop_app TERM || fail "exit status $?"
