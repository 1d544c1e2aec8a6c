#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Debian package, built, checked and installed the way an administrator
# meets it: built with dpkg-buildpackage from a clean copy of the sources
# (never inside the repository), checked by lintian, then installed, started,
# edited, upgraded and purged on a throwaway copy of this machine.
#
# Usage: package-test.sh [SOURCE_DIR]     (default: the repository holding this script)
#
# The throwaway system is an overlay of / in a mount namespace of our own: the
# overlay's writable layer is a tmpfs that vanishes with the namespace, and
# everything after the build runs chrooted into the overlay. The real machine's
# files are compared before and after. Needs root (the overlay, the chroot,
# dpkg); without it, or without mount namespaces, the test reports itself
# skipped (exit 77).
#
# Environment:
#   ZORVEL_PACKAGE_CHECK_VERSION=yes|no  run `zorvel --version` after install
#                                        (default below)
#   ZORVEL_PACKAGE_KEEP=1                keep the work folder even on success
set -eu

# The chroot holds a copy of this script and of the library in the layout of
# the tree, so every stage finds it the same way.
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$(dirname "$0")/../support/xsession.sh"

# `zorvel --version` is checked once the program answers it; until then the
# program would try to open its window instead. Turn to yes when it does.
check_version=${ZORVEL_PACKAGE_CHECK_VERSION:-yes}

# What the first start writes: the four names the list must show.
default_names="Воронцов А.В.|Белова Н.С.|Громов И.П.|Ларионова Е.М."
conffile=/etc/xdg/Talvex/Morindal.conf

note() { echo "package: $*"; }
skip() { echo "package: SKIPPED: $*" >&2; exit 77; }
fail() { echo "package: FAILED: $*" >&2; exit 1; }

