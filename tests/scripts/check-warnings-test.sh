#!/usr/bin/env bash
# The build-log check over two small logs: warnings located in our code fail it, once each however
# many files include the header; JUCE's and the system headers' own warnings pass.
set -uo pipefail
check=$1
data=$2
build="$(cd "$(dirname "$check")/.." && pwd)/build" # the paths in the logs are relative to it

fail() { echo "FAIL: $*"; exit 1; }

out=$("$check" "$data/their-warnings.log" "$build" 2>&1) || fail "JUCE's or the system's own warnings counted as ours: $out"

out=$("$check" "$data/our-warnings.log" "$build" 2>&1) && fail "warnings in our code passed"
echo "$out"
[[ $(head -n 1 <<< "$out") == "2 warning(s) in our own code:" ]] || fail "expected the hidden overload and the unused variable, once each"
grep -q "was hidden" <<< "$out" || fail "the hidden overload, whose note points into engine/, was not reported"
grep -q "TopBar.cpp:31:15: warning: unused variable" <<< "$out" || fail "the warning located in editor/ was not reported"
grep -q "deprecated" <<< "$out" && fail "JUCE's own deprecation warning was reported"
echo "PASS"
