// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"
#include "qtcompat/QtCompat.h"

#include <QByteArray>
#include <QString>

// The prepared-page file: a saved appendix page that reopens into a preview and
// prints exactly as it was saved, in this run or a later one.
//
// Format: a UTF-8 JSON document (extension .zpg), one object:
//
//   {
//     "format": "zorvel-prepared-page",   // fixed marker
//     "version": 1,                       // readers refuse a version above theirs
//     "paper": "Letter",                  // the only paper the page is laid out for
//     "orientation": "portrait",          // or "landscape"
//     "items": [                          // painted in this order
//       { "text": "Лобные бугры:",        // any text; JSON escapes what it must
//         "anchor": "left",               // "left", "right" or "centre"
//         "x": 14.82,                     // mm from the sheet's left edge: the
//                                         // anchored edge or centre line, or the
//                                         // left edge of a box
//         "top": 44.45,                   // mm from the sheet's top edge
//         "size": 10,                     // font size in points (Arial)
//         "bold": false, "italic": false,
//         "box": [108.21, 9.26]           // optional: a fixed wrapping box, mm
//       }, ...
//     ]
//   }
//
// A reader takes outside bytes: whatever they hold, it either yields a whole
// page or an error text, never a partial page. Limits keep absurd files out:
// the size, the number of items, the length of a text, positions within a
// sheet's width or height beyond the sheet, finite numbers, sane font sizes.
namespace zorvel {

inline constexpr qsizetype MaxPageFileBytes = 1024 * 1024;
inline constexpr int PageFileVersion = 1;
inline constexpr qsizetype MaxPageItems = 2000;
// The longest text the main window's fields hold (QLineEdit's own maximum,
// 32767 characters): whatever the user can type, the page file keeps. A page
// of 147 items with three such fields and the longest heading stays well
// within MaxPageFileBytes, whatever characters the fields hold.
inline constexpr qsizetype MaxItemTextLength = 32767;
inline constexpr double MinFontPoints = 1.0;
inline constexpr double MaxFontPoints = 200.0;

QByteArray writePageFile(const PreparedPage &page);

// The file of `page`, written only when it reads back as this very page: on
// success fills `bytes` and returns an empty text; a page beyond the reader's
// limits is refused with a text for the user before anything is written.
QString encodePageFile(const PreparedPage &page, QByteArray &bytes);

// On success fills `page` and returns an empty text; otherwise returns a text
// for the user that says what is wrong, and leaves `page` untouched.
QString readPageFile(ByteView bytes, PreparedPage &page);

// Reads the prepared-page file at `path`: a regular file of at most
// MaxPageFileBytes, read without ever waiting on a pipe or a device. The same
// contract as readPageFile.
QString readPageFileAt(const QString &path, PreparedPage &page);

} // namespace zorvel
