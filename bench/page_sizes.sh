#!/usr/bin/env bash
# Gzip size of each page as the binary embeds it (goals: overlay within 60 kB,
# each other page within 200 kB).
set -eu
build_dir=$(dirname "$(realpath "$1")")
root=$(dirname "$(realpath "$0")")/..
node "$root/ui/scripts/page-sizes.mjs" "$build_dir/ui-dist"