# ---------------------------------------------------------------------------
# Outside: tools, the two builds, lintian, the namespace, the real machine.
# ---------------------------------------------------------------------------
outer() {
    script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    source=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
    [ -f "$source/debian/control" ] || fail "no debian/control in '$source'"

    [ "$(id -u)" -eq 0 ] || skip "needs root for the overlay, the chroot and dpkg"
    for tool in git dpkg-buildpackage dpkg-parsechangelog unshare mount \
        mountpoint chroot setpriv timeout; do
        command -v "$tool" >/dev/null 2>&1 || skip "'$tool' is not installed"
    done
    # What the checks use; scripts/setup.sh installs it.
    for tool in lintian readelf nm Xvfb xdotool pdftotext desktop-file-validate appstreamcli \
        man apt-get; do
        command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed (scripts/setup.sh)"
    done
    grep -qw overlay /proc/filesystems || skip "the kernel has no overlay file system"
    unshare --mount --propagation private true 2>/dev/null \
        || skip "cannot make a private mount namespace"
    (cd "$source" && dpkg-checkbuilddeps) || fail "the build dependencies are missing (scripts/setup.sh)"

    before=$(machine_fingerprint)

    work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-package.XXXXXX")
    chmod 755 "$work"
    # The click's place, from the layout tool of the build (ZORVEL_LAYOUT_TOOL);
    # the chroot gets its table, not the tool.
    layout_table "$work/layout.txt"
    status=0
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

    # Two builds at once, four jobs each: CTest counts this test as eight.
    export DEB_BUILD_OPTIONS="parallel=4${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
    note "building $version and $upgrade from tree ${tree%${tree#????????????}} in $work"
    started=$(date +%s)
    (cd "$package_dir" && dpkg-buildpackage -us -uc -b) >"$work/v1/build.log" 2>&1 &
    first=$!
    (cd "$work/v2/zorvel-$upgrade" && dpkg-buildpackage -us -uc -b) >"$work/v2/build.log" 2>&1 &
    second=$!
    wait "$first" || { tail -n 30 "$work/v1/build.log" >&2; fail "the build of $version failed"; }
    wait "$second" || { tail -n 30 "$work/v2/build.log" >&2; fail "the build of $upgrade failed"; }
    note "both built in $(($(date +%s) - started)) s"

    deb=$work/v1/zorvel_${version}_amd64.deb
    deb2=$work/v2/zorvel_${upgrade}_amd64.deb
    for file in "$deb" "$deb2" "$work/v1/zorvel-dbgsym_${version}_amd64.deb"; do
        [ -s "$file" ] || fail "the build left no $(basename "$file")"
    done
    note "$(basename "$deb"): $(stat -c %s "$deb") bytes"

    check_binary "$package_dir/debian/zorvel/usr/bin/zorvel"

    # lintian on the package and on the upload; any error or warning fails.
    lintian_status=0
    lintian --pedantic --display-info --display-experimental --fail-on error,warning \
        "$deb" "$work/v1/zorvel_${version}_amd64.changes" >"$work/lintian.txt" 2>&1 \
        || lintian_status=$?
    grep -v '^running with root privileges' "$work/lintian.txt" | sed 's/^/  lintian | /' || true
    if [ "$lintian_status" -ne 0 ] || grep -q '^[EW]: ' "$work/lintian.txt"; then
        fail "lintian reports errors or warnings (exit status $lintian_status)"
    fi
    note "lintian: no error, no warning"

    unshare --mount --propagation private \
        sh "$script" --in-namespace "$work" "$deb" "$deb2" "$version" "$upgrade"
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

# What this test must never change on the real machine.
machine_fingerprint() {
    for path in /etc/xdg /usr/bin/zorvel /usr/share/applications/zorvel.desktop \
        /usr/share/metainfo /usr/share/doc/zorvel /usr/share/man/man1/zorvel.1.gz \
        /usr/share/man/ru/man1/zorvel.1.gz /usr/share/icons/hicolor; do
        if [ -e "$path" ]; then
            # Every file's contents and modification time, and every name.
            find "$path" \( -name 'zorvel*' -o -path '/etc/xdg*' -o -path '*zorvel*' \) \
                -printf '%p %M %u %T@ %s\n' 2>/dev/null | sort
            find "$path" -type f \( -path '/etc/xdg*' -o -name 'zorvel*' \) \
                -exec cksum {} + 2>/dev/null | sort
        else
            echo "$path absent"
        fi
    done
    dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' zorvel 2>/dev/null || echo "zorvel unknown to dpkg"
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

    inside=/tmp/zorvel-package
    mkdir -m 755 "$root$inside" "$root$inside/package" "$root$inside/support"
    cp "$0" "$root$inside/package/package-test.sh"
    cp "$(dirname "$0")/../support/xsession.sh" "$root$inside/support/"
    cp "$work/layout.txt" "$root$inside/"
    cp "$1" "$root$inside/"
    cp "$2" "$root$inside/"
    chmod 644 "$root$inside"/*.deb
    status=0
    chroot "$root" /bin/sh "$inside/package/package-test.sh" --in-chroot "$inside" \
        "$inside/$(basename "$1")" "$inside/$(basename "$2")" "$3" "$4" || status=$?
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

    if [ "$check_version" = yes ]; then
        answer=$(timeout 10 env -u DISPLAY zorvel --version) \
            || fail "zorvel --version did not exit 0"
        case "$answer" in *"$version"*) ;; *) fail "zorvel --version says '$answer'" ;; esac
        note "zorvel --version: $answer"
    else
        note "zorvel --version: not checked (check_version=$check_version)"
    fi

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
    metainfo=$(ls /usr/share/metainfo/*.metainfo.xml | xargs grep -l zorvel.desktop)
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

    # --- an administrator's edit survives the upgrade ----------------------
    sed -i 's/^Name2=.*/Name2=Петров П.П./' "$conffile"
    edited=$(cksum <"$conffile")
    note "upgrading to $upgrade"
    apt_get install "$deb2"
    installed_version "$upgrade"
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

installed_version() {
    status=$(dpkg-query -W -f='${db:Status-Abbrev}${Version}' zorvel)
    [ "$status" = "ii $1" ] || fail "dpkg says '$status', not 'ii $1'"
}

# In a mount namespace of its own: a root start over an empty settings folder.
seed() {
    inside=$1
    mount -t tmpfs -o mode=0755,size=1m zorvel-package-seed /etc/xdg
    mountpoint -q /etc/xdg || exit 1
    DISPLAY=$(cat "$inside/display") XDG_RUNTIME_DIR=$inside/seed-runtime \
        HOME=$inside/seed-home QT_QPA_PLATFORM=xcb zorvel >"$inside/seed.log" 2>&1 &
    pid=$!
    tries=100
    until [ -s "$conffile" ] || [ "$tries" -eq 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
    # Seeding is one link of a complete file: once it is there, it is whole.
    cp "$conffile" "$inside/seeded.conf" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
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
    (
        cd "$user_dir/out"
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
            LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 HOME="$user_dir/home" \
            XDG_CONFIG_HOME="$user_dir/home/.config" XDG_CACHE_HOME="$user_dir/home/.cache" \
            XDG_RUNTIME_DIR="$user_dir/runtime" CUPS_SERVER="$user_dir/no-cups.sock" \
            DBUS_SESSION_BUS_ADDRESS="unix:path=$user_dir/no-bus" \
            zorvel
    ) >"$inside/zorvel.log" 2>&1 &
    program=$!
    main_window 20 "the main window"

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
        name=$(pdftotext -layout "$pdf" - | tr -s ' ' ' ' \
            | sed -n 's/^ *Судебно-медицинский эксперт \(.*[^ ]\) *$/\1/p' | head -n 1)
        names=${names:+$names|}$name
        i=$((i + 1))
    done

    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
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
