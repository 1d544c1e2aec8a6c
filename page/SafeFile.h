// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;
class QIODevice;

// Writing and reading the files the user names: saved pages and pages printed
// to a file. A file is written whole or not at all, and a failure says why in
// the system's own terms, in Russian words of this program.
namespace zorvel {

// The reason for the system error `error` (an errno value): our own Russian
// words for the failures a user can act on, the system's text for the rest.
QString systemReason(int error);
// The reason for the last failure on `file`, in the same words.
QString systemReason(const QFileDevice &file);

// Writes `path` atomically: what `write` writes (to a device in memory) goes
// to a temporary file beside it, which replaces `path` only once it is
// complete and on disk. On any failure `path` is left as it was, the temporary
// file is removed, and the text for the user is returned (empty on success).
// `write` returns its own error text, or empty.
QString writeFileAtomically(const QString &path, const std::function<QString(QIODevice &)> &write);

// Reads the regular file `path` whole, refusing anything that is not one (a
// pipe, a device, a folder) and anything of more than `maxBytes` bytes, without
// ever waiting on the file: a pipe or a device that never answers cannot hold
// the window. On failure returns the text for the user and leaves `bytes` alone.
// What "too large" means is the caller's: `tooLarge` is set and no text returned.
QString readRegularFile(const QString &path, qsizetype maxBytes, QByteArray &bytes, bool &tooLarge);

} // namespace zorvel
