#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Debian package, built, checked and installed the way an administrator
# meets it: built with dpkg-buildpackage from a clean copy of the sources
# (never inside the repository), source and binary checked by lintian, then
# installed, started, put through its own autopkgtest, edited, upgraded and
# purged on a throwaway copy of this machine.
#
# Usage: package-test.sh [SOURCE_DIR]     (default: the repository holding this script)
#
# The throwaway system is an overlay of / in a mount namespace of our own: the
# overlay's writable layer is a tmpfs that vanishes with the namespace, and
# everything after the build runs chrooted into the overlay. The real machine's
# files this package could touch are compared before and after. Needs root
# (the overlay, the chroot, dpkg); without it, or without mount namespaces,
# the test reports itself skipped (exit 77), or fails where every test is
# required (ZORVEL_REQUIRE_ALL, tests/support/testscript.sh).
#
# Other apt and dpkg runs on the machine may go on meanwhile: the test shares
# no state with them. It copies dpkg's database once, holding dpkg's locks as
# apt takes them, and builds and installs against that copy only; the chroot
# has apt state of its own (no package lists: everything the package needs is
# installed already). Should the locks stay taken past a bounded wait, the
# test reports itself skipped (or fails, as above).
#
# Environment:
#   ZORVEL_PACKAGE_KEEP=1             keep the work folder even on success
#   ZORVEL_PACKAGE_LOCK_WAIT=SECONDS  the longest wait for dpkg's locks (120)
set -eu

# The chroot holds a copy of this script and of the library in the layout of
# the tree, so every stage finds it the same way. It gives note, skip and fail.
test_name=package
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$(dirname "$0")/../support/xsession.sh"

# What the first start writes: the four names the list must show.
default_names="Воронцов А.В.|Белова Н.С.|Громов И.П.|Ларионова Е.М."
conffile=/etc/xdg/Talvex/Morindal.conf

# ---------------------------------------------------------------------------
# Outside: tools, the two builds, lintian, the namespace, the real machine.
# ---------------------------------------------------------------------------
outer() {
    script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    source=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
    [ -f "$source/debian/control" ] || fail "no debian/control in '$source'"

    [ "$(id -u)" -eq 0 ] || skip "needs root for the overlay, the chroot and dpkg"
    need_tools git dpkg-buildpackage dpkg-parsechangelog dpkg-source unshare mount \
        mountpoint chroot setpriv timeout
    # What the checks use; scripts/setup.sh installs it (python3, which takes
    # dpkg's locks, with python3-pyatspi).
    for tool in lintian readelf nm Xvfb xvfb-run xdotool pdftotext desktop-file-validate \
        appstreamcli man apt-get python3; do
        command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed (scripts/setup.sh)"
    done
    grep -qw overlay /proc/filesystems || skip "the kernel has no overlay file system"
    unshare --mount --propagation private true 2>/dev/null \
        || skip "cannot make a private mount namespace"

    before=$(machine_fingerprint)

    work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-package.XXXXXX")
    chmod 755 "$work"
    # The click's place, from the layout tool of the build (ZORVEL_LAYOUT_TOOL);
    # the chroot gets its table, not the tool.
    layout_table "$work/layout.txt"
    status=0
    snapshot_dpkg "$work/admin" || status=$?
    if [ "$status" -ne 0 ]; then
        rm -rf "$work"
        [ "$status" -eq 77 ] || fail "could not copy dpkg's database"
        skip "$snapshot_skipped"
    fi
    (cd "$source" && dpkg-checkbuilddeps --admindir="$work/admin/dpkg") \
        || fail "the build dependencies are missing (scripts/setup.sh)"
    # Each stage is a process of its own, so that `set -e` holds in it.
    sh "$script" --build "$source" "$work" || status=$?

    after=$(machine_fingerprint)
    if [ "$before" != "$after" ]; then
        echo "package: FAILED: the real machine changed:" >&2
        printf '%s\n' "$before" >"$work/machine-before"
        printf '%s\n' "$after" >"$work/machine-after"
        diff "$work/machine-before" "$work/machine-after" | sed 's/^/  | /' >&2 || true
        status=1
    fi
    if [ "$status" -eq 0 ] && [ -z "${ZORVEL_PACKAGE_KEEP-}" ]; then
        rm -rf "$work"
    else
        echo "package: the work folder is $work" >&2
    fi
    exit "$status"
}

