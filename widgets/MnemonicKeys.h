// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorvel {

// Alt and a letter, application-wide, as a mnemonic and never as typing:
// - Alt+letter with no mnemonic of its own does nothing in a field, where
//   Qt would type the letter over the field's text;
// - a Cyrillic mnemonic also answers to the Latin key at its place on the
//   keyboard (Alt+H for "П&рил.№:", Alt+A for "&Файл"), and a Latin one to
//   the Cyrillic key, for a user whose layout is the other one at that
//   moment; in an open menu or a menu bar with the keyboard, the letter
//   alone, as Qt takes it there.
// Installed once; later calls do nothing.
void installMnemonicKeys();

} // namespace zorvel
