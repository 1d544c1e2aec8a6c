#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian 13 (trixie) system for building and testing Zorvel beside the
# Debian 12 machine the test command runs on. debootstrap makes it from the
# Debian archive this machine already uses, with the packages the build and
# the tests need; it is kept as a tarball in a cache folder and made afresh
# once it is two weeks old, so a point release's fixes come in.
#
#   scripts/debian13.sh                    the shipped build of this tree, built
#                                          and tested in Debian 13 (as the last
#                                          steps of scripts/test.sh do on 12)
#   scripts/debian13.sh run COMMAND...     COMMAND in Debian 13, in the tree
#   scripts/debian13.sh shell              a shell there
#   scripts/debian13.sh make               only make (or find) the tarball; its
#                                          path is the last line printed
#
# Every run unpacks the tarball into a folder of its own, which goes with the
# run, so no run sees what another left. The tree is mounted at its own path
# (its git folder too, where it is a worktree), so a build folder made inside
# it stays on the machine: the default one is build-debian13/. /proc, /sys,
# /dev and the rest are mounted in a mount and PID namespace of the run's own
# (and a network namespace with only a loopback): whatever way the script
# ends, the kernel takes them away and ends every process left inside. The machine's own apt is never used: debootstrap reads
# the archive itself, and apt inside the new system has its own state.
#
# Needs root, debootstrap and zstd (apt-get install debootstrap zstd), and
# util-linux's unshare, setpriv and flock, and iproute2's ip.
#
# ZORVEL_DEBIAN13_CACHE: the cache folder (default /var/cache/zorvel);
# ZORVEL_DEBIAN13_MAX_AGE: the tarball's greatest age in days (default 14);
# ZORVEL_DEBIAN13_BUILD: the build folder, relative to the tree (build-debian13);
# ZORVEL_JOBS: parallel jobs of the build and the tests (default: all processors).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${ZORVEL_DEBIAN13_CACHE:-/var/cache/zorvel}
max_age=${ZORVEL_DEBIAN13_MAX_AGE:-14}
build_dir=${ZORVEL_DEBIAN13_BUILD:-build-debian13}
jobs=${ZORVEL_JOBS:-$(nproc)}
suite=trixie