build_and_check() {
    source=$1
    work=$2
    script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

    # A clean copy of the work tree as `git status` sees it: committed files,
    # edits and new files, but nothing git ignores (build folders). It is read
    # through an index of our own, so the repository's index stays untouched.
    export GIT_INDEX_FILE="$work/index"
    git -C "$source" read-tree HEAD
    git -C "$source" add --all
    tree=$(git -C "$source" write-tree)
    unset GIT_INDEX_FILE
    mkdir "$work/v1"
    git -C "$source" archive --format=tar "$tree" | tar -x -C "$work/v1"
    version=$(dpkg-parsechangelog -l "$work/v1/debian/changelog" -S Version)
    package_dir=$work/v1/zorvel-$version
    mkdir "$package_dir"
    (cd "$work/v1" && find . -mindepth 1 -maxdepth 1 ! -name "zorvel-$version" \
        -exec mv {} "zorvel-$version/" \;)

    # The same sources as a higher version, for the upgrade.
    upgrade=$version+upgradetest1
    mkdir -p "$work/v2"
    cp -a "$package_dir" "$work/v2/zorvel-$upgrade"
    changelog=$work/v2/zorvel-$upgrade/debian/changelog
    {
        echo "zorvel ($upgrade) unstable; urgency=medium"
        echo
        echo "  * Rebuilt for the upgrade test."
        echo
        echo " -- $(dpkg-parsechangelog -l "$changelog" -S Maintainer)  $(date -R)"
        echo
        cat "$changelog"
    } >"$changelog.new"
    mv "$changelog.new" "$changelog"

    # Two builds at once, four jobs each: CTest counts this test as eight. The
    # first builds the source package too. Both ask dpkg's database (build
    # dependencies, the packages of the linked libraries) through the copy.
    export DEB_BUILD_OPTIONS="parallel=4${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
    export DPKG_ADMINDIR="$work/admin/dpkg"
    note "building $version (source and binary) and $upgrade from tree ${tree%${tree#????????????}} in $work"
    started=$(date +%s)
    start_job "$work/v1/build.status" in_dir "$package_dir" \
        dpkg-buildpackage --admindir="$DPKG_ADMINDIR" -us -uc >"$work/v1/build.log" 2>&1
    start_job "$work/v2/build.status" in_dir "$work/v2/zorvel-$upgrade" \
        dpkg-buildpackage --admindir="$DPKG_ADMINDIR" -us -uc -b >"$work/v2/build.log" 2>&1
    job_status "$work/v1/build.status" \
        || { tail -n 30 "$work/v1/build.log" >&2; fail "the build of $version failed"; }
    job_status "$work/v2/build.status" \
        || { tail -n 30 "$work/v2/build.log" >&2; fail "the build of $upgrade failed"; }
    note "both built in $(($(date +%s) - started)) s"
    # The throwaway system has the copy in its own place.
    unset DPKG_ADMINDIR

    deb=$work/v1/zorvel_${version}_amd64.deb
    deb2=$work/v2/zorvel_${upgrade}_amd64.deb
    dsc=$work/v1/zorvel_$version.dsc
    for file in "$deb" "$deb2" "$work/v1/zorvel-dbgsym_${version}_amd64.deb" "$dsc" \
        "$work/v1/zorvel_$version.tar.xz"; do
        [ -s "$file" ] || fail "the build left no $(basename "$file")"
    done
    note "$(basename "$deb"): $(stat -c %s "$deb") bytes"

    check_binary "$package_dir/debian/zorvel/usr/bin/zorvel"

    # lintian on the upload, which holds the source package and the binary
    # ones; any tag fails, down to pedantic and informational ones. One is
    # let pass: the package builds on Debian 12 and 13 from one debian/
    # folder, so it declares the newest Policy that Debian 12's lintian knows,
    # 4.6.2 (a newer one is a warning there), and Debian 13's lintian notes
    # that Policy has moved on since. Any other version is held to the tag.
    changes=$work/v1/zorvel_${version}_amd64.changes
    grep -q " zorvel_$version.dsc\$" "$changes" || fail "the upload holds no source package"
    standards=$(sed -n 's/^Standards-Version: *//p' "$package_dir/debian/control")
    let_pass=
    [ "$standards" != 4.6.2 ] || let_pass=out-of-date-standards-version
    lintian_status=0
    lintian --pedantic --display-info --display-experimental ${let_pass:+--suppress-tags "$let_pass"} \
        --fail-on error,warning,info,pedantic,experimental "$changes" >"$work/lintian.txt" 2>&1 \
        || lintian_status=$?
    grep -v '^running with root privileges' "$work/lintian.txt" | sed 's/^/  lintian | /' || true
    if [ "$lintian_status" -ne 0 ] || grep -q '^[EWIPX]: ' "$work/lintian.txt"; then
        fail "lintian reports tags (exit status $lintian_status)"
    fi
    note "lintian --pedantic on the source and binary packages: no tag at all${let_pass:+ ($let_pass let pass)}"

    unshare --mount --propagation private \
        sh "$script" --in-namespace "$work" "$deb" "$deb2" "$version" "$upgrade" "$dsc"
}

