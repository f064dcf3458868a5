#!/usr/bin/env bash
# Start-up against a bare Qt Widgets window, in the same run: time to the first painted frame
# and to the published application, each from process start and from main; resident memory
# after start-up; CPU time of one idle second. The application starts through the program's
# real main sequence, in a fresh home folder (documents, preferences) per run. Prints medians
# of RUNS starts and their ratios. Usage: bench/startup/run_startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD_DIR="${1:-build}"
RUNS="${2:-15}"
BENCH="$BUILD_DIR/bench"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$BENCH/res"
cp "$BUILD_DIR/src/res/amplify_outputs.json" "$BENCH/res/amplify_outputs.json"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
BARE_LOG=$(mktemp); APP_LOG=$(mktemp); HOMES=$(mktemp -d)
trap 'rm -rf "$BARE_LOG" "$APP_LOG" "$HOMES"' EXIT
# Alternate the two programs so that machine load falls on both alike.
for run in $(seq 1 "$RUNS"); do
    home="$HOMES/$run"; mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        "$BENCH/bare_window_probe" 2>/dev/null >>"$BARE_LOG"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        "$BENCH/app_start_probe" 2>/dev/null >>"$APP_LOG"
done
if grep -q '^error' "$APP_LOG"; then grep -m1 '^error' "$APP_LOG"; fi
value() { awk -v k="$2" '$1==k {print $2}' "$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

bare_frame=$(value "$BARE_LOG" first_frame_ms)
bare_frame_main=$(value "$BARE_LOG" first_frame_from_main_ms)
bare_rss=$(value "$BARE_LOG" rss_mb)
bare_idle=$(value "$BARE_LOG" idle_cpu_ms_per_s)
app_frame=$(value "$APP_LOG" first_frame_ms)
app_published=$(value "$APP_LOG" published_ms)
app_published_main=$(value "$APP_LOG" published_from_main_ms)
app_rss=$(value "$APP_LOG" rss_mb)
app_idle=$(value "$APP_LOG" idle_cpu_ms_per_s)

echo "bare window:  first frame ${bare_frame} ms from process start, ${bare_frame_main} ms from main;" \
    "resident ${bare_rss} MB; idle ${bare_idle} ms CPU per second"
echo "application:  first frame ${app_frame} ms; published ${app_published} ms from process start," \
    "${app_published_main} ms from main; resident ${app_rss} MB; idle ${app_idle} ms CPU per second"
echo "first frame ratio                     $(ratio "$app_frame" "$bare_frame")x  (goal within 1.5x)"
echo "published from process start ratio    $(ratio "$app_published" "$bare_frame")x  (against the bare first frame)"
published_main_ratio=$(ratio "$app_published_main" "$bare_frame_main")
verdict=$(awk -v r="$published_main_ratio" 'BEGIN {print (r <= 1.3 ? "met" : "NOT met")}')
echo "published from main ratio             ${published_main_ratio}x  (goal within 1.3x: $verdict)"
# Each application start against the bare start just before it, so that a slow spell of the
# machine falls on both sides of a ratio: steadier than the ratio of the two medians above.
paired_main_ratio=$(paste <(awk '$1=="first_frame_from_main_ms" {print $2}' "$BARE_LOG") \
    <(awk '$1=="published_from_main_ms" {print $2}' "$APP_LOG") |
    awk 'NF == 2 && $1 > 0 {printf "%.4f\n", $2 / $1}' | median)
echo "  the same, median of paired starts     $(awk -v r="$paired_main_ratio" 'BEGIN {printf "%.2f", r}')x"
echo "resident memory ratio                 $(ratio "$app_rss" "$bare_rss")x  (goal within 2x)"
