# The correction as a privacy-minded user sets it up: nothing configured asks
# nothing; strict local mode with a model server on this machine (shaped like
# Ollama's OpenAI-compatible API) corrects the dictation, and nothing reaches
# the remote provider.

chat_requests() { [ -f "$loopback/chat_requests" ] && wc -l <"$loopback/chat_requests" || echo 0; }

correction_runs_on_this_machine() {
  scenario "correction: unconfigured, then a model server on this machine"
  local mark final provider_before chat_before status
  change_settings '.cleanupEnabled = true | .llmProvider = "openai" | .llmBaseUrl = "" | .llmModel = ""'
  check "unconfigured: status" "false not_configured" "$(invoke llm_status | jq -r '"\(.configured) \(.reason)"')"
  provider_before=$(provider_requests)
  chat_before=$(chat_requests)
  hold_dictation unconfigured
  check "unconfigured: the processed text" "$expected_text" "$final"
  check_dictation unconfigured unconfigured "$final"
  check "unconfigured: no request at all" "$provider_before $chat_before" "$(provider_requests) $(chat_requests)"
  has_event "$mark" app:error '"code":"cleanup"' && fail "unconfigured: a cleanup error was shown"

  printf '%s' "Texte corrigé sur cette machine." >"$loopback/chat_answer"
  change_settings ".localOnly = true | .llmBaseUrl = \"$loopback_url/v1\" | .llmModel = \"qwen2.5:3b\""
  status=$(invoke llm_status | jq -c '{configured, route, reach}')
  check "local: status" '{"configured":true,"route":"openai","reach":"loopback"}' "$status"
  check "local: models listed" "qwen2.5:3b" "$(invoke llm_models | jq -r '.models | join(",")')"
  check "local: test" "true qwen2.5:3b" "$(invoke llm_test | jq -r '"\(.ok) \(.model)"')"
  chat_before=$(chat_requests)
  hold_dictation local-corrected
  check "local: the server's text, its reasoning left out" "Texte corrigé sur cette machine." "$final"
  check_dictation "local correction" local-corrected "$final"
  check "local: the text before correction kept" "$expected_text" "$(latest_raw_text)"
  [ "$(chat_requests)" -gt "$chat_before" ] || fail "local: no request reached the local server"
  check "local: the server was sent the processed text" "true" \
    "$(tail -n1 "$loopback/chat_requests" | jq --arg text "<transcription>$expected_text</transcription>" \
      '.messages[1].content | contains($text)')"
  check "local: nothing reached the remote provider" "$provider_before" "$(provider_requests)"
  step_screenshot local-correction-pasted
  change_settings '.cleanupEnabled = false | .localOnly = false | .llmProvider = "anthropic" | .llmBaseUrl = ""
    | .llmModel = ""'
}

command_mode_on_this_machine() {
  scenario "command mode in strict local mode, through the server on this machine"
  local target mark provider_before chat_before
  printf '%s' "Bonjour à toutes et à tous, d'ici." >"$loopback/chat_answer"
  change_settings ".commandModeEnabled = true | .localOnly = true | .llmProvider = \"openai\"
    | .llmBaseUrl = \"$loopback_url/v1\" | .llmModel = \"qwen2.5:3b\""
  open_target local-command
  target=$opened
  focus "$target"
  xdotool type --delay 20 "salut tout le monde"
  wait_on_app 20 target_shows local-command "salut tout le monde" || fail "local command: the text was not typed"
  xdotool key ctrl+a
  provider_before=$(provider_requests)
  chat_before=$(chat_requests)
  mark=$(events_mark)
  hold_and_speak Alt_L instruction.wav "$mark" local-command
  wait_on_app 120 target_shows local-command "Bonjour à toutes et à tous, d'ici."
  check "local command: the selection replaced" "Bonjour à toutes et à tous, d'ici." "$(target_text local-command)"
  [ "$(chat_requests)" -gt "$chat_before" ] || fail "local command: no request reached the local server"
  check "local command: the selection sent" "true" \
    "$(tail -n1 "$loopback/chat_requests" | jq '.messages[1].content | contains("salut tout le monde")')"
  check "local command: nothing reached the remote provider" "$provider_before" "$(provider_requests)"
  step_screenshot local-command-replaced
  wait_for 10 overlay_is idle
  change_settings '.commandModeEnabled = false | .localOnly = false | .llmProvider = "anthropic" | .llmBaseUrl = ""
    | .llmModel = ""'
}