# snapshot_dpkg DIR: DIR/dpkg, a copy of dpkg's database, and DIR/apt, apt's
# record of automatic installs, taken while holding dpkg's two locks the way
# apt takes them (fcntl write locks on lock-frontend, then on lock), so that
# no apt or dpkg run is halfway through its changes. The locks are held only
# while copying, well under a second; waiting for them ends after
# ZORVEL_PACKAGE_LOCK_WAIT seconds, and then the test reports itself skipped
# (returns 77, snapshot_skipped saying why).
snapshot_dpkg() {
    mkdir "$1"
    wait_s=${ZORVEL_PACKAGE_LOCK_WAIT:-120}
    lock_status=0
    python3 - "$wait_s" sh -c '
        cp -a /var/lib/dpkg "$1/dpkg" && mkdir "$1/apt" &&
        if [ -e /var/lib/apt/extended_states ]; then
            cp -a /var/lib/apt/extended_states "$1/apt/"
        fi' sh "$1" <<'PYTHON' || lock_status=$?
import fcntl, os, signal, subprocess, sys

def too_long(signum, frame):
    raise TimeoutError

signal.signal(signal.SIGALRM, too_long)
signal.alarm(int(sys.argv[1]))
try:
    for name in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"):
        fd = os.open(name, os.O_RDWR | os.O_CREAT, 0o640)
        fcntl.lockf(fd, fcntl.LOCK_EX)  # F_SETLKW on the whole file
except TimeoutError:
    sys.exit(77)
signal.alarm(0)
sys.exit(subprocess.call(sys.argv[2:]))
PYTHON
    if [ "$lock_status" -eq 77 ]; then
        snapshot_skipped="another apt or dpkg run held dpkg's locks for $wait_s s, so no consistent copy of the package database could be taken"
        return 77
    fi
    [ "$lock_status" -eq 0 ] || return "$lock_status"
    # A run that was cut off leaves work for `dpkg --configure -a`; the
    # throwaway system would meet the same unfinished state.
    audit=$(dpkg --admindir="$1/dpkg" --audit 2>&1) || true
    if [ -n "$audit" ]; then
        printf '%s\n' "$audit" | sed 's/^/  | /' >&2
        snapshot_skipped="dpkg's database on this machine has unfinished work"
        return 77
    fi
}

