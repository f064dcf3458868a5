#!/usr/bin/env bash
# Synthesises the interface sounds with sox: make_sounds.sh <sox> <output folder>.
# Each sound is a few short bell-like notes (a sine with its octave, quick attack, long
# decay), joined and written as MP3.
set -euo pipefail
SOX="$1"
OUT="$2"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# note <file> <seconds> <frequency>
note() {
    "$SOX" -n -r 44100 -c 1 -b 16 "$1" synth "$2" sine "$3" sine "$(($3 * 2))" \
        remix - fade q 0.005 "$2" "$(awk "BEGIN { print $2 * 0.8 }")" gain -n -3
}

# sound <name> <seconds per note> <frequency>...
sound() {
    local name="$1" length="$2"
    shift 2
    local parts=()
    local i=0
    for frequency in "$@"; do
        note "$WORK/$name-$i.wav" "$length" "$frequency"
        parts+=("$WORK/$name-$i.wav")
        i=$((i + 1))
    done
    "$SOX" "${parts[@]}" -C 128 "$OUT/$name.mp3" pad 0 0.05
}

sound xp 0.09 784 1047 1319 1568
sound cling 0.12 1568 2093 2637
sound ping 0.18 1760
sound chime-failure 0.22 440 349
sound chime-success 0.14 523 659 784
sound wan_a_star 0.12 659 784 1047 1319 1568
