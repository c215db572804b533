#!/usr/bin/env bash
# Checks the README's two commands on a brand-new Debian 12 machine: a minbase root made by
# debootstrap, with nothing installed by hand. The checkout (without its build folders) is
# copied in, then, inside the root:
#   1. tools/test.sh                 builds everything and runs every test;
#   2. tools/run-sample.sh           under xvfb-run: the game's window must show; it is then
#                                    closed (SIGKILL) after a screenshot;
#   3. .ci/run (only with --ci)      the whole of CI.
# Every step runs with an empty environment (PATH and HOME only), as root, as on a new machine.
# The set-up's package installation needs the network; the steps after it run in a network
# namespace of their own, so that the root's Xvfb cannot meet a display of this machine.
#
#   sudo tools/fresh-root-check.sh [--ci] [--keep] [--root DIR] [--log FILE]
#
# --root DIR   where to make the root (default: a new folder under /var/tmp); it must not exist.
# --keep       leave the root in place afterwards (its mounts are always undone).
# --log FILE   the whole output of the steps (default: DIR.log).
# The screenshot of the sample game is left beside the log as DIR-sample.png. The mirror is
# ORVEL_MIRROR (default http://deb.debian.org/debian). Exit status 0 when every step passed.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/.." && pwd)"
ci="" keep="" root="" log=""
while [ $# -gt 0 ]; do
    case "$1" in
    --ci) ci=yes ;;
    --keep) keep=yes ;;
    --root) root="$2"; shift ;;
    --log) log="$2"; shift ;;
    *) echo "usage: $0 [--ci] [--keep] [--root DIR] [--log FILE]" >&2; exit 2 ;;
    esac
    shift
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-check: needs root (debootstrap, mount, chroot)" >&2; exit 2; }
for tool in git unshare ip mount umount chroot tar findmnt; do
    command -v "$tool" >/dev/null || { echo "fresh-root-check: $tool is missing" >&2; exit 2; }
done
if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi
if [ -z "$root" ]; then
    root="$(mktemp -d /var/tmp/orvel-fresh-root.XXXXXX)"
    rmdir "$root"
fi
[ ! -e "$root" ] || { echo "fresh-root-check: $root already exists" >&2; exit 2; }
root="$(realpath -m "$root")"
log="${log:-$root.log}"
shot="$root-sample.png"
: >"$log"

mounts=()
cleanup() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
    done
    if findmnt -R -n "$root" >/dev/null 2>&1; then
        echo "fresh-root-check: mounts are left under $root; not removing it" >&2
        findmnt -R "$root" >&2 || true
        return
    fi
    if [ -z "$keep" ] && [ -d "$root" ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
mount_in() { # TYPE SOURCE TARGET-INSIDE-ROOT [OPTIONS]
    mkdir -p "$root$3"
    mount -t "$1" ${4:+-o "$4"} "$2" "$root$3"
    mounts+=("$root$3")
}
step() { echo "== $*" | tee -a "$log"; }
# Runs a command inside the root with an empty environment; NET=no runs it without network.
inside() {
    local runner=(chroot "$root")
    if [ "${NET:-yes}" = no ]; then
        runner=(unshare --net sh -c 'ip link set lo up && exec "$@"' sh chroot "$root")
    fi
    nice -n 10 env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        "${runner[@]}" /bin/bash -c "$1" >>"$log" 2>&1
}
result=0
record() { # STEP-NAME STATUS
    if [ "$2" -eq 0 ]; then echo "   passed: $1" | tee -a "$log"; else
        echo "   FAILED ($2): $1 (see $log)" | tee -a "$log"
        result=1
    fi
}

step "debootstrap --variant=minbase bookworm $root"
start=$SECONDS
debootstrap --variant=minbase bookworm "$root" "${ORVEL_MIRROR:-http://deb.debian.org/debian}" \
    >>"$log" 2>&1
echo "   root made in $((SECONDS - start)) s" | tee -a "$log"
mount_in proc proc /proc
mount_in sysfs sysfs /sys
mount_in devpts devpts /dev/pts gid=5,mode=620,ptmxmode=666
mount_in tmpfs tmpfs /dev/shm mode=1777
cp /etc/resolv.conf "$root/etc/resolv.conf"

step "copying the checkout (without build folders) to /work/orvel"
mkdir -p "$root/work/orvel"
(cd "$source_root" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - -cf - ) | tar -xf - -C "$root/work/orvel"

step "tools/setup.sh (installs the packages)"
status=0
inside "cd /work/orvel && tools/setup.sh" || status=$?
record "tools/setup.sh" "$status"

step "tools/test.sh"
start=$SECONDS
status=0
NET=no inside "cd /work/orvel && tools/test.sh" || status=$?
record "tools/test.sh ($((SECONDS - start)) s; $(grep -E 'tests passed|tests failed' "$log" | tail -n1))" "$status"

step "xvfb-run tools/run-sample.sh"
status=0
NET=no inside '
    set -e
    export XDG_RUNTIME_DIR="$(mktemp -d)"
    cd /work/orvel
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
        tools/run-sample.sh >/tmp/run-sample.log 2>&1 &
        pid=\$!
        shown=\"\"
        for _ in \$(seq 1 600); do
            kill -0 \$pid 2>/dev/null || break
            if LC_ALL=C.UTF-8 xwininfo -root -tree | grep -q \"ORVEL サンプルゲーム\"; then shown=yes; break; fi
            sleep 0.5
        done
        if [ -n \"\$shown\" ]; then sleep 3; import -window root /tmp/run-sample.png; fi
        kill -KILL \$pid 2>/dev/null || true
        wait \$pid 2>/dev/null || true
        cat /tmp/run-sample.log
        [ -n \"\$shown\" ] || { echo \"no window of the sample game\"; exit 1; }
        echo \"the sample game showed its window\"
    "' || status=$?
seen=""
if [ -f "$root/tmp/run-sample.png" ]; then cp "$root/tmp/run-sample.png" "$shot" && seen=" (screenshot $shot)"; fi
record "tools/run-sample.sh under xvfb-run$seen" "$status"

if [ -n "$ci" ]; then
    step ".ci/run"
    start=$SECONDS
    status=0
    NET=no inside "cd /work/orvel && CI=true bash .ci/run" || status=$?
    record ".ci/run ($((SECONDS - start)) s)" "$status"
fi

[ "$result" -eq 0 ] && echo "fresh-root-check: every step passed" || echo "fresh-root-check: a step failed"
exit "$result"