# The shipped binary: stripped (its symbols are in the -dbgsym package),
# hardened by dpkg-buildflags, and free of a RUNPATH.
check_binary() {
    binary=$1
    if readelf -d "$binary" | grep -q 'R\(UN\)\?PATH'; then
        fail "the binary carries a search path: $(readelf -d "$binary" | grep 'R\(UN\)\?PATH')"
    fi
    readelf -S "$binary" | grep -q '\.symtab' && fail "the binary is not stripped"
    readelf -S "$binary" | grep -q '\.gnu_debuglink' || fail "the binary has no debug link"
    readelf -h "$binary" | grep -q 'DYN (' || fail "the binary is not position independent"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "the binary has no RELRO segment"
    readelf -d "$binary" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "the binary is not bound now"
    nm -D "$binary" | grep -q __stack_chk_fail || fail "the binary has no stack protector"
    nm -D "$binary" | grep -q '__[a-z]*_chk@' || fail "the binary has no fortified calls"
    note "binary: stripped, PIE, RELRO, BIND_NOW, stack protector, fortified, no RUNPATH"
}

# What this test must never change on the real machine: what the package and
# the program could touch there, and nothing that other packages installed
# meanwhile may change (other settings under /etc/xdg, other icons).
machine_fingerprint() {
    for path in /etc/xdg/Talvex /usr/bin/zorvel /usr/share/applications/zorvel.desktop \
        /usr/share/metainfo /usr/share/doc/zorvel /usr/share/man/man1/zorvel.1.gz \
        /usr/share/man/ru/man1/zorvel.1.gz /usr/share/icons/hicolor /var/lib/dpkg/info; do
        if [ -e "$path" ]; then
            # Every name, and every file's contents and modification time.
            find "$path" \( -path '/etc/xdg/Talvex*' -o -name '*zorvel*' \) \
                -printf '%p %M %u %T@ %s\n' 2>/dev/null | sort
            find "$path" -type f \( -path '/etc/xdg/Talvex*' -o -name '*zorvel*' \) \
                -exec cksum {} + 2>/dev/null | sort
        else
            echo "$path absent"
        fi
    done
    # The package's entry in dpkg's status, a file dpkg replaces whole: it
    # reads the same at any moment, where a query can fail while dpkg runs.
    awk '/^Package: zorvel$/ { on = 1 } /^$/ { on = 0 } on' /var/lib/dpkg/status
}

