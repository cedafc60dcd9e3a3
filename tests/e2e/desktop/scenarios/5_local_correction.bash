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
