# Command mode: text selected in the focused window, the command shortcut held
# while the instruction is spoken; the provider's answer replaces the
# selection and the clipboard comes back.

command_mode_replaces_the_selection() {
  scenario "command mode over a selection"
  change_settings '.commandModeEnabled = true'
  provider_answers "Bonjour à toutes et à tous."
  local target mark requests_before
  open_target command
  target=$opened
  focus "$target"
  xdotool type --delay 20 "salut tout le monde"
  wait_on_app 20 target_shows command "salut tout le monde" || fail "command: the text was not typed"
  xdotool key ctrl+a
  set_clipboard "à garder"
  requests_before=$(provider_requests)
  mark=$(events_mark)
  hold_and_speak Alt_L instruction.wav "$mark" command
  wait_on_app 120 target_shows command "Bonjour à toutes et à tous."
  check "command: the selection replaced" "Bonjour à toutes et à tous." "$(target_text command)"
  [ "$(provider_requests)" -gt "$requests_before" ] || fail "command: no request reached the provider"
  check "command: the selection sent" "true" "$(last_request_has .messages "salut tout le monde")"
  wait_for 10 clipboard_is "à garder"
  check "command: clipboard given back" "à garder" "$(clipboard)"
  step_screenshot command-replaced
  wait_for 10 overlay_is idle
  change_settings '.commandModeEnabled = false'
}