# ---------------------------------------------------------------------------
# In the private mount namespace: the throwaway system.
# ---------------------------------------------------------------------------
in_namespace() {
    work=$1
    shift
    layer=$work/layer
    root=$layer/merged
    mkdir -p "$layer"
    mount -t tmpfs -o mode=0755,size=4g zorvel-package-layer "$layer"
    mkdir "$layer/upper" "$layer/work" "$root"
    mount -t overlay zorvel-package-root \
        -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root"
    # Never go on unless the root to be changed is the overlay.
    mountpoint -q "$root" && [ "$(stat -f -c %T "$layer/upper")" = tmpfs ] \
        || fail "the throwaway root is not an overlay on a private tmpfs"

    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t tmpfs -o mode=1777 zorvel-package-tmp "$root/tmp"
    mount -t tmpfs -o mode=0755 zorvel-package-run "$root/run"

    # dpkg's and apt's state of the throwaway system: the copy taken under
    # dpkg's locks, on folders of its own rather than over the live ones,
    # which another apt run may be changing. No package lists, so apt installs
    # the package's dependencies from nowhere but this machine; nor the
    # machine's logs.
    for dir in var/lib/dpkg var/lib/apt var/cache/apt var/log; do
        mount -t tmpfs -o mode=0755 "zorvel-package-$(basename "$dir")" "$root/$dir"
    done
    cp -a "$work/admin/dpkg/." "$root/var/lib/dpkg/"
    cp -a "$work/admin/apt/." "$root/var/lib/apt/"
    mkdir -p "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" \
        "$root/var/log/apt"

    inside=/tmp/zorvel-package
    mkdir -m 755 "$root$inside" "$root$inside/package" "$root$inside/support"
    cp "$0" "$root$inside/package/package-test.sh"
    cp "$(dirname "$0")/../support/xsession.sh" "$(dirname "$0")/../support/jobs.sh" \
        "$(dirname "$0")/../support/testscript.sh" "$root$inside/support/"
    cp "$work/layout.txt" "$1" "$2" "$5" "${5%.dsc}.tar.xz" "$root$inside/"
    chmod 644 "$root$inside"/*.deb "$root$inside"/*.dsc "$root$inside"/*.tar.xz
    status=0
    chroot "$root" /bin/sh "$inside/package/package-test.sh" --in-chroot "$inside" \
        "$inside/$(basename "$1")" "$inside/$(basename "$2")" "$3" "$4" \
        "$inside/$(basename "$5")" || status=$?
    # Keep what explains a failure.
    cp -r "$root$inside" "$work/chroot-work" 2>/dev/null || true
    return "$status"
}

# ---------------------------------------------------------------------------
# Chrooted into the throwaway system.
# ---------------------------------------------------------------------------
in_chroot() {
    inside=$1
    deb=$2
    deb2=$3
    version=$4
    upgrade=$5
    dsc=$6
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    xserver=
    program=
    ended_log=$inside/zorvel.log
    trap stop_x_session EXIT
    use_layout "$inside/layout.txt"

    # This copy may carry a settings file a root start on the machine once
    # wrote; the package must meet the state of a fresh workstation.
    dpkg-query -W -f='${db:Status-Abbrev}' zorvel 2>/dev/null | grep -q '^ii' \
        && fail "zorvel is already installed on the machine this copy was taken from"
    rm -rf /etc/xdg/Talvex

    # --- install -----------------------------------------------------------
    note "installing $version"
    apt_get install "$deb"
    installed_version "$version"

    answers_version "$version"

    [ -x /usr/bin/zorvel ] || fail "/usr/bin/zorvel is missing"
    desktop-file-validate /usr/share/applications/zorvel.desktop \
        || fail "the desktop file does not validate"
    grep -q '^Keywords=' /usr/share/applications/zorvel.desktop \
        || fail "the desktop file has no Keywords line"
    for size in 16 32 48 64 128 256; do
        icon=/usr/share/icons/hicolor/${size}x$size/apps/zorvel.png
        [ "$(png_size "$icon")" = "${size}x$size" ] || fail "no ${size}x$size icon at $icon"
    done
    grep -q '<svg' /usr/share/icons/hicolor/scalable/apps/zorvel.svg 2>/dev/null \
        || fail "no scalable icon"
    metainfo=$(grep -l zorvel.desktop /usr/share/metainfo/*.metainfo.xml)
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "$metainfo does not validate"
    for page in /usr/share/man/man1/zorvel.1.gz /usr/share/man/ru/man1/zorvel.1.gz; do
        [ -s "$page" ] || fail "no manual page $page"
        warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    done
    [ "$(man -w zorvel)" = /usr/share/man/man1/zorvel.1.gz ] || fail "man does not find zorvel(1)"
    [ "$(LANGUAGE=ru man -L ru -w zorvel)" = /usr/share/man/ru/man1/zorvel.1.gz ] \
        || fail "man does not find the Russian zorvel(1)"
    [ -s /usr/share/doc/zorvel/examples/Morindal.conf.example ] || fail "no settings example"
    [ -s /usr/share/doc/zorvel/copyright ] || fail "no copyright file"

    dpkg-query -W -f='${Conffiles}\n' zorvel | grep -q " $conffile " \
        || fail "$conffile is not a conffile of the package"
    [ "$(stat -c '%a %U %G' "$conffile")" = "644 root root" ] \
        || fail "$conffile is $(stat -c '%a %U %G' "$conffile"), not 644 root root"
    note "installed: program, desktop file, icons, metainfo, manual pages, conffile"

    start_x "$inside" || fail "timed out waiting for the X server to start"

    # The conffile holds exactly what a first start writes: a root start with
    # an empty settings folder of its own seeds one to compare with.
    unshare --mount --propagation private sh "$inside/package/package-test.sh" --seed "$inside" \
        || fail "could not let a first start seed its settings"
    cmp -s "$inside/seeded.conf" "$conffile" || {
        diff "$inside/seeded.conf" "$conffile" | sed 's/^/  | /' >&2
        fail "the conffile differs from what a first start writes"
    }
    note "the conffile equals what a first start writes"

    # --- a workstation user's first start ----------------------------------
    before=$(cksum <"$conffile")
    shown_names 5
    expected="$default_names|Ларионова Е.М."
    [ "$names" = "$expected" ] \
        || fail "the expert list reads '$names', not '$expected'"
    note "a non-root user's first start lists $default_names (and no fifth name)"
    [ "$(cksum <"$conffile")" = "$before" ] || fail "a user's start changed $conffile"
    if grep -q '^zorvel: ' "$inside/zorvel.log"; then
        fail "the program complained: $(grep '^zorvel: ' "$inside/zorvel.log")"
    fi
    plugins_of_dependencies
    library_opened_at_print

    # --- the package's own autopkgtest, on the installed program -----------
    autopkgtests

    # --- an administrator's edit survives the upgrade ----------------------
    sed -i 's/^Name2=.*/Name2=Петров П.П./' "$conffile"
    edited=$(cksum <"$conffile")
    note "upgrading to $upgrade"
    apt_get install "$deb2"
    installed_version "$upgrade"
    answers_version "$upgrade"
    [ "$(cksum <"$conffile")" = "$edited" ] || fail "the upgrade lost the edit of $conffile"
    ls /etc/xdg/Talvex/*.dpkg-* >/dev/null 2>&1 && fail "the upgrade left $(ls /etc/xdg/Talvex/*.dpkg-*)"
    shown_names 2
    [ "$names" = "Воронцов А.В.|Петров П.П." ] || fail "after the upgrade the list reads '$names'"
    note "the upgrade kept the edited conffile; the program lists the edited name"

    # --- purge ---------------------------------------------------------------
    dpkg-query -L zorvel >"$inside/files"
    apt_get purge zorvel
    dpkg-query -W -f='${db:Status-Abbrev}' zorvel 2>/dev/null | grep -q '^[ip]' \
        && fail "zorvel is still known to dpkg: $(dpkg-query -W -f='${db:Status-Abbrev}' zorvel)"
    left=
    while read -r path; do
        [ "$path" != /. ] || continue
        # Folders shared with other packages stay; every file of the package,
        # and every folder only it had, must be gone.
        if [ -e "$path" ] && { [ ! -d "$path" ] || ! dpkg-query -S "$path" >/dev/null 2>&1; }; then
            left="$left $path"
        fi
    done <"$inside/files"
    [ -e /etc/xdg/Talvex ] && left="$left /etc/xdg/Talvex"
    [ -z "$left" ] || fail "the purge left:$left"
    note "purged: nothing of the package remains"
}

# Width x height from a PNG's header.
png_size() {
    [ -f "$1" ] || return 0
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

apt_get() {
    action=$1
    shift
    apt-get -y -q --no-install-recommends "$action" "$@" </dev/null >"$inside/apt-$action.log" 2>&1 || {
        tail -n 30 "$inside/apt-$action.log" >&2
        fail "apt-get $action $* failed"
    }
}

# answers_version VERSION: `zorvel --version` names exactly the package's
# version, which the build took from the changelog.
answers_version() {
    answer=$(timeout 10 env -u DISPLAY zorvel --version) || fail "zorvel --version did not exit 0"
    [ "$answer" = "zorvel $1" ] || fail "zorvel --version says '$answer', not 'zorvel $1'"
    note "zorvel --version: $answer"
}

# The Qt plug-ins the last start loaded (QT_DEBUG_PLUGINS) come from packages
# the program depends on directly, or that those recommend, so none is
# missing where Depends is met.
plugins_of_dependencies() {
    loaded=$(sed -n 's/.*"\(\/[^"]*\/plugins\/[^"]*\.so\)".*loaded library.*/\1/p' \
        "$inside/zorvel.log" | sort -u)
    [ -n "$loaded" ] || fail "the log names no plug-in loaded (QT_DEBUG_PLUGINS)"
    depends=$(dpkg-query -W -f='${Depends}' zorvel | tr ',|' '\n' | sed 's/^ *//; s/[ :].*//')
    # Or from a package one of those recommends: Debian 13's libqt6gui6
    # recommends qt6-svg-plugins, whose SVG reader Qt probes with the other
    # image formats at the first print. apt installs it by default; where it
    # is not, Qt probes one reader fewer and the program misses nothing.
    recommended=$(for package in $depends; do
        dpkg-query -W -f='${Recommends}\n' "$package" 2>/dev/null || true
    done | tr ',|' '\n' | sed 's/^ *//; s/[ :].*//')
    for plugin in $loaded; do
        owner=$(dpkg-query -S "$plugin" | sed 's/:.*//')
        printf '%s\n' "$depends" "$recommended" | grep -qx "$owner" \
            || fail "the program loads $plugin of $owner, which Depends neither names nor recommends"
    done
    note "plug-ins loaded, each of a package in Depends or recommended by one: $(printf "%s\n" "$loaded" | sed "s|.*/plugins/||" | tr "\n" " ")"
}

