// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageFile.h"

#include "page/SafeFile.h"
#include "qtcompat/QtCompat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>
#include <optional>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;

const auto FormatMarker = "zorvel-prepared-page"_L1;
const auto LetterPaper = "Letter"_L1;

QString anchorName(LabelAnchor anchor)
{
    switch (anchor) {
    case LabelAnchor::Right:
        return u"right"_s;
    case LabelAnchor::Centre:
        return u"centre"_s;
    case LabelAnchor::Left:
        break;
    }
    return u"left"_s;
}

std::optional<LabelAnchor> anchorOfName(const QJsonValue &value)
{
    const QString name = value.toString();
    if (name == "left"_L1)
        return LabelAnchor::Left;
    if (name == "right"_L1)
        return LabelAnchor::Right;
    if (name == "centre"_L1)
        return LabelAnchor::Centre;
    return std::nullopt;
}

QString tooLarge()
{
    return u"Файл слишком велик для подготовленной страницы (больше %1 КиБ). "
           u"Страница не открыта."_s.arg(MaxPageFileBytes / 1024);
}

QString notAPage()
{
    return u"Файл не является подготовленной страницей Зорвел."_s;
}

QString badValue(qsizetype item, const QString &field)
{
    if (field.isEmpty())
        return u"Файл подготовленной страницы повреждён: элемент %1 не является надписью. "
               u"Страница не открыта."_s.arg(item + 1);
    return u"Файл подготовленной страницы содержит недопустимое значение: элемент %1, поле «%2». "
           u"Страница не открыта."_s.arg(item + 1)
               .arg(field);
}

// A finite number within [low, high], or nothing.
std::optional<double> numberIn(const QJsonValue &value, double low, double high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < low || number > high)
        return std::nullopt;
    return number;
}

std::optional<bool> flagOf(const QJsonValue &value)
{
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// Reads one item; on failure names the offending field.
std::optional<PageItem> itemOf(const QJsonValue &value, QString &badField)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PageItem item;

    const QJsonValue text = object.value("text"_L1);
    if (!text.isString() || text.toString().size() > MaxItemTextLength) {
        badField = u"text"_s;
        return std::nullopt;
    }
    item.text = text.toString();

    const auto anchor = anchorOfName(object.value("anchor"_L1));
    if (!anchor) {
        badField = u"anchor"_s;
        return std::nullopt;
    }
    item.anchor = *anchor;

    // An item may reach beyond the sheet (a heading wider than the page does),
    // but not by more than a sheet's width or height.
    const auto x = numberIn(object.value("x"_L1), -SheetWidthMm, 2 * SheetWidthMm);
    if (!x) {
        badField = u"x"_s;
        return std::nullopt;
    }
    item.x = *x;
    const auto top = numberIn(object.value("top"_L1), -SheetHeightMm, 2 * SheetHeightMm);
    if (!top) {
        badField = u"top"_s;
        return std::nullopt;
    }
    item.top = *top;

    const auto size = numberIn(object.value("size"_L1), MinFontPoints, MaxFontPoints);
    if (!size) {
        badField = u"size"_s;
        return std::nullopt;
    }
    item.pointSize = *size;

    const auto bold = flagOf(object.value("bold"_L1));
    const auto italic = flagOf(object.value("italic"_L1));
    if (!bold || !italic) {
        badField = bold ? u"italic"_s : u"bold"_s;
        return std::nullopt;
    }
    item.bold = *bold;
    item.italic = *italic;

    const QJsonValue box = object.value("box"_L1);
    if (!box.isUndefined()) {
        const QJsonArray sides = box.toArray();
        const auto width
            = sides.size() == 2 ? numberIn(sides.at(0), 0.01, 2 * SheetWidthMm) : std::nullopt;
        const auto height
            = sides.size() == 2 ? numberIn(sides.at(1), 0.01, 2 * SheetHeightMm) : std::nullopt;
        if (!box.isArray() || !width || !height) {
            badField = u"box"_s;
            return std::nullopt;
        }
        item.box = QSizeF(*width, *height);
    }
    return item;
}

} // namespace

