#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, 1920 x 1200 at 24 bits, with no window
# manager. Xvfb picks a free display number itself and reports it, so several of these can start
# at once without racing for a number.
set -euo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT

read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$number" "$@"
