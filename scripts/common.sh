# Shared by the run and test scripts: packages, ccache settings and a timer.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

# The cache lives outside the clone and ignores the clone's folder, so a fresh clone elsewhere
# still hits for every unchanged file.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_COMPILERCHECK=content

# Runs a step and prints how long it took, on standard error so that a step whose output is
# silenced still reports its time. Returns the step's status: the caller's "|| status=$?" turns
# errexit off inside the function, so the status must be passed on by hand.
timed() {
    local label=$1
    shift
    local start=$SECONDS
    local status=0
    "$@" || status=$?
    echo "== $label took $((SECONDS - start)) s" >&2
    return $status
}
