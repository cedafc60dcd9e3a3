# A closed window gives its page back: the settings window, closed as a user
# closes it (Alt+F4), releases its web view once the release delay has passed
# (shortened for this tier by ULO_PAGE_RELEASE_DELAY_MS); opened again from
# the tray menu, its page is built anew and its calls reach the back end.

# log_mark: where the log's next lines begin; logged_since MARK TEXT: whether
# a line holding TEXT came after MARK.
log_mark() { wc -l <"$e2e_home/app.log"; }
logged_since() { tail -n "+$(($1 + 1))" "$e2e_home/app.log" | grep -qF -- "$2"; }

open_settings_from_the_tray() {
  local sender item_path
  read -r sender item_path <"$tray_items"
  tray click "$sender" "$item_path" "Ouvrir Aurelo" || fail "the tray menu did not answer"
}

close_with_alt_f4() {
  focus "$1"
  keys_down Alt_L F4
  keys_up F4 Alt_L
  wait_for 10 is_hidden "$1" || fail "Alt+F4 did not close window $1"
}

closed_settings_window_is_built_anew() {
  scenario "a closed settings window releases its page and builds it anew"
  local settings mark
  settings=$(window_of settings) || fail "no settings window"
  mark=$(log_mark)
  open_settings_from_the_tray
  wait_for 20 is_viewable "$settings" || fail "the settings window did not open"
  wait_on_app 20 logged_since "$mark" 'page call answered window="settings" command="get_settings" status=200' ||
    fail "the settings page did not load its settings"

  mark=$(log_mark)
  close_with_alt_f4 "$settings"
  wait_on_app 30 logged_since "$mark" 'page released window="settings"' || fail "the closed settings page was kept"
  # The window stays (hidden, placed where it was): only its page went.
  is_hidden "$settings" || fail "the settings window showed again on its own"

  mark=$(log_mark)
  open_settings_from_the_tray
  wait_for 20 is_viewable "$settings" || fail "the settings window did not open again"
  wait_on_app 20 logged_since "$mark" 'page built again window="settings"' || fail "no page built for the settings window"
  wait_on_app 20 logged_since "$mark" 'page call answered window="settings" command="get_settings" status=200' ||
    fail "the settings page built anew did not reach the back end"
  # What the page shows comes from its calls: let it draw before the picture.
  sleep 1
  step_screenshot settings-built-anew
  check "settings page built anew: its window still has the focus" "$settings" "$(active_window)"
  close_with_alt_f4 "$settings"
}
