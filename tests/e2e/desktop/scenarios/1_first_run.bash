# First run without a model: the onboarding window greets the user, the tray
# item is registered, the overlay waits idle; the model download from the
# loopback server completes and loads the recogniser.

# The model served for download says this phrase for any audio; the text
# steps write its amount out.
spoken_phrase="Le total fait vingt-trois euros."
expected_text="Le total fait 23 €."

serve_model() {
  "$make_model" --phrase " $spoken_phrase" "$loopback/files/ggml-large-v3-turbo-q5_0.bin" >/dev/null \
    || fail "cannot make the test model"
}

first_run_downloads_the_model() {
  scenario "first run without a model"
  local onboarding overlay sender item_path mark
  onboarding=$(window_of onboarding) || fail "no onboarding window"
  overlay=$(window_of overlay) || fail "no overlay window"
  wait_for 20 is_viewable "$onboarding" || fail "the onboarding window is not shown"
  check "onboarding title" "Bienvenue sur Aurelo" "$(window_title "$onboarding")"
  wait_for 20 test "$(active_window)" = "$onboarding"
  check "onboarding has the focus" "$onboarding" "$(active_window)"

  wait_for 30 test -s "$tray_items" || fail "the tray item did not register"
  read -r sender item_path <"$tray_items"
  check "tray item" "Id=aurelo-tray" "$(tray item "$sender" "$item_path" | grep '^Id=')"

  wait_for 20 is_viewable "$overlay" || fail "the overlay is not prepared"
  check "overlay idle" "idle" "$(overlay_state)"
  check "no model installed" "not-downloaded" "$(invoke model_status | jq -r .status)"
  # The onboarding page draws itself once its first call is answered.
  wait_for 30 grep -q 'page call answered window="onboarding"' "$e2e_home/app.log"
  step_screenshot onboarding
  # Without a GPU, GL is software only: the pages are drawn in the web
  # process, and the app itself maps no GL driver (each maps LLVM).
  if ! compgen -G "/dev/dri/renderD*" >/dev/null; then
    check "GL drivers in the app" "" "$(grep -oE '[a-z_]+_dri\.so|libEGL_mesa[^ ]*|libGLX_mesa[^ ]*' "/proc/$app_pid/maps" | sort -u | paste -sd' ')"
  fi

  serve_model
  mark=$(events_mark)
  # Named, so the speed measurement the page started cannot change which file is fetched.
  invoke download_model_variant '{"id": "large-v3-turbo-q5"}' >"$e2e_home/download.json" ||
    fail "download_model_variant failed: $(cat "$e2e_home/download.json")"
  wait_on_app 30 has_event "$mark" model:download:complete || fail "no model:download:complete event"
  check "downloaded bytes" "$(stat -c %s "$loopback/files/ggml-large-v3-turbo-q5_0.bin")" \
    "$(event_data "$mark" model:download:complete | jq .bytes)"
  check "model installed" "ready" "$(invoke model_status | jq -r .status)"
  grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the recogniser was not loaded after the download"
}
