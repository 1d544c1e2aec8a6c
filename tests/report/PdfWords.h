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
