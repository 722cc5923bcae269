#!/usr/bin/env bash
# Runs the program's benchmarks beside a peer, GoldenDict (Debian package goldendict, a general
# dictionary program), on the same display, and prints both programs' figures side by side: the
# start to the first shown main window and the resident memory of the running program (and, for
# Pandrik, app_bench's typed character to the painted entry).
#
# Installs and configures the peer only when run: a private HOME whose GoldenDict reads the
# FreeDict dictd folder (Debian packages dict-freedict-eng-deu and dict-freedict-deu-eng) with no
# online sources, its index built by a first start that is not measured.
#
#   DISPLAY=:N bash bench/app/compare_goldendict.sh [build tree]   (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tree=$(cd "${1:-$root/build/release}" && pwd)
: "${DISPLAY:?run it on a display (e.g. under Xvfb)}"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
for package in goldendict dict-freedict-eng-deu dict-freedict-deu-eng xdotool; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$package"
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.goldendict" "$home/run" && chmod 700 "$home/run"
cat > "$home/.goldendict/config" <<CONFIG
<config>
 <paths><path recursive="1">/usr/share/dictd</path></paths>
 <websites/><wikipedia/><forvo><enable>0</enable></forvo>
 <preferences><checkForNewReleases>0</checkForNewReleases><enableTrayIcon>0</enableTrayIcon></preferences>
</config>
CONFIG

now_ms() { date +%s%3N; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# start PROGRAM... ; TITLE: milliseconds to its shown window, then its RSS; the program is ended.
measure() {
    local title=$1
    shift
    local start
    start=$(now_ms)
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
        PDK_REGISTRY_DIR="$home/registry" PANDRIK_SOUND=null "$@" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
    local shown=$(( $(now_ms) - start ))
    sleep 2
    local rss
    rss=$(rss_kib "$pid")
    xdotool windowclose "$window" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$shown $rss"
}

measure "GoldenDict" goldendict >/dev/null   # builds its index once
read -r gd_start gd_rss < <(measure "GoldenDict" goldendict)
read -r pk_start pk_rss < <(measure "Kelvor Pandrik 5" "$tree/Pandrik")

printf '%-28s %14s %14s\n' "" "Pandrik" "GoldenDict"
printf '%-28s %11s ms %11s ms\n' "start to shown main window" "$pk_start" "$gd_start"
printf '%-28s %10s KiB %10s KiB\n' "resident memory" "$pk_rss" "$gd_rss"
if [ -x "$tree/bench/app/app_bench" ]; then
    echo
    HOME="$home" PDK_REGISTRY_DIR="$home/registry" PANDRIK_SOUND=null "$tree/bench/app/app_bench"
fi
