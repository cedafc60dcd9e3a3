#!/usr/bin/env bash
# `desktop_shortcuts_add` against GNOME's real settings store: a private
# session bus with dconf's own service writing under the test's HOME. The
# user's custom shortcuts stay as they were; ours are added once, refreshed
# with a new binding, refused over a binding the user already uses, and not
# duplicated where the user bound our command by hand. Off GNOME, or where
# nothing would keep the settings, the command refuses and the guidance
# offers nothing.
set -euo pipefail

# A private bus, gone with this script; dconf is activated on it.
if [ -z "${ULO_PRIVATE_BUS:-}" ]; then
  exec env ULO_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

binary=$(realpath "$1")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"

export HOME="$e2e_home" XDG_CONFIG_HOME="$e2e_home/.config"
dbus-update-activation-environment HOME XDG_CONFIG_HOME
export GSETTINGS_BACKEND=dconf

media_keys=org.gnome.settings-daemon.plugins.media-keys
root=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings
entry_schema=org.gnome.settings-daemon.plugins.media-keys.custom-keybinding

# entry PATH KEY [VALUE]: reads (or sets) one key of a custom shortcut.
entry() {
  if [ $# -eq 3 ]; then gsettings set "$entry_schema:$1" "$2" "$3"; else gsettings get "$entry_schema:$1" "$2"; fi
}
# seed_user_entry ID NAME COMMAND BINDING
seed_user_entry() {
  entry "$root/$1/" name "$2"
  entry "$root/$1/" command "$3"
  entry "$root/$1/" binding "$4"
}
listed() { gsettings get $media_keys custom-keybindings; }
outcomes() { jq -r '[.shortcuts[] | "\(.id)=\(.outcome)"] | join(" ")'; }

seed_user_entry custom0 Terminal gnome-terminal "<Super>t"
seed_user_entry custom1 Notes gnote "<Super><Alt>d"
gsettings set $media_keys custom-keybindings "['$root/custom0/', '$root/custom1/']"
user_list="['$root/custom0/', '$root/custom1/']"

start_app "$binary" XDG_CURRENT_DESKTOP=GNOME HOME="$e2e_home" XDG_CONFIG_HOME="$e2e_home/.config"
check "guidance offers GNOME's shortcuts" gnome "$(invoke permissions_guidance | jq -r .desktopShortcuts)"

# Refusals change nothing.
invoke desktop_shortcuts_add '{}' >"$e2e_home/out" 2>&1 && fail "our default over the user's <Super><Alt>d was accepted"
grep -q "Notes" "$e2e_home/out" || fail "the refusal does not name the user's shortcut: $(cat "$e2e_home/out")"
invoke desktop_shortcuts_add '{"toggleBinding": "not a key"}' >"$e2e_home/out" 2>&1 &&
  fail "a binding that is no accelerator was accepted"
invoke desktop_shortcuts_add '{"toggleBinding": "<Control><Alt>v", "commandToggleBinding": "<Control><Alt>v"}' \
  >"$e2e_home/out" 2>&1 && fail "one binding for both shortcuts was accepted"
check "the user's list after refusals" "$user_list" "$(listed)"

ours="['$root/custom0/', '$root/custom1/', '$root/ulo-voice-toggle/', '$root/ulo-voice-command-toggle/']"
bindings='{"toggleBinding": "<Control><Alt>space", "commandToggleBinding": "<Control><Alt>c"}'
check "first add" "ulo-voice-toggle=added ulo-voice-command-toggle=added" \
  "$(invoke desktop_shortcuts_add "$bindings" | outcomes)"
check "appended after the user's entries" "$ours" "$(listed)"
check "toggle entry command" "'$binary toggle'" "$(entry "$root/ulo-voice-toggle/" command)"
check "toggle entry binding" "'<Control><Alt>space'" "$(entry "$root/ulo-voice-toggle/" binding)"
check "command entry command" "'$binary command-toggle'" "$(entry "$root/ulo-voice-command-toggle/" command)"
for key in "custom0 name 'Terminal'" "custom0 command 'gnome-terminal'" "custom0 binding '<Super>t'" \
  "custom1 name 'Notes'" "custom1 binding '<Super><Alt>d'"; do
  read -r id name value <<<"$key"
  check "user's $id $name kept" "$value" "$(entry "$root/$id/" "$name")"
done

check "same add again" "ulo-voice-toggle=unchanged ulo-voice-command-toggle=unchanged" \
  "$(invoke desktop_shortcuts_add "$bindings" | outcomes)"
check "the same add adds no entry" "$ours" "$(listed)"
check "a new binding" "ulo-voice-toggle=updated ulo-voice-command-toggle=unchanged" \
  "$(invoke desktop_shortcuts_add '{"toggleBinding": "<Super>F9", "commandToggleBinding": "<Control><Alt>c"}' |
    outcomes)"
