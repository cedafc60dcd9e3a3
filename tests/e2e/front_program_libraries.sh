#!/usr/bin/env bash
# The `ulo-voice` front program, which a desktop shortcut starts on every
# press, needs the C and C++ libraries only: none of the desktop application's
# (GTK, WebKit, GLib), nor an HTTP, TLS or database library.
#   front_program_libraries.sh BINARY
set -uo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/check.bash"

allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-x86-64\.so\.2|linux-vdso\.so\.1)$'
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "needs some library" yes "$([ -n "$needed" ] && echo yes)"
check "libraries it names (NEEDED)" "" "$(grep -Ev "$allowed" <<<"$needed")"
# What the loader maps, the libraries' own needs included.
loaded=$(ldd "$binary" | awk '{print $1}' | xargs -n1 basename)
check "libraries loaded" "" "$(grep -Ev "$allowed" <<<"$loaded")"

echo "front_program_libraries: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
