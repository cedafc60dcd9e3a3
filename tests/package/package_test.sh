#!/usr/bin/env bash
# The Debian package as a user gets it: `make package` (cached build), lintian,
# the installed layout unpacked into a temporary root, the unpacked program's
# --version, a headless start answering `ping` and a transcription with the
# CPU kernels chosen for the processor (and, under QEMU, for an older one),
# with no build tree reachable. As root, also installed with apt, started,
# removed, and the user's data checked untouched.
#
# package_test.sh SOURCE_DIR BUILD_DIR MAKE_TEST_MODEL
set -uo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
make_model=$(realpath "$3")

work=$(mktemp -d)
app_pid=""
installed_by_test=0
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  [ "$installed_by_test" = 1 ] && apt-get -o DPkg::Lock::Timeout=600 remove -y -qq ulo-voice >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
export OMP_WAIT_POLICY=passive NO_COLOR=1

failures=0
check() {
  if [[ "$2" == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- build (cached: the package tree and ccache keep it incremental)
make -C "$source_dir" --no-print-directory package BUILD_DIR="$build_dir" >"$work/make.log" 2>&1 ||
  { cat "$work/make.log"; fail "make package failed"; }
deb=$(ls "$build_dir"/ulo-voice_*_amd64.deb) || fail "no package in $build_dir"
version=$(dpkg-deb -f "$deb" Version)
check "package name" "ulo-voice_${version}_amd64.deb" "$(basename "$deb")"
check "dependencies computed" "yes" "$(dpkg-deb -f "$deb" Depends | grep -q 'libwebkit2gtk-4.1-0' && echo yes)"

lintian --fail-on error --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
check "lintian shows no error" "0 errors" "$(grep -c '^E:' "$work/lintian.log") errors"
grep '^E:' "$work/lintian.log"

# --- the installed layout, unpacked
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/ulo-voice usr/lib/ulo-voice/ulo-voice usr/share/applications/com.quenlar.voice.desktop \
  usr/share/icons/hicolor/scalable/apps/com.quenlar.voice.svg \
  usr/share/icons/hicolor/48x48/apps/com.quenlar.voice.png \
  usr/share/icons/hicolor/256x256/apps/com.quenlar.voice.png \
  usr/share/metainfo/com.quenlar.voice.metainfo.xml usr/share/man/man1/ulo-voice.1.gz \
  usr/share/doc/ulo-voice/copyright usr/lib/ulo-voice/libggml-cpu-x64.so usr/lib/ulo-voice/libggml-cpu-haswell.so; do
  check "installs /$file" "yes" "$([ -f "$root/$file" ] && echo yes)"
done
check "desktop entry valid" "" "$(desktop-file-validate "$root/usr/share/applications/com.quenlar.voice.desktop" 2>&1)"
check "menu name" "Name=Aurelo" "$(grep '^Name=' "$root/usr/share/applications/com.quenlar.voice.desktop")"
appstream-util validate-relax --nonet "$root/usr/share/metainfo/com.quenlar.voice.metainfo.xml" >"$work/appstream.log" 2>&1
check "metainfo valid" "0" "$?"
check "metainfo release" "yes" "$(grep -q "release version=\"$version\"" "$root/usr/share/metainfo/com.quenlar.voice.metainfo.xml" && echo yes)"
check "manual page" "ulo-voice - Aurelo" "$(man -l "$root/usr/share/man/man1/ulo-voice.1.gz" 2>/dev/null | grep -o 'ulo-voice - Aurelo')"
check "no -march=native kernels" "" "$(grep -l 'march=native' "$source_dir/build-package/compile_commands.json")"

# Runs the unpacked program in a private mount namespace where the source
# and build trees and the whisper.cpp source cache are empty folders, from a
# neutral directory, with no library path of ours. It replaces the shell it
# runs in (so a background start's $! is the program): call it in $(…) or &.
run_unpacked() {
  local hide=("$source_dir" "$build_dir" "${XDG_CACHE_HOME:-$HOME/.cache}/ulo-voice")
  local script='for dir in "${@:1:'${#hide[@]}'}"; do [ -d "$dir" ] && mount -t tmpfs none "$dir"; done; shift '${#hide[@]}'; cd /; exec "$@"'
  local clean_env=(env -u LD_LIBRARY_PATH -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME)
  if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    exec "${clean_env[@]}" unshare --mount --propagation private bash -c "$script" hide "${hide[@]}" "$@"
  else
    exec "${clean_env[@]}" -C / "$@"
  fi
}
# The `ulo-voice` command starts the application beside it for all but the
# commands that reach a running instance.
program="$root/usr/bin/ulo-voice"
application="$root/usr/lib/ulo-voice/ulo-voice"
check "--version" "ulo-voice $version" "$(run_unpacked "$program" --version)"
check "libraries from the package" "$root/usr/lib/ulo-voice/libwhisper.so.1" \
  "$(ldd "$application" | awk '/libwhisper/ {print $3}' | xargs realpath -s 2>/dev/null)"
check "the command loads no desktop library" "" "$(ldd "$program" | grep -E 'gtk|webkit|glib')"

# wait_for_bridge LOG: until the app started as $app_pid serves its pages
# (60 s at most), or has exited.
wait_for_bridge() {
  for _ in $(seq 1 600); do
    grep -q "page bridge listening" "$1" && return
    kill -0 "$app_pid" 2>/dev/null || return
    sleep 0.1
  done
}

# A headless start, then ping through `ulo-voice invoke`.
home="$work/home"
mkdir -p "$home"
HOME="$home" run_unpacked env -u DISPLAY HOME="$home" "$program" --headless >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_bridge "$work/app.log"
check "headless start, ping" '"pong"' "$(HOME="$home" run_unpacked env HOME="$home" "$program" invoke ping 2>&1)"
kill -TERM "$app_pid" && wait "$app_pid"
check "clean stop" "0" "$?"
app_pid=""

# A transcription: the CPU kernels the processor takes are loaded from the
# package (--explain names the instruction sets they were compiled for).
"$make_model" --phrase "bonjour tout le monde" "$work/model.bin" >/dev/null
sox -n -r 16000 -c 1 -b 16 "$work/tone.wav" synth 1 sine 150 vol 0.25 pad 0.5 0.5
transcribe() {
  run_unpacked "$@" transcribe --explain --model "$work/model.bin" "$work/tone.wav" 2>"$work/explain.json"
}
kernels() { jq -r .cpuKernels "$work/explain.json" 2>/dev/null; }
check "transcribes" "bonjour tout le monde" "$(transcribe "$program")"
host_kernels=$(kernels)
echo "     this processor: $host_kernels"
check "kernels for this processor" "yes" "$([[ -n $host_kernels && $host_kernels != null ]] && echo yes)"
if grep -qw avx2 /proc/cpuinfo; then
  check "AVX2 kernels where the processor has AVX2" "yes" "$([[ " $host_kernels " == *" AVX2 "* ]] && echo yes)"
fi

# An x86-64 processor without AVX (Nehalem, 2008) under QEMU's user mode: it
# runs, with the SSE kernels (the application itself: QEMU would run what the
# command starts natively).
if command -v qemu-x86_64 >/dev/null; then
  check "older CPU transcribes" "bonjour tout le monde" "$(transcribe qemu-x86_64 -cpu Nehalem "$application")"
  old_kernels=$(kernels)
  echo "     Nehalem: $old_kernels"
  check "older CPU: SSE kernels, no AVX" "yes" \
    "$([[ " $old_kernels " == *" SSSE3 "* && " $old_kernels " != *" AVX"* ]] && echo yes)"
fi

# --- installed with apt, as root; the user's data survives removal.
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  exec 9>/tmp/ulo-voice-package-test.lock
  flock 9
  if dpkg-query -W -f='${Status}' ulo-voice 2>/dev/null | grep -q "install ok installed"; then
    echo "skip apt install: ulo-voice is already installed on this machine"
  else
    installed_by_test=1
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >"$work/apt.log" 2>&1
    check "apt install" "0" "$?"
    check "installed --version" "ulo-voice $version" "$(/usr/bin/ulo-voice --version)"
    user="$work/user"
    mkdir -p "$user"
    env -u DISPLAY -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$user" /usr/bin/ulo-voice --headless >"$work/installed.log" 2>&1 &
    app_pid=$!
    wait_for_bridge "$work/installed.log"
    check "installed ping" '"pong"' "$(env -u XDG_CACHE_HOME HOME="$user" /usr/bin/ulo-voice invoke ping 2>&1)"
    kill -TERM "$app_pid" && wait "$app_pid"
    app_pid=""
    before=$(cd "$user" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    check "user data written" "yes" "$(grep -q 'history.db' <<<"$before" && echo yes)"
    apt-get -o DPkg::Lock::Timeout=600 remove -y -qq ulo-voice >>"$work/apt.log" 2>&1
    check "apt remove" "0" "$?"
    installed_by_test=0
    check "program removed" "no" "$([ -e /usr/bin/ulo-voice ] && echo yes || echo no)"
    check "user data untouched" "$before" "$(cd "$user" && find . -type f -print0 | sort -z | xargs -0 sha256sum)"
  fi
  flock -u 9
fi

[ "$failures" -gt 0 ] && { sed 's/^/  app: /' "$work/app.log"; exit 1; }
echo "package: all checks passed"