check "the new binding is stored" "'<Super>F9'" "$(entry "$root/ulo-voice-toggle/" binding)"
check "a new binding adds no entry" "$ours" "$(listed)"

# A user who bound our command by hand keeps their own entry.
gsettings set $media_keys custom-keybindings "['$root/custom0/', '$root/custom2/']"
seed_user_entry custom2 Dictee "$binary toggle" "<Super>F8"
check "our command bound by the user" "ulo-voice-toggle=users ulo-voice-command-toggle=added" \
  "$(invoke desktop_shortcuts_add '{"commandToggleBinding": "<Control><Alt>c"}' | outcomes)"
check "no second entry for a command the user bound" \
  "['$root/custom0/', '$root/custom2/', '$root/ulo-voice-command-toggle/']" "$(listed)"
stop_app TERM || fail "the app did not stop cleanly"
[ -s "$e2e_home/.config/dconf/user" ] || fail "dconf did not write the test's own database"

# A program whose path has a space: desktops split a shortcut's command as a
# shell does, so the path comes quoted and the command still names it.
spaced="$e2e_home/Mes apps"
mkdir -p "$spaced/lib/ulo-voice" && cp "$binary" "$spaced/ulo-voice" &&
  cp "$(dirname "$binary")/lib/ulo-voice/ulo-voice" "$spaced/lib/ulo-voice/"
gsettings set $media_keys custom-keybindings "[]"
start_app "$spaced/ulo-voice" XDG_CURRENT_DESKTOP=GNOME HOME="$e2e_home" XDG_CONFIG_HOME="$e2e_home/.config"
invoke desktop_shortcuts_add "$bindings" >/dev/null || fail "the add failed for a path with a space"
stored=$(/usr/bin/python3 -c 'import sys; from gi.repository import Gio
print(Gio.Settings.new_with_path(sys.argv[1], sys.argv[2]).get_string("command"))' "$entry_schema" "$root/ulo-voice-toggle/")
eval "words=($stored)"
check "stored command's program" "$spaced/ulo-voice" "${words[0]}"
check "stored command's argument" "toggle" "${words[1]}"
check "the guidance shows the same command" "$stored" "$(invoke permissions_guidance | jq -r .toggleCommand)"
stop_app TERM || fail "the app did not stop cleanly"

# Off GNOME, and on GNOME where GLib would keep the settings in memory only.
for environment in XDG_CURRENT_DESKTOP=sway:wlroots "XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory"; do
  # $environment is split into its assignments on purpose.
  start_app "$binary" $environment HOME="$e2e_home" XDG_CONFIG_HOME="$e2e_home/.config"
  check "no offer with $environment" none "$(invoke permissions_guidance | jq -r .desktopShortcuts)"
  invoke desktop_shortcuts_add '{}' >"$e2e_home/out" 2>&1 && fail "the add was accepted with $environment"
  stop_app TERM || fail "the app did not stop cleanly"
done

echo "gnome_shortcuts: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
