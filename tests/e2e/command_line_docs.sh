#!/usr/bin/env bash
# The manual page (data/ulo-voice.1) and docs/command-line.md with
# docs/text-steps.md name every command and option of the program's own
# --help, and none it lacks, so that neither drifts from the program.
#   command_line_docs.sh BINARY
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
python3 "$source_dir/tests/e2e/helpers/command_line_docs.py" "$(realpath "$1")" "$source_dir/data/ulo-voice.1" \
  "$source_dir/docs/command-line.md" "$source_dir/docs/text-steps.md"
