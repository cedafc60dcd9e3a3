#!/usr/bin/env bash
# The text-step tools of the real binary: stdin to stdout, nothing added,
# exit 2 with a message on bad input.
set -uo pipefail
bin=${1:?usage: text_cli.sh path/to/ulo-voice}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/check.bash"

# Output compared byte for byte: a trailing newline would show as "|" at the end.
out=$(printf 'Cinq euros cinquante et zero six douze trente-quatre cinquante-six soixante-dix-huit' |
  "$bin" text itn; echo "|")
check "itn" "5,50 € et 06 12 34 56 78|" "$out"

printf 'Vercel\nNext.js\n\n' > "$work/vocab.txt"
out=$(printf 'déployé sur versel. avec nexjs et guithub' | "$bin" text vocab --vocab-file "$work/vocab.txt" --term GitHub; echo "|")
check "vocab" "déployé sur Vercel. avec Next.js et GitHub|" "$out"

cat > "$work/snippets.json" <<'JSON'
[{"id": "1", "trigger": "ma signature", "expansion": "Cordialement, Jean"},
 {"id": "2", "trigger": "sig", "expansion": "J. ({{focusedApp}})"}]
JSON
out=$(printf 'Merci. Ma signature, sig' | "$bin" text snippets --snippets-file "$work/snippets.json" --app Slack; echo "|")
check "snippets" "Merci. Cordialement, Jean, J. (Slack)|" "$out"

out=$(printf 'bonjour virgule ça va point d'"'"'interrogation' | "$bin" text format; echo "|")
check "format" "Bonjour, ça va ?|" "$out"
out=$(printf 'Bonjour, ça va ? « Oui » à 15:30' | "$bin" text typography; echo "|")
check "typography" $'Bonjour, ça va\xe2\x80\xaf? «\xe2\x80\xafOui\xe2\x80\xaf» à 15:30|' "$out"

printf 'on déploie sur versel avec next' > "$work/old.txt"
out=$(printf 'on déploie sur Vercel avec Next.js et Vercel' | "$bin" text learn-edit --old-file "$work/old.txt" --term next.js; echo "|")
check "learn-edit" "Vercel
|" "$out"

expect_bad_input() {  # name, then the command (stdin from $input)
  local name=$1
  shift
  local status
  printf '%b' "$input" | "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  check "$name exits 2" "2" "$status"
  check "$name says why" "yes" "$([[ -s "$work/stderr" ]] && echo yes || echo no)"
  check "$name prints nothing" "" "$(cat "$work/stdout")"
}

input='cinq euros \xff'
expect_bad_input "itn invalid UTF-8" "$bin" text itn
input='texte'
expect_bad_input "vocab unreadable file" "$bin" text vocab --vocab-file "$work/missing.txt"
printf '[{"id": "1", "trigger": "x"' > "$work/broken.json"
expect_bad_input "snippets invalid JSON" "$bin" text snippets --snippets-file "$work/broken.json"
printf '\xc3(' > "$work/old-bad.txt"
expect_bad_input "learn-edit invalid UTF-8 file" "$bin" text learn-edit --old-file "$work/old-bad.txt"

exit $((failures > 0))
