// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/robust/Resident.h"

#include "qtcompat/QtCompat.h"

#include <QByteArray>
#include <QFile>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace zorvel::test {

namespace {

qint64 statusKiB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    // A line "VmRSS:     5124 kB" yields 5124: the prefix goes, trimming drops the padding, and
    // the first word is the number. A blank line would still hold its newline, so an empty result
    // means the end or a failed read.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 residentKiB()
{
    return statusKiB("VmRSS");
}

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM");
}

qint64 heldResidentKiB()
{
    malloc_trim(0);
    return residentKiB();
}

bool resetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    // Writing 5 here asks the kernel to lower VmHWM to the current resident size.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace zorvel::test
