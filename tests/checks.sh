# shellcheck shell=bash
# One line per check, "ok: WHAT" or "FAILED: WHAT", and the count of those
# that failed, for the stages that check a program as it is shipped.
# Sourced by tests/package/install_test.sh and tests/wine/wine_test.sh.

failures=0

# check WHAT COMMAND...: runs the command, prints ok or FAILED
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