# libcups, which the program opens at its first print and no linker sees (nor
# dpkg-shlibdeps): mapped by the last start once it had printed and not before,
# and from a package the program depends on.
library_opened_at_print() {
    grep -q '/libcups\.so' "$inside/maps-started" \
        && fail "the program maps libcups at its start, before any print"
    library=$(awk '$6 ~ /\/libcups\.so\.2$/ { print $6; exit }' "$inside/maps-printed")
    [ -n "$library" ] || fail "the first print did not open libcups.so.2"
    # The loader may name it through the /lib link of a merged /usr.
    owner=$({ dpkg-query -S "$library" 2>/dev/null || dpkg-query -S "/usr${library#/usr}"; } \
        | sed 's/:.*//')
    depends=$(dpkg-query -W -f='${Depends}' zorvel | tr ',|' '\n' | sed 's/^ *//; s/[ :].*//')
    printf '%s\n' "$depends" | grep -qx "$owner" \
        || fail "the first print opens $library of $owner, which Depends does not name"
    note "libcups: not mapped at the start; opened by the first print, $library of $owner (in Depends)"
}

# The source package's autopkgtests as autopkgtest runs them: from the root of
# the unpacked source, as root, with an empty AUTOPKGTEST_TMP, each test's
# Depends installed already.
autopkgtests() {
    tree=$inside/source
    dpkg-source -x "$dsc" "$tree" >"$inside/dpkg-source.log" 2>&1 \
        || { cat "$inside/dpkg-source.log" >&2; fail "dpkg-source could not unpack $dsc"; }
    control=$tree/debian/tests/control
    tests=$(sed -n 's/^Tests: *//p' "$control" | tr ',' ' ')
    [ -n "$tests" ] || fail "$control names no test"
    for package in $(sed -n 's/^Depends: *//p' "$control" | tr ',' ' '); do
        dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' \
            || fail "the autopkgtests need $package (scripts/setup.sh)"
    done
    for test in $tests; do
        tmp=$inside/autopkgtest-$test
        mkdir "$tmp"
        (cd "$tree" && env -u DISPLAY AUTOPKGTEST_TMP="$tmp" timeout 300 "debian/tests/$test") \
            >"$inside/autopkgtest-$test.log" 2>&1 || {
            sed 's/^/  | /' "$inside/autopkgtest-$test.log" >&2
            fail "the autopkgtest $test failed"
        }
        note "autopkgtest $test: $(tail -n 1 "$inside/autopkgtest-$test.log")"
    done
}

