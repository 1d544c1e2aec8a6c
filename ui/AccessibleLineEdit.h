// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace zorvel {

// A line edit's interface for assistive tools: its role, name, states, text,
// caret and selection as Qt's own gives them, and text attributes in one run
// over the whole line. Qt's line edit reports an empty run at every offset
// ((0,0), (1,1), ...), and Orca, which reads a line run by run, then says only
// "1" of "12" and "345/202" of "345/2027". What a tool reads and sets is what
// the field shows (a password field's dots, never its text). The field's
// selection goes without a word to the tool as the focus leaves it, where
// Orca said "Текст не выделен." on every Tab out of a selected field.
QAccessibleInterface *makeAccessibleLineEdit(QLineEdit *edit);

} // namespace zorvel
