#!/bin/bash
# CPU share of one core while the demo plays in real time: the mean over the
# show and the worst 10 seconds, from the process's ticks in /proc sampled
# once a second. Run from the build directory (it plays ./aubade with
# ./bindat.imc).
#
#   bench/play_cpu.sh [--window] [SECONDS]
#
# Without --window the demo plays with AUBADE_VIDEO=none; with it, in its
# window on a private Xvfb display (SDL's software renderer), and the X
# server's own mean share is reported beside it. A key comes at SECONDS
# (default 640: after the credits), and the run ends with the show.
set -euo pipefail

window=0
if [ "${1:-}" = --window ]; then
    window=1
    shift
fi
seconds=${1:-640}
case "$seconds" in
    '' | *[!0-9]*) echo "play_cpu.sh: SECONDS must be a whole number, not $seconds" >&2; exit 1 ;;
esac
[ -x ./aubade ] && [ -f ./bindat.imc ] || { echo "play_cpu.sh: run it from the build directory" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
demo=
cleanup() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export AUBADE_CLOCK=real AUBADE_KEY_AT=$seconds
if [ $window = 1 ]; then
    command -v Xvfb >/dev/null || { echo "play_cpu.sh: --window needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
    # Xvfb picks a free display and writes its number to the pipe.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "play_cpu.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(cat "$work/display") AUBADE_VIDEO=window SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software
else
    export AUBADE_VIDEO=none
fi

./aubade >"$work/out" 2>&1 &
demo=$!
ticks=$(getconf CLK_TCK)
: >"$work/samples"
# utime + stime of a process: fields 14 and 15, after the command's closing bracket.
ticks_of() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    echo "${stat##*) }" | awk '{print $12 + $13}'
}
xstart=0
[ -n "$xvfb" ] && xstart=$(ticks_of "$xvfb")
# Each sample: the machine's uptime in seconds and the process's ticks.
while kill -0 "$demo" 2>/dev/null; do
    t=$(ticks_of "$demo") || break
    echo "$(cut -d' ' -f1 /proc/uptime) $t" >>"$work/samples"
    sleep 1
done
wait "$demo" || true
demo=
if [ -n "$xvfb" ]; then
    xend=$(ticks_of "$xvfb")
    awk -v a="$xstart" -v b="$xend" -v tck="$ticks" 'NR == 1 {first = $1} {last = $1}
        END {if (last > first) printf "X server: %.2f %% of a core\n", 100 * (b - a) / tck / (last - first)}' "$work/samples"
fi

awk -v tck="$ticks" '
    { s[NR] = $1; t[NR] = $2 }
    END {
        if (NR < 2 || s[NR] - s[1] < 10) { print "play_cpu.sh: too short a run"; exit 1 }
        # The worst stretch of at least 10 seconds between two samples.
        worst = 0; at = 0; j = 1
        for (i = 2; i <= NR; i++) {
            while (s[i] - s[j + 1] >= 10) j++
            if (s[i] - s[j] < 10) continue
            share = (t[i] - t[j]) / tck / (s[i] - s[j])
            if (share > worst) { worst = share; at = s[j] - s[1] }
        }
        printf "seconds %.0f  mean %.2f %%  worst 10 s %.2f %% (from %.0f s)\n", s[NR] - s[1],
            100 * (t[NR] - t[1]) / tck / (s[NR] - s[1]), 100 * worst, at
    }' "$work/samples"