installed_version() {
    status=$(dpkg-query -W -f='${db:Status-Abbrev}${Version}' zorvel)
    [ "$status" = "ii $1" ] || fail "dpkg says '$status', not 'ii $1'"
}

# In a mount namespace of its own: a root start over an empty settings folder.
seed() {
    inside=$1
    mount -t tmpfs -o mode=0755,size=1m zorvel-package-seed /etc/xdg
    mountpoint -q /etc/xdg || exit 1
    start_job "$inside/seed.status" env DISPLAY="$(cat "$inside/display")" \
        XDG_RUNTIME_DIR="$inside/seed-runtime" HOME="$inside/seed-home" QT_QPA_PLATFORM=xcb \
        zorvel >"$inside/seed.log" 2>&1
    pid=$job_pid
    tries=100
    until [ -s "$conffile" ] || [ "$tries" -eq 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
    # Seeding is one link of a complete file: once it is there, it is whole.
    cp "$conffile" "$inside/seeded.conf" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    job_status "$inside/seed.status" || true
    [ -s "$inside/seeded.conf" ]
}

# Starts the program as the user nobody and prints `count` times, choosing the
# next name of the expert list before each print but the first; prints the
# names that the printed pages carry into `names`, joined by '|'. The page is where the
# chosen name ends up, and the PDF gives its text exactly: this reads the list
# as an expert uses it, entry by entry, without reading pixels.
shown_names() {
    count=$1
    user_dir=$inside/user
    rm -rf "$user_dir"
    mkdir -p "$user_dir/home" "$user_dir/runtime" "$user_dir/out"
    chown -R nobody:nogroup "$user_dir"
    chmod 700 "$user_dir/runtime"
    start_program "$inside" in_dir "$user_dir/out" \
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb QT_DEBUG_PLUGINS=1 \
        LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 HOME="$user_dir/home" \
        XDG_CONFIG_HOME="$user_dir/home/.config" XDG_CACHE_HOME="$user_dir/home/.cache" \
        XDG_RUNTIME_DIR="$user_dir/runtime" CUPS_SERVER="$user_dir/no-cups.sock" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$user_dir/no-bus" \
        zorvel >"$inside/zorvel.log" 2>&1
    main_window 20 "the main window"
    # What the program maps once started, and once it has printed.
    cat "/proc/$program/maps" >"$inside/maps-started"

    names=
    i=1
    while [ "$i" -le "$count" ]; do
        if [ "$i" -gt 1 ]; then
            # The expert list's edit field, then the next entry.
            click ComboBox1
            drive key Down
        fi
        pdf=$user_dir/out/page$i.pdf
        print_page "$pdf"
        [ "$i" -gt 1 ] || cat "/proc/$program/maps" >"$inside/maps-printed"
        name=$(pdftotext -layout "$pdf" - | tr -s ' ' ' ' \
            | sed -n 's/^ *Судебно-медицинский эксперт \(.*[^ ]\) *$/\1/p' | head -n 1)
        names=${names:+$names|}$name
        i=$((i + 1))
    done

    kill "$program" 2>/dev/null || true
    program_ended || true
}

# Ctrl+P, then the preview's save (Ctrl+S) into `pdf`, then the preview closed.
print_page() {
    open_preview 20
    save_preview 20 "the page" "$1" "$1"
    close_preview
}

case "${1-}" in
--build)
    shift
    build_and_check "$@"
    ;;
--in-namespace)
    shift
    in_namespace "$@"
    ;;
--in-chroot)
    shift
    in_chroot "$@"
    ;;
--seed)
    shift
    seed "$@"
    ;;
*)
    outer "$@"
    ;;
esac
