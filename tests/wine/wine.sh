#!/usr/bin/env bash
# wine.sh [--no-console] PROGRAM.exe [ARG...]: runs a Windows program under
# Wine for the tests and ends with its exit status. --no-console starts it
# through start.exe, which gives it no standard handles, as a double-click
# in Explorer does. Wine's debug output is off, and the two lines that
# freeglut prints only under Wine (it takes Wine's $DISPLAY for a Windows
# device name) and the line that Wine's first process of a session prints
# are dropped from standard error by their exact text.
set -u
start=()
if [ "${1-}" = --no-console ]; then
    start=(start /wait /unix)
    shift
fi
# The 64-bit loader itself: Debian's wine script warns when 32-bit Wine is missing.
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine
# Wine's debug output off; an English locale, whose ANSI code page is Windows-1252.
export WINEDEBUG=-all LC_ALL=C.UTF-8
program="$(readlink -f "$1")"
shift
# The program's name as Windows has it (Wine's drive Z: is the root folder),
# in the code page freeglut prints it in.
windows_name="$(printf '%s' "Z:${program//\//\\}" | iconv -f UTF-8 -t CP1252)"
errors="$(mktemp)"
child=""
trap 'rm -f "$errors"' EXIT
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; exit 143' TERM INT
"$loader" "${start[@]}" "$program" "$@" 2>"$errors" &
child=$!
wait "$child"
status=$?
LC_ALL=C grep -avxF -e "freeglut ($windows_name): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect" \
    -e "This is quite likely caused by a bad '-display' parameter" \
    -e "error: XDG_RUNTIME_DIR is invalid or not set in the environment." "$errors" >&2
exit $status
