#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One version for the whole tree: CMake's project() holds it, and every other
# place that states it must say the same, so that a release bumped in one
# place and forgotten in another fails the test command instead of shipping a
# package whose changelog, `zorvel --version`, metadata and manual pages
# disagree. The places checked against project():
#
#   debian/changelog               its newest entry, without epoch or revision
#   resources/zorvel.metainfo.xml  its newest <release>
#   CHANGELOG.md                   its newest "## VERSION" heading
#   docs/man/zorvel.1, zorvel.ru.1 the version in their .TH line
#
# Prints the version and exits 0 when all agree; otherwise names each place
# that differs and exits 1.
set -eu
cd "$(dirname "$0")/.."

status=0
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "check-version: CMakeLists.txt has no project(... VERSION ...)" >&2
    exit 1
fi

# same PLACE STATED: STATED must be the project's version.
same() {
    [ "$2" = "$version" ] && return 0
    echo "check-version: $1 says '$2', CMakeLists.txt's project() says '$version'" >&2
    status=1
}

# A native package's version is the upstream one; a later Debian revision
# (-N) or epoch (N:) does not change what the program is.
changelog=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' debian/changelog)
changelog=${changelog#*:}
case "$changelog" in *-*) changelog=${changelog%-*} ;; esac
same debian/changelog "$changelog"
same resources/zorvel.metainfo.xml \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' resources/zorvel.metainfo.xml | head -n 1)"
same CHANGELOG.md "$(sed -n 's/^## \([^ ]*\).*/\1/p' CHANGELOG.md | head -n 1)"
for page in docs/man/zorvel.1 docs/man/zorvel.ru.1; do
    same "$page" "$(sed -n 's/^\.TH .* "[^" ]* \([0-9][^" ]*\)".*/\1/p' "$page" | head -n 1)"
done

[ "$status" -ne 0 ] || echo "check-version: $version everywhere"
exit "$status"
