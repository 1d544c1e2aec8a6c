// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PdfWords.h"

#include "qtcompat/QtCompat.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zorvel::test {

namespace {

constexpr double MmPerPoint = 25.4 / 72.0;

QString unescape(QString text)
{
    text.replace(u"&lt;"_s, u"<"_s);
    text.replace(u"&gt;"_s, u">"_s);
    text.replace(u"&quot;"_s, u"\""_s);
    text.replace(u"&apos;"_s, u"'"_s);
    text.replace(u"&amp;"_s, u"&"_s);
    return text;
}

} // namespace

bool readsPagesBack()
{
#ifdef Q_OS_WIN
    return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty();
#else
    return true;
#endif
}

bool readPdfWords(const QString &path, PdfPage &page, QString &error)
{
    const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (tool.isEmpty()) {
        error = u"pdftotext (poppler-utils) is not installed"_s;
        return false;
    }
    QProcess process;
    process.start(tool, {u"-bbox"_s, path, u"-"_s});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        error = u"pdftotext failed: "_s + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());

    page = PdfPage();
    static const QRegularExpression pageSize(uR"re(<page width="([\d.]+)" height="([\d.]+)")re"_s);
    const auto size = pageSize.match(xml);
    if (!size.hasMatch()) {
        error = u"pdftotext printed no page"_s;
        return false;
    }
    page.sizeMm = QSizeF(size.captured(1).toDouble() * MmPerPoint,
                         size.captured(2).toDouble() * MmPerPoint);
    static const QRegularExpression title(u"<title>(.*)</title>"_s);
    page.title = unescape(title.match(xml).captured(1));

    static const QRegularExpression word(
        uR"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"_s);
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto match = it.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        page.words.append(
            {unescape(match.captured(5)), QRectF(topLeft * MmPerPoint, bottomRight * MmPerPoint)});
    }
    std::stable_sort(page.words.begin(), page.words.end(), [](const auto &a, const auto &b) {
        if (std::abs(a.box.top() - b.box.top()) > 0.05)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    return true;
}

QList<PdfWord> wordsOnLine(const PdfPage &page, double topMm)
{
    QList<PdfWord> line;
    for (const PdfWord &word : page.words) {
        if (std::abs(word.box.top() - topMm) < 0.5)
            line.append(word);
    }
    return line;
}

QRectF findText(const PdfPage &page, const QString &text, double topMm, double nearXMm)
{
    const QStringList wanted = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    QRectF best;
    double bestDistance = std::numeric_limits<double>::max();
    const auto &words = page.words;
    for (QtSize first = 0; first + wanted.size() <= words.size(); ++first) {
        const double top = words[first].box.top();
        if (std::abs(top - topMm) > 2.0)
            continue;
        bool spells = true;
        QRectF box = words[first].box;
        for (QtSize i = 0; i < wanted.size() && spells; ++i) {
            const PdfWord &word = words[first + i];
            spells = word.text == wanted[i] && std::abs(word.box.top() - top) < 0.05;
            box = box.united(word.box);
        }
        if (!spells)
            continue;
        double distance = std::abs(top - topMm);
        if (nearXMm >= 0)
            distance += std::abs(box.center().x() - nearXMm);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = box;
        }
    }
    return best;
}

} // namespace zorvel::test
