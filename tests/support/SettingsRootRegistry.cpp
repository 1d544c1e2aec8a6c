// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtcompat/QtCompat.h"
#include "settings/RegistrySettingsKey.h"
#include "tests/support/SettingsRoot.h"

#include <QList>
#include <QUuid>
#include <string>

using namespace Qt::StringLiterals;

namespace zorvel::test {

namespace {

// The program reads and creates its key in the registry's 32-bit view; the
// test's key lives in the same view, so the test writes what the program reads.
constexpr REGSAM View = KEY_WOW64_32KEY;
const QString Parent = u"Software\\Talvex\\ZorvelTest"_s;

} // namespace

// A fresh uuid gives each object a key of its own, so tests running at once do not share settings.
// m_keyPath is declared before m_key, so it is filled in by the time the key is built from it.
SettingsRoot::SettingsRoot()
    : m_keyPath(Parent + u'\\' + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_key(
          std::make_unique<RegistrySettingsKey>(HKEY_CURRENT_USER, m_keyPath.toStdWString(), View))
{ }

SettingsRoot::SettingsRoot(const QByteArray &contents)
    : SettingsRoot()
{
    if (!write(contents))
        qFatal("cannot write the settings key HKCU\\%s", qPrintable(m_keyPath));
}

SettingsRoot::~SettingsRoot()
{
    RegistryKey parent;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Parent.toStdWString().c_str(), 0, KEY_ALL_ACCESS | View,
                        parent.out())
        != ERROR_SUCCESS)
        return; // never created
    // The uuid alone: the 26 characters of Parent and the backslash are skipped, so only this
    // object's key is deleted and its siblings under Parent stay.
    const std::wstring own = m_keyPath.mid(Parent.size() + 1).toStdWString();
    ::RegDeleteTreeW(parent.get(), own.c_str());
    ::RegDeleteKeyExW(parent.get(), own.c_str(), View, 0);
}

bool SettingsRoot::write(const QByteArray &contents) const
{
    RegistryKey key;
    // Opens the key where it exists already, so a second write lands in the same one.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_keyPath.toStdWString().c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | View, nullptr, key.out(),
                          nullptr)
        != ERROR_SUCCESS)
        return false;
    // Anew: the values of an earlier write go first.
    if (::RegDeleteTreeW(key.get(), nullptr) != ERROR_SUCCESS)
        return false;
    for (const QByteArray &line : contents.split('\n')) {
        // Only the first equals sign divides: "A=b=c" sets A to "b=c". A line without one is
        // skipped, as is the empty piece after a final newline.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const std::wstring name = QString::fromUtf8(line.left(equals)).toStdWString();
        const std::wstring value = QString::fromUtf8(line.mid(equals + 1)).toStdWString();
        // REG_SZ data is sized in bytes with its terminating null: "12" takes (2 + 1) * 2 = 6.
        const DWORD bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
        // A failure here leaves the values set so far in the key.
        if (::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE *>(value.c_str()), bytes)
            != ERROR_SUCCESS)
            return false;
    }
    return true;
}

} // namespace zorvel::test