say() { printf 'debian13: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}
now() { date +%s; }

# What the build and the tests need there: scripts/setup.sh's list, less
# what only the Windows build and its tests under Wine use (they run on the
# Debian 12 machine), with the sanitizers' runtime named as in every release
# (libclang-rt-dev: clang 19's there) where setup.sh names Debian 12's
# libclang-rt-14-dev, which Debian 13 has not. git and ca-certificates are
# what debootstrap's base lacks.
packages=(
    build-essential cmake ninja-build pkg-config git ca-certificates
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
    libgl-dev libfontconfig-dev libxcb1-dev
    fonts-liberation2 fonts-liberation
    libgtest-dev libbenchmark-dev
    poppler-utils xvfb xauth xdotool xclip
    clang clang-format libclang-rt-dev valgrind
    dpkg-dev locales
    debhelper fakeroot lintian appstream desktop-file-utils man-db
    libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf
    at-spi2-core python3 python3-pyatspi dbus-x11 x11-utils openbox orca speech-dispatcher
    speech-dispatcher-espeak-ng espeak-ng
)

# The archive this machine uses, from its deb822 sources (as
# scripts/windows-qt.sh reads them) or its one-line ones: the URI of the
# main archive and that of the security archive.
mirrors() {
    local list
    shopt -s nullglob
    for list in /etc/apt/sources.list.d/*.sources; do
        awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$list"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' "$list"
    done
    shopt -u nullglob
}
mirror=$(mirrors | grep -v -- '-security' | head -n1 || true)
security=$(mirrors | grep -- '-security' | head -n1 || true)

# What the system is made of names its tarball, so that a change of the list
# or of the archive makes a new one beside the old rather than reusing it.
key=$(printf '%s\n' "$suite" "$mirror" "$security" "${packages[@]}" | sha256sum | cut -c1-12)

# The newest tarball of this key, if it is young enough.
cached_tarball() {
    find "$cache" -maxdepth 1 -name "debian13-*-$key.tar.zst" -mtime "-$max_age" \
        -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -n1 | cut -d' ' -f2-
}

# The young tarball's path, made first where there is none. Runs that start together
# wait for the one that makes it.
young_tarball() {
    local found
    mkdir -p "$cache"
    exec 9>"$cache/debian13.lock"
    flock 9
    found=$(cached_tarball)
    if [ -z "$found" ]; then
        make_tarball >&2
        found=$(cached_tarball)
    else
        say "cached: $found"
    fi
    exec 9>&-
    [ -n "$found" ] || fail "no tarball in $cache"
    echo "$found"
}

make_tarball() {
    [ -n "$mirror" ] || fail "this machine has no Debian archive in its apt sources to make Debian 13 from"
    command -v debootstrap >/dev/null || fail "debootstrap is missing (apt-get install debootstrap)"
    local started work target stamp tarball
    started=$(now)
    stamp=$(date -u +%Y%m%d)
    mkdir -p "$cache"
    work=$(mktemp -d "$cache/debian13-work.XXXXXX")
    target=$work/root
    say "making Debian 13 from $mirror in $target"
    # debootstrap itself mounts /proc and /sys in the target; a namespace of
    # its own takes them away should it die on the way.
    if ! unshare --mount --propagation private \
        debootstrap --variant=minbase --components=main "$suite" "$target" "$mirror" \
        >"$work/debootstrap.log" 2>&1; then
        tail -n 30 "$work/debootstrap.log" >&2
        fail "debootstrap failed (whole log: $work/debootstrap.log)"
    fi
    say "base system made in $(($(now) - started)) s; installing the packages"
    {
        echo "deb $mirror $suite main"
        echo "deb $mirror $suite-updates main"
        [ -z "$security" ] || echo "deb $security $suite-security main"
    } >"$target/etc/apt/sources.list"
    # No service of the new system starts while it is being made: the tests
    # start their own cupsd, bus and speech server.
    printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
    chmod 755 "$target/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$target/etc/resolv.conf"
    if ! in_namespace "$target" "" env DEBIAN_FRONTEND=noninteractive sh -c '
        apt-get -q update && apt-get -q -y dist-upgrade &&
        apt-get -q -y install "$@" && apt-get clean' sh "${packages[@]}" \
        >"$work/install.log" 2>&1; then
        tail -n 40 "$work/install.log" >&2
        fail "installing the packages in Debian 13 failed (whole log: $work/install.log)"
    fi
    rm -f "$target/etc/resolv.conf"
    rm -rf "$target"/var/lib/apt/lists/* "$target"/var/cache/apt/*.bin
    # Nothing of this run stays in what every run unpacks.
    rm -rf "$target"/tmp/* "$target"/var/tmp/* "$target"/root/.cache
    tarball=$cache/debian13-$stamp-$key.tar.zst
    tar --numeric-owner --xattrs --acls -C "$target" -c . | zstd -q -T"$jobs" -6 -o "$tarball.part"
    mv "$tarball.part" "$tarball"
    say "made $tarball in $(($(now) - started)) s: $(du -sh "$target" | cut -f1) unpacked, $(du -h "$tarball" | cut -f1) packed"
    rm -rf "$work"
    # One system is kept: the ones before, of this list or another, go (each
    # is some 750 MB; a tree with another list makes its own again).
    find "$cache" -maxdepth 1 -name 'debian13-*.tar.zst' ! -path "$tarball" -delete
}

# in_namespace TARGET TREE COMMAND...: COMMAND chrooted into TARGET, in mount
# and PID namespaces of its own, with TREE (if not empty) mounted at its own
# path and COMMAND run there; with a TREE, in a network namespace of its own
# too, with only a loopback, so that no test reaches a network: the tests'
# X servers and buses listen on abstract sockets too, whose names are those
# of the network namespace, and the machine's servers keep theirs in a /tmp
# the chroot does not see. Should this script be killed,
# unshare is killed with it (its parent-death signal), and its child, the
# namespace's first process, with unshare (--kill-child): the kernel then
# ends every process of the namespace and takes its mounts away.
in_namespace() {
    local target=$1 tree=$2
    shift 2
    setpriv --pdeathsig KILL unshare --mount --propagation private --pid --fork --kill-child \
        ${tree:+--net} bash "${BASH_SOURCE[0]}" --inside "$target" "$tree" "$@"
}

# Inside the namespaces: the mounts, then the chroot.
inside() {
    local target=$1 tree=$2 common
    shift 2
    # The root a mount point of its own, so that tests which make overlays
    # of / or private mounts inside find one.
    mount --bind "$target" "$target"
    mount -t proc proc "$target/proc"
    mount -t sysfs -o ro sysfs "$target/sys"
    mount --rbind /dev "$target/dev"
    mount --make-rslave "$target/dev"
    mount -t tmpfs -o mode=1777 debian13-tmp "$target/tmp"
    mount -t tmpfs -o mode=0755 debian13-run "$target/run"
    mkdir -p "$target/run/lock" "$target/run/user"
    if [ -n "$tree" ]; then
        ip link set lo up
        mkdir -p "$target$tree"
        mount --bind "$tree" "$target$tree"
        # A worktree's commits live in the main repository's git folder.
        common=$(git -C "$tree" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
        case "$common" in
        "" | "$tree"/*) ;;
        *)
            mkdir -p "$target$common"
            mount --bind "$common" "$target$common"
            ;;
        esac
    fi
    exec chroot "$target" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 ${ZORVEL_REQUIRE_ALL:+ZORVEL_REQUIRE_ALL=$ZORVEL_REQUIRE_ALL} \
        sh -c 'cd "${1:-/}" && shift && exec "$@"' sh "$tree" "$@"
}

# The tarball unpacked into a folder of this run's own, COMMAND run there.
run_in() {
    local tarball started status=0 old places=${TMPDIR:-/var/tmp}
    tarball=$(young_tarball)
    # A run holds a lock on its folder while it lasts; a folder whose lock is
    # free is what a killed run left, 2.7 GB that nothing else removes.
    for old in "$places"/zorvel-debian13.*; do
        if [ -f "$old/.zorvel-run" ] && flock -n "$old/.zorvel-run" true; then
            rm -rf --one-file-system "$old"
        fi
    done
    started=$(now)
    unpacked=$(mktemp -d "$places/zorvel-debian13.XXXXXX")
    trap 'rm -rf --one-file-system "${unpacked:?}"' EXIT
    exec 8>"$unpacked/.zorvel-run"
    flock 8
    zstd -q -d -T0 -c "$tarball" | tar --numeric-owner --xattrs --acls -C "$unpacked" -x
    say "$(basename "$tarball") unpacked in $(($(now) - started)) s"
    in_namespace "$unpacked" "$root" "$@" 8>&- || status=$?
    return "$status"
}

# The shipped build as scripts/test.sh makes and tests it.
shipped_build() {
    set -eu
    build=$1
    jobs=$2
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" --output-on-failure -j"$jobs"
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mounts)"
command -v zstd >/dev/null || fail "zstd is missing (apt-get install zstd)"
case "${1-}" in
--inside)
    shift
    inside "$@"
    ;;
make)
    young_tarball
    ;;
run)
    shift
    [ "$#" -gt 0 ] || fail "usage: scripts/debian13.sh run COMMAND..."
    run_in "$@"
    ;;
shell)
    run_in bash -l
    ;;
"")
    run_in bash -c "$(declare -f shipped_build); shipped_build \"\$@\"" sh "$build_dir" "$jobs"
    ;;
*)
    sed -n '/^#   /s/^# //p' "${BASH_SOURCE[0]}" >&2
    exit 2
    ;;
esac
