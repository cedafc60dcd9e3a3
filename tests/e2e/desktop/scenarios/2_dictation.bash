# Dictations with the shortcut into GTK text windows: hold mode, toggle mode
# with the focus moved away meanwhile, and the cleanup model answering, then
# failing.

# hold_and_speak KEY SPEECH MARK SHOT: holds KEY while the microphone hears
# SPEECH, with a screenshot named SHOT while it listens.
hold_and_speak() {
  keys_down "$1"
  wait_on_app 20 has_event "$3" audio:volume || fail "the microphone did not open after pressing $1"
  step_screenshot "$4-listening"
  play_speech "$2"
  keys_up "$1"
}

# final_text MARK: the text of the dictation's "transcription:final" event.
final_text() {
  wait_on_app 120 has_event "$1" transcription:final || fail "no transcription:final event"
  event_data "$1" transcription:final | tail -n1 | jq -r .text
}

# hold_dictation NAME: a hold-mode dictation into a new text window NAME;
# sets `mark` (where its events begin) and `final` (its text).
hold_dictation() {
  open_target "$1"
  focus "$opened"
  mark=$(events_mark)
  hold_and_speak Alt_R speech.wav "$mark" "$1"
  final=$(final_text "$mark") || exit 1
}

# The model's phrase, through the text steps, is pasted and kept in the history.
check_dictation() {
  local name=$1 window=$2 final=$3 entry
  [ -n "$final" ] || fail "$name: the dictation gave no text"
  wait_for 30 target_shows "$window" "$final"
  check "$name: text in the target" "$final" "$(target_text "$window")"
  entry=$(latest_history)
  check "$name: history text" "$final" "$(jq -r .text <<<"$entry")"
}

hold_dictation_lands_in_the_focused_window() {
  scenario "hold dictation"
  change_settings '.cleanupEnabled = false | .overlayPosition = "bottom-center"'
  local mark final
  set_clipboard "presse-papiers d'avant"
  hold_dictation hold
  check "hold: the phrase with its amount written out" "$expected_text" "$final"
  check_dictation hold hold "$final"
  check "hold: app context" "UloTarget" "$(latest_history | jq -r .appContext)"
  wait_for 10 overlay_is idle
  check "hold: overlay states" "listening processing done idle" "$(overlay_states "$mark")"
  wait_for 10 clipboard_is "presse-papiers d'avant"
  check "hold: clipboard given back" "presse-papiers d'avant" "$(clipboard)"
  step_screenshot hold-pasted
}

toggle_dictation_lands_where_it_began() {
  scenario "toggle dictation, focus moved meanwhile"
  change_settings '.mode = "toggle"'
  local started elsewhere mark final
  open_target toggle-start
  started=$opened
  open_target toggle-elsewhere UloOther
  elsewhere=$opened
  focus "$started"
  mark=$(events_mark)
  keys_down Alt_R && keys_up Alt_R
  wait_on_app 20 has_event "$mark" audio:volume || fail "toggle: the microphone did not open"
  focus "$elsewhere"
  play_speech speech.wav
  step_screenshot toggle-focus-moved
  keys_down Alt_R && keys_up Alt_R
  final=$(final_text "$mark") || exit 1
  check "toggle: text" "$expected_text" "$final"
  check_dictation toggle toggle-start "$final"
  check "toggle: nothing in the other window" "" "$(target_text toggle-elsewhere)"
  step_screenshot toggle-pasted
  change_settings '.mode = "hold"'
}

cleanup_answers_then_fails() {
  scenario "cleanup answered, then failing"
  local mark final
  local context="Contexte : fenêtre cible du test de bout en bout."
  change_settings ".cleanupEnabled = true | .appProfiles += [{\"bundleId\": \"UloTarget\", \"label\": \"Cible\",
    \"promptAddon\": \"$context\", \"isBuiltin\": false}]"
  local requests_before
  provider_answers "Texte nettoyé par le fournisseur."
  requests_before=$(provider_requests)
  hold_dictation cleaned
  check "cleanup: the provider's text" "Texte nettoyé par le fournisseur." "$final"
  check_dictation cleanup cleaned "$final"
  check "cleanup: the text before cleanup kept" "$expected_text" "$(latest_raw_text)"
  [ "$(provider_requests)" -gt "$requests_before" ] || fail "cleanup: no request reached the provider"
  check "cleanup: the provider was sent the processed text" "true" \
    "$(last_request_has .messages "<transcription>$expected_text</transcription>")"
  check "cleanup: context line in the request" "true" "$(last_request_has .system "$context")"
  step_screenshot cleanup-pasted

  provider_answers fail
  hold_dictation uncleaned
  check_dictation "failed cleanup" uncleaned "$final"
  check "failed cleanup: the uncleaned text" "$expected_text" "$final"
  has_event "$mark" app:error '"code":"cleanup"' || fail "no app:error event with code cleanup"
  step_screenshot cleanup-failed
  change_settings '.cleanupEnabled = false'
}
