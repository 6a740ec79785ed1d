#!/bin/bash
# Ardour's VST2 scanner must list the plug-in with its ID, name, maker and ports.
# Usage: scan-ardour-vst2.sh SCANNER PLUGIN.so
set -u
scanner=$1 plugin=$2
source "$(dirname "$0")/scan-common.sh"

scan_ardour "$scanner" "$plugin"

expect "the plug-in is found"  'Found Plugin: .* Tamborell'
expect "ID 'tm27'"             '<VST2Info [^>]*id="1953313335"'
expect "name"                  '<VST2Info [^>]*name="Tamborell"'
expect "maker"                 '<VST2Info [^>]*creator="Quillmere"'
expect "an instrument"         '<VST2Info [^>]*is_instrument="1"'
expect "no audio input"        '<VST2Info [^>]*n_inputs="0"'
expect "two audio outputs"     '<VST2Info [^>]*n_outputs="2"'
expect "one MIDI input"        '<VST2Info [^>]*n_midi_inputs="1"'
expect "no MIDI output"        '<VST2Info [^>]*n_midi_outputs="0"'
finish
