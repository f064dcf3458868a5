#!/usr/bin/env bash
# Start-up against a bare Qt Widgets window, in the same run: time to the first painted frame,
# time to the published application, and resident memory after start-up. Prints medians of
# RUNS starts and their ratios. Usage: bench/startup/run_startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD_DIR="${1:-build}"
RUNS="${2:-9}"
BENCH="$BUILD_DIR/bench"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cp "$BUILD_DIR/src/res/amplify_outputs.json" "$BENCH/res/amplify_outputs.json" 2>/dev/null || {
    mkdir -p "$BENCH/res"; cp "$BUILD_DIR/src/res/amplify_outputs.json" "$BENCH/res/"; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
BARE_LOG=$(mktemp); APP_LOG=$(mktemp)
trap 'rm -f "$BARE_LOG" "$APP_LOG"' EXIT
# Alternate the two programs so that machine load falls on both alike.
for _ in $(seq 1 "$RUNS"); do
    "$BENCH/bare_window_probe" 2>/dev/null >>"$BARE_LOG"
    "$BENCH/app_start_probe" 2>/dev/null >>"$APP_LOG"
done
if grep -q '^error' "$APP_LOG"; then grep -m1 '^error' "$APP_LOG"; fi
value() { awk -v k="$2" '$1==k {print $2}' "$1" | median; }

bare_frame=$(value "$BARE_LOG" first_frame_ms)
bare_rss=$(value "$BARE_LOG" rss_mb)
app_frame=$(value "$APP_LOG" first_frame_ms)
app_published=$(value "$APP_LOG" published_ms)
app_rss=$(value "$APP_LOG" rss_mb)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "bare window:   first frame ${bare_frame} ms, resident ${bare_rss} MB"
echo "application:   first frame ${app_frame} ms, published ${app_published} ms, resident ${app_rss} MB"
echo "first frame ratio     $(ratio "$app_frame" "$bare_frame")x  (goal within 1.5x)"
echo "published ratio       $(ratio "$app_published" "$bare_frame")x  (against the bare first frame)"
echo "resident memory ratio $(ratio "$app_rss" "$bare_rss")x  (goal within 2x)"
