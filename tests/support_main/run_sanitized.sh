#!/usr/bin/env bash
# Runs one sanitized test program. LeakSanitizer's own tracer thread sometimes crashes at exit
# ("LeakSanitizer has encountered a fatal error") after every test has passed: the leak check
# then never ran, so the run says nothing about the program. Such a run is repeated once; any
# other failure, a failed test or a leak report included, stands as it is.
set -uo pipefail
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
    "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || ! grep -q 'LeakSanitizer has encountered a fatal error' "$output" ||
        grep -q -e 'ERROR: LeakSanitizer: detected memory leaks' -e '\[  FAILED  \]' "$output"; then
        exit "$status"
    fi
    [ "$attempt" -eq 1 ] && echo "run_sanitized: the leak check itself crashed; running the program once more"
done
exit "$status"
