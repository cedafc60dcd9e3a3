#!/usr/bin/env bash
# Press → first recorded sample: how much of what the user said from the
# instant of the press a dictation lost (a positive figure), or how much from
# before the press it kept (a negative one); the method is in
# bench/first_sample.bash. Presses: the right Alt through XTest (the X11
# hotkey) and `ulo-voice toggle` (what a desktop's own shortcut runs), each
# with the microphone closed at the press ("cold": "Micro toujours prêt" off)
# and kept open ("warm": on, 2 minutes, after one dictation not counted);
# then the X11 hotkey again with the microphone chosen by name (the sound
# server's own API rather than PortAudio's ALSA default). Prints each press
# and the median and max.
#   first_sample.sh BINARY [PRESSES (default 10)]
set -u
binary=$(realpath "$1")
presses=${2:-10}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/first_sample.bash"

require_app_tools
start_desktop
start_sound

start_player
start_recording_app
check_method key
series "X11 hotkey, cold" tone-key key 0
series "ulo-voice toggle, cold" tone-toggle toggle 0
series "X11 hotkey, warm" tone-key key 2
series "ulo-voice toggle, warm" tone-toggle toggle 2
# The microphone chosen by name records through the sound server's own API
# instead of PortAudio's ALSA default.
change_settings '.inputDevice = "vmic"'
series "X11 hotkey, cold, vmic by name" tone-key key 0
series "X11 hotkey, warm, vmic by name" tone-key key 2
echo "(positive: speech lost after the press; negative: kept from before it; uptime:$(uptime | sed 's/.*average//'))"
