#!/usr/bin/env bash
# The overlay on an X11 window manager without a compositor (openbox alone, as
# i3, bspwm and dwm users run): the idle overlay shows only its pill over the
# desktop, never a black box; the pill still shows while listening; a
# compositor that starts and stops again leaves it so; and dragged while
# listening, back to idle at its new place, it is the pill alone again. The screenshots
# (build/screenshots/overlay-uncomposited-*.png) are checked pixel by pixel
# against the desktop's one colour.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/desktop.bash"

background='#3a6ea5'
start_desktop --no-compositor
paint_desktop_background "$background"
start_desktop_app

overlay=$(window_of overlay) || fail "no overlay window"
wait_until is_viewable "$overlay" || fail "overlay not prepared at start"
wait_for_log 'window="overlay" command="overlay_drawn_parts" status=200'

# The overlay's area on screen, as WIDTHxHEIGHT+X+Y.
overlay_area() {
  xwininfo -id "$overlay" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}'
}
area=$(overlay_area)
echo "-- overlay at $area"

# off_background NAME: the pixels of the overlay's area in screenshot NAME
# that are not the desktop's colour.
off_background() {
  local crop="$e2e_home/$1-area.png"
  convert "$screenshots_dir/$1.png" -crop "$area" +repage "$crop"
  compare -metric AE "$crop" -size "${area%%+*}" "xc:$background" null: 2>&1 | sed 's/ .*//'
}

# corners_are_background NAME: the area's four corners show the desktop.
corners_are_background() {
  local crop="$e2e_home/$1-area.png" expected
  expected=$(convert -size 1x1 "xc:$background" -format '%[pixel:p{0,0}]' info:)
  local w=${area%%x*} rest=${area#*x}
  local h=${rest%%+*}
  for point in "1,1" "$((w - 2)),1" "1,$((h - 2))" "$((w - 2)),$((h - 2))"; do
    [ "$(convert "$crop" -format "%[pixel:p{$point}]" info:)" = "$expected" ] || return 1
  done
}

# The idle pill: a few hundred pixels of the ~100,000 a black box would cover.
sleep 1
screenshot overlay-uncomposited-idle
idle=$(off_background overlay-uncomposited-idle)
echo "-- idle: $idle pixels off the desktop's colour"
[ "$idle" -gt 200 ] && [ "$idle" -lt 2500 ] || fail "idle overlay covers $idle pixels (its pill alone is ~1,200)"
corners_are_background overlay-uncomposited-idle || fail "the idle overlay's corners are not the desktop"

# Listening: the opened pill, wider and taller, still no box around it.
check "overlay_preview" "null" "$(invoke overlay_preview)"
sleep 0.8
screenshot overlay-uncomposited-listening
listening=$(off_background overlay-uncomposited-listening)
echo "-- listening: $listening pixels off the desktop's colour"
[ "$listening" -gt "$((idle * 3))" ] || fail "the listening pill is not shown ($listening pixels)"
[ "$listening" -lt 30000 ] || fail "the listening overlay covers $listening pixels"
corners_are_background overlay-uncomposited-listening || fail "the listening overlay's corners are not the desktop"

# A compositor starts: the window is whole again, for it to blend.
sleep 3
whole() { xwininfo -shape -id "$overlay" | grep -q "No window shape defined"; }
start_compositor
wait_until whole || fail "the overlay stays cut down under a compositor: $(xwininfo -shape -id "$overlay" | tail -3)"
# (xcompmgr paints the root black here: it cannot read the colour display(1) set.)
screenshot overlay-uncomposited-compositor
# It stops: the pill alone again.
kill -TERM "$compositor_pid"
wait "$compositor_pid" 2>/dev/null
cut_down() { ! whole; }
wait_until cut_down || fail "the overlay stays whole once the compositor stopped"
sleep 0.5
screenshot overlay-uncomposited-after
after=$(off_background overlay-uncomposited-after)
echo "-- after the compositor: $after pixels off the desktop's colour"
check "the idle pill alone once the compositor stopped" "$idle" "$after"

# Dragged while listening (the only time it takes the pointer), as a user
# moves the floating capsule (not the notch island, which stays put): the
# button down on it starts the page's drag, the pointer moves, the button
# comes up. Back to idle at its new place, the shape shrinks to the resting
# pill: still no box, there or where it was.
overlay_is() { [ "$(invoke overlay_current_state | jq -r .)" = "$1" ]; }
invoke hide_onboarding_window >/dev/null
settings=$(invoke get_settings | jq -c '.overlayPosition = "bottom-center"')
invoke update_settings "{\"settings\": $settings}" >/dev/null || fail "the floating overlay was refused"
sleep 1
area=$(overlay_area)
screenshot overlay-uncomposited-floating
resting=$(off_background overlay-uncomposited-floating)
echo "-- the floating overlay at rest, at $area: $resting pixels off the desktop's colour"
[ "$resting" -gt 100 ] && [ "$resting" -lt 2500 ] || fail "the resting overlay covers $resting pixels"
invoke overlay_preview >/dev/null
sleep 0.8
screenshot overlay-uncomposited-before-drag
convert "$screenshots_dir/overlay-uncomposited-before-drag.png" -crop "$area" +repage "$e2e_home/pill.png"
read -r pill_x pill_y < <(convert "$e2e_home/pill.png" -trim -format "%[fx:page.x+w/2] %[fx:page.y+h/2]" info:)
pill_x=$((${pill_x%.*} + $(cut -d+ -f2 <<<"$area")))
pill_y=$((${pill_y%.*} + $(cut -d+ -f3 <<<"$area")))
old_area=$area
xdotool mousemove "$pill_x" "$pill_y" sleep 0.3 mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove "$((pill_x - 40 * step))" "$((pill_y - 60 * step))" sleep 0.05; done
xdotool mouseup 1
area=$(overlay_area)
[ "$area" != "$old_area" ] || fail "the overlay did not follow the drag (still at $area)"
wait_until overlay_is idle || fail "the overlay did not go back to idle after the drag"
sleep 1
screenshot overlay-uncomposited-dragged
dragged=$(off_background overlay-uncomposited-dragged)
echo "-- idle after a drag, at $area: $dragged pixels off the desktop's colour"
check "the resting pill alone after a drag" "$resting" "$dragged"
corners_are_background overlay-uncomposited-dragged || fail "the dragged overlay's corners are not the desktop"
area=$old_area
check "nothing left where it was before the drag" 0 "$(off_background overlay-uncomposited-dragged)"

exit $((failures > 0))
