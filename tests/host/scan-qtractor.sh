#!/bin/bash
# Qtractor's plug-in scanner must list the plug-in with its name, ports and parameters. It
# reads "TYPE:path" lines and prints one "TYPE|name|audio in:out|MIDI in:out|params in:out|..."
# line per plug-in; it prints no maker.
# Usage: scan-qtractor.sh SCANNER VST|CLAP PLUGIN
set -u
scanner=$1 type=$2 plugin=$3
source "$(dirname "$0")/scan-common.sh"

# A desktop host scans with a display; give it one where there is none.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    run=(xvfb-run -a)
fi

scan "${run[@]}" "$scanner" < <(printf '%s:%s\n' "$type" "$plugin")

expect "name"                          "^$type\|Tamborell\|"
expect "no audio input, two outputs"   "^$type\|Tamborell\|0:2\|"
expect "one MIDI input, no output"     "^$type\|Tamborell\|[0-9]+:[0-9]+\|1:0\|"
expect "28 parameters"                 "^$type\|Tamborell\|[0-9]+:[0-9]+\|[0-9]+:[0-9]+\|28:0\|"

if [ "$type" = VST ]; then
    expect "ID 'tm27'" '\|0x746d3237$'
fi
finish