QByteArray writePageFile(const PreparedPage &page)
{
    QJsonArray items;
    for (const PageItem &item : page.items) {
        QJsonObject object {
            {u"text"_s, item.text},
            {u"anchor"_s, anchorName(item.anchor)},
            {u"x"_s, item.x},
            {u"top"_s, item.top},
            {u"size"_s, item.pointSize},
            {u"bold"_s, item.bold},
            {u"italic"_s, item.italic},
        };
        if (!item.box.isEmpty())
            object.insert(u"box"_s, QJsonArray {item.box.width(), item.box.height()});
        items.append(object);
    }
    const QJsonObject root {
        {u"format"_s, QString(FormatMarker)},
        {u"version"_s, PageFileVersion},
        {u"paper"_s, QString(LetterPaper)},
        {u"orientation"_s,
         page.orientation == QPageLayout::Landscape ? u"landscape"_s : u"portrait"_s},
        {u"items"_s, items},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString encodePageFile(const PreparedPage &page, QByteArray &bytes)
{
    QByteArray written = writePageFile(page);
    PreparedPage reread;
    if (!readPageFile(written, reread).isEmpty() || reread != page)
        return u"Страница не сохранена: она не умещается в файл подготовленной страницы "
               u"(не больше %1 надписей по %2 знаков и %3 КиБ)."_s.arg(MaxPageItems)
                   .arg(MaxItemTextLength)
                   .arg(MaxPageFileBytes / 1024);
    bytes = std::move(written);
    return {};
}

QString readPageFile(ByteView bytes, PreparedPage &page)
{
    if (bytes.size() > MaxPageFileBytes)
        return tooLarge();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // A file that starts as one of ours but does not parse was cut short
        // or damaged; anything else was never a page.
        if (bytes.contains(ByteView(FormatMarker.data(), FormatMarker.size())))
            return u"Файл подготовленной страницы повреждён или обрезан. "
                   u"Страница не открыта."_s;
        return notAPage();
    }
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value("format"_L1).toString() != FormatMarker)
        return notAPage();

    const QJsonValue version = root.value("version"_L1);
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble())
        || version.toDouble() < 1)
        return notAPage();
    if (version.toDouble() > PageFileVersion)
        return u"Страница сохранена более новой версией программы (формат %1); "
               u"эта версия открывает только формат %2."_s.arg(version.toDouble())
                   .arg(PageFileVersion);

    if (root.value("paper"_L1).toString() != LetterPaper)
        return u"Страница подготовлена для бумаги, которую программа не знает. "
               u"Страница не открыта."_s;

    PreparedPage read;
    const QString orientation = root.value("orientation"_L1).toString();
    if (orientation == "landscape"_L1)
        read.orientation = QPageLayout::Landscape;
    else if (orientation != "portrait"_L1)
        return u"Файл подготовленной страницы содержит недопустимое значение: поле "
               u"«orientation». Страница не открыта."_s;

    const QJsonValue items = root.value("items"_L1);
    if (!items.isArray())
        return notAPage();
    const QJsonArray array = items.toArray();
    if (array.size() > MaxPageItems)
        return u"В файле подготовленной страницы слишком много элементов (%1, допустимо не больше "
               u"%2). Страница не открыта."_s.arg(array.size())
                   .arg(MaxPageItems);
    read.items.reserve(array.size());
    for (QtSize i = 0; i < array.size(); ++i) {
        QString badField;
        const auto item = itemOf(array.at(i), badField);
        if (!item)
            return badValue(i, badField);
        read.items.append(*item);
    }
    page = std::move(read);
    return {};
}

QString readPageFileAt(const QString &path, PreparedPage &page)
{
    QByteArray bytes;
    bool large = false;
    if (const QString error = readRegularFile(path, MaxPageFileBytes, bytes, large);
        !error.isEmpty())
        return error;
    if (large)
        return tooLarge();
    return readPageFile(bytes, page);
}

} // namespace zorvel
