# Strict local mode: no language model rewrites the text, so the spoken
# formatting commands and French typography are written on the machine.

# A model that says the commands; the step writes them as marks, and French
# typography (on by default for a French dictation) puts U+202F before "?".
formatting_phrase="bonjour virgule ça va point d'interrogation à la ligne merci"
formatting_expected=$'Bonjour, ça va\xe2\x80\xaf?\nMerci'

spoken_formatting_in_strict_local_mode() {
  scenario "spoken formatting in strict local mode"
  local models="$e2e_home/.local/share/com.quenlar.voice/models" mark final requests_before
  "$make_model" --phrase " $formatting_phrase" "$models/ggml-base-q5_1.bin" >/dev/null ||
    fail "cannot make the formatting model"
  invoke select_model '{"id": "base"}' >/dev/null || fail "select_model refused the formatting model"
  change_settings '.localOnly = true | .cleanupEnabled = true'
  requests_before=$(provider_requests)
  hold_dictation formatted
  check "formatting: the commands written as marks" "$formatting_expected" "$final"
  check_dictation formatting formatted "$final"
  check "formatting: nothing sent to the provider" "$requests_before" "$(provider_requests)"
  step_screenshot formatting-pasted
  invoke select_model '{"id": "large-v3-turbo-q5"}' >/dev/null || fail "select_model refused the first model"
  change_settings '.localOnly = false | .cleanupEnabled = false'
}
