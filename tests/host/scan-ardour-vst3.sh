#!/bin/bash
# Ardour's VST3 scanner must list the bundle with its name, maker, category, version and ports.
# Usage: scan-ardour-vst3.sh SCANNER BUNDLE
set -u
scanner=$1 bundle=$2
source "$(dirname "$0")/scan-common.sh"

scan_ardour "$scanner" "$bundle"

expect "the plug-in is found" 'Found Plugin: Tamborell'
expect "name"                 '<VST3Info [^>]*name="Tamborell"'
expect "maker"                '<VST3Info [^>]*vendor="Quillmere"'
expect "category"             '<VST3Info [^>]*category="Instrument\|Synth"'
expect "version"              '<VST3Info [^>]*version="1\.7\.0"'
expect "no audio input"       '<VST3Info [^>]*n_inputs="0"'
expect "two audio outputs"    '<VST3Info [^>]*n_outputs="2"'
expect "one MIDI input"       '<VST3Info [^>]*n_midi_inputs="1"'
expect "no MIDI output"       '<VST3Info [^>]*n_midi_outputs="0"'
finish
