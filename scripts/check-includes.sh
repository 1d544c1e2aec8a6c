#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the libraries to the dependency graph of the README:
#
#   core <- settings
#   core <- page <- print <- report <- ui (+ settings) <- app
#           widgets <- report, ui
#   qtcompat <- page, widgets (and so every library on Qt)
#
# Fails, naming each offending line, when core/ includes anything but the
# standard library and itself, the settings key anything but core, itself and
# its platform's system headers, a library anything of a library above it or
# beside it (page/ of print/, print/ of report/ or widgets/, widgets/ of any
# of ours but qtcompat/, report/ of ui/, app/ or settings/, ui/ of app/); when
# qtcompat/, the Qt-version header below them all, includes any of ours or Qt
# beyond QtGui, or the settings key includes it; when a library
# climbs out of the tree with "../"; when two units of the libraries
# include each other; or when a file outside qtcompat/ asks which Qt it is
# built on.
set -eu
cd "$(dirname "$0")/.."

status=0
# bad FOLDER PATTERN WHY: every include line under FOLDER matching PATTERN.
bad() {
    hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$2" "$1" || true)
    [ -n "$hits" ] || return 0
    printf 'check-includes: %s\n%s\n' "$3" "$hits" >&2
    status=1
}

# core: the C++ standard headers (<cstdint>, <string_view>) and its own.
bad core '<[^>]*[^a-z_>][^>]*>' 'core/ includes a header outside the standard library:'
bad core '"([^"c]|c[^o]|co[^r]|cor[^e]|core[^/])[^"]*/' 'core/ includes a header outside core/:'
# The settings key: core and itself; no Qt.
bad settings '"(ui|report|app|tests|qtcompat)/' 'settings/ includes a layer above it:'
bad settings '<Q' 'settings/ includes Qt:'
# qtcompat: Qt alone, and of Qt no more than page/ may use; what it says of a
# widget takes the widget as a template parameter.
bad qtcompat '"' 'qtcompat/ includes a header of ours:'
bad qtcompat '<QtWidgets|<QtPrintSupport|<QPrint|<QPrinter|<QWidget|<QApplication|<QAction|<QLabel|<QStyle' 'qtcompat/ includes Qt beyond QtGui:'
# page: core and itself, on QtGui.
bad page '"(settings|print|widgets|report|ui|app)/' 'page/ includes a library above it:'
bad page '<QtWidgets|<QtPrintSupport|<QPrint|<QPrinter|<QWidget|<QApplication' 'page/ includes Qt beyond QtGui:'
# print: the page below it.
bad print '"(settings|widgets|report|ui|app)/' 'print/ includes a library above it:'
# widgets: none of ours.
bad widgets '"(core|settings|page|print|report|ui|app)/' 'widgets/ includes a library of ours:'
# report: core, page, print and widgets, below the windows, the settings key
# and the start-up.
bad report '"(ui|app|settings)/' 'report/ includes ui/, app/ or the settings key:'
# ui: core, report and the settings key; never the start-up.
bad ui '"app/' 'ui/ includes the start-up above it:'
for dir in core settings qtcompat page print widgets report ui app; do
    bad "$dir" '"\.\./' "$dir/ includes a header by climbing out of its folder:"
done

# No two units include each other: A includes B.h and B includes A.h, where a
# unit is a header with its source file.
edges=$(grep -rnoE --include='*.h' --include='*.cpp' '^#include "(core|settings|qtcompat|page|print|widgets|report|ui|app)/[^"]*\.h"' \
            core settings qtcompat page print widgets report ui app \
        | sed -E 's#^([^:]*)\.(h|cpp):[0-9]+:\#include "([^"]*)\.h"#\1 \3#' | sort -u)
cycles=$(printf '%s\n' "$edges" | awk '$1 != $2 { e[$1 " " $2] = 1 }
    END { for (k in e) { split(k, p, " "); if ((p[2] " " p[1]) in e && p[1] < p[2]) print p[1] " <-> " p[2] } }')
if [ -n "$cycles" ]; then
    printf 'check-includes: these units include each other:\n%s\n' "$cycles" >&2
    status=1
fi

# Which Qt the tree is built on (5.15 or 6) is asked in qtcompat/ alone.
versioned=$(grep -rnE --include='*.h' --include='*.cpp' 'QT_VERSION' \
                core settings page print widgets report ui app tests bench fuzz || true)
if [ -n "$versioned" ]; then
    printf 'check-includes: the Qt version is asked outside qtcompat/QtCompat.h:\n%s\n' "$versioned" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "check-includes: the include graph holds"
exit "$status"
