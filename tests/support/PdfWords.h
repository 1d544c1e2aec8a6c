// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zorvel::test {

// The words of a PDF as poppler's text extraction sees them, in millimetres
// from the sheet's top-left corner: an outside reader of what was printed.
struct PdfWord {
    QString text;
    QRectF box; // mm
};

struct PdfPage {
    QSizeF sizeMm;
    QList<PdfWord> words; // sorted by line, then from left to right
    QString title;
};

// Whether a test reads its printed pages back. Always here: a missing
// pdftotext fails the test where it reads. pdftotext is a Linux program, so
// under Wine only where one is at hand: the test writes its pages all the
// same, and the installed program's test (tests/wine/installed.sh) reads the
// Windows program's page on Linux, word by word and where it stands.
bool readsPagesBack();

// Runs `pdftotext -bbox` on `path`. Returns false with `error` set when the
// tool is missing or fails.
bool readPdfWords(const QString &path, PdfPage &page, QString &error);

// The words of one line of text: the consecutive words that spell `text`
// (split at spaces) on the line whose top is nearest `topMm`, and among those
// the run nearest `nearXMm` when given. Returns an empty rect when nothing
// within 2 mm of `topMm` spells it.
QRectF findText(const PdfPage &page, const QString &text, double topMm, double nearXMm = -1);

// Every word whose top lies within 0.5 mm of `topMm`.
QList<PdfWord> wordsOnLine(const PdfPage &page, double topMm);

} // namespace zorvel::test

// Skips the rest of a test that reads its page back where it is not read.
#define ZORVEL_SKIP_UNLESS_PAGE_READABLE()                                                         \
    do {                                                                                           \
        if (!zorvel::test::readsPagesBack())                                                       \
            QSKIP("no pdftotext on Windows: the installed program's test reads the page back");    \
    } while (false)
