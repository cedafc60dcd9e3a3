# Dictation recognised by whisper.cpp's own server on loopback (the same
# phrase model as the local one), then the server killed while the user holds
# the shortcut: the local model takes over and the text still lands.

# start_whisper_server: whisper-server with the installed model on a free
# loopback port; sets `server_pid` and `server_url`.
start_whisper_server() {
  [ -x "${ULO_WHISPER_SERVER:-}" ] || fail "ULO_WHISPER_SERVER does not name whisper-server (the build tree's whisper-server target)"
  local model port
  model=$(ls "$e2e_home"/.local/share/com.quenlar.voice/models/ggml-*.bin | head -n1)
  port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  # Line-buffered, so its log shows each request as it comes.
  stdbuf -oL "$ULO_WHISPER_SERVER" --host 127.0.0.1 --port "$port" --model "$model" --threads 2 >"$e2e_home/whisper-server.log" 2>&1 &
  server_pid=$!
  desktop_pids+=($server_pid)
  server_url="http://127.0.0.1:$port"
  wait_for 60 curl -sf "$server_url/health" -o /dev/null || fail "whisper-server did not start"
}

server_requests() { grep -c "^Received request" "$e2e_home/whisper-server.log"; }

server_dictation_falls_back_when_the_server_dies() {
  scenario "recognition server, then killed mid-dictation"
  local mark final before
  start_whisper_server
  change_settings ".recognizer = \"server\" | .recognizerUrl = \"$server_url\" | .recognizerKind = \"whispercpp\""
  hold_dictation server
  check "server: the phrase with its amount written out" "$expected_text" "$final"
  check_dictation server server "$final"
  check "server: the server recognised it" "1" "$(server_requests)"
  [ "$(invoke privacy_stats | jq .audioBytes)" -gt 0 ] || fail "server: no audio bytes counted"

  open_target server-killed
  focus "$opened"
  mark=$(events_mark)
  before=$(server_requests)
  keys_down Alt_R
  wait_on_app 20 has_event "$mark" audio:volume || fail "server-killed: the microphone did not open"
  kill -9 "$server_pid"
  play_speech speech.wav
  keys_up Alt_R
  final=$(final_text "$mark") || exit 1
  check "server-killed: same text from the local model" "$expected_text" "$final"
  check_dictation server-killed server-killed "$final"
  check "server-killed: nothing more reached the server" "$before" "$(server_requests)"
  check "server-killed: one notice" "Serveur de reconnaissance injoignable : transcription locale" \
    "$(event_data "$mark" app:notice | jq -r .message | paste -sd'|')"
  step_screenshot server-killed-pasted
  change_settings '.recognizer = "local"'
}
