#!/usr/bin/env bash
# `ulo-voice text pipeline`: stdin through the dictation's text steps with the
# stored settings (the defaults when nothing is stored); a cleanup that cannot
# reach the model prints the uncleaned text, says why on stderr, exits 0.
set -uo pipefail
bin=${1:?usage: text_pipeline.sh path/to/ulo-voice}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
source "$(dirname "$0")/check.bash"

run() { env -u ANTHROPIC_API_KEY HOME="$home" NO_COLOR=1 "$@"; }

out=$(printf 'ça coûte trois cents euros' | run "$bin" text pipeline --app com.apple.mail; echo "|")
check "steps only" "ça coûte 300 €|" "$out"

out=$(printf 'ça coûte trois cents euros' |
  run ULO_CLEANUP_PROXY_URL=http://127.0.0.1:1 ULO_CLEANUP_PROXY_TOKEN=token "$bin" text pipeline --cleanup \
    2>"$home/err"; echo "|$?")
check "failed cleanup keeps the text" "ça coûte 300 €|0" "$out"
grep -q "cleanup request failed" "$home/err" || { echo "FAIL no reason on stderr: $(cat "$home/err")"; failures=$((failures + 1)); }

out=$(printf '\xff' | run "$bin" text pipeline 2>/dev/null; echo "|$?")
check "invalid input" "|2" "$out"

exit $((failures > 0))
