# Shared by the scanner checks (sourced, not run): a throw-away HOME and XDG folders for the
# scanner's caches, and a check of its output against what a host must learn of the plug-in.

scan_home=$(mktemp -d -t tamborell-scan-XXXXXX) || exit 1
trap 'rm -rf "$scan_home"' EXIT

export HOME="$scan_home"
export XDG_CONFIG_HOME="$scan_home/.config"
export XDG_CACHE_HOME="$scan_home/.cache"
export XDG_DATA_HOME="$scan_home/.local/share"
export QUILLMERE_NO_NOTIFICATIONS=1
export XDG_RUNTIME_DIR="$scan_home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

failures=0

# scan COMMAND...: runs a scanner, shows what it printed, and stops the check if it failed.
scan ()
{
    scan_output=$(timeout 60 "$@" 2>&1)
    local status=$?
    echo "$scan_output"
    echo "--- scanner exit status: $status"
    [ "$status" -eq 0 ] || exit 1
}

# scan_ardour SCANNER FILE: Ardour's scanners find their libraries beside themselves when Ardour
# starts them; do the same.
scan_ardour ()
{
    LD_LIBRARY_PATH="$(dirname "$1")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" scan "$1" --force --verbose "$2"
}

# expect DESCRIPTION EXTENDED-REGEX: the scanner's output must match.
expect ()
{
    if grep -Eq -- "$2" <<< "$scan_output"; then
        echo "ok: $1"
    else
        echo "MISSING: $1 (no match for /$2/)"
        failures=$((failures + 1))
    fi
}

finish ()
{
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
}
