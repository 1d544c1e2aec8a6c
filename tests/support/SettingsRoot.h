// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsKey.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#ifdef _WIN32
#include <memory>
#else
#include "settings/FileSettingsKey.h"

#include <optional>
#endif

namespace zorvel::test {

// Settings of the caller's own, in the store the platform's program reads;
// the machine's own are never touched. Anything may be written before the
// windows start, and written anew while they run.
//
// Windows (SettingsRootRegistry.cpp): a registry key of its own,
// HKEY_CURRENT_USER\Software\Talvex\ZorvelTest\<uuid>, deleted afterwards.
// Elsewhere (SettingsRootFile.cpp): a settings file in a folder of its own.
class SettingsRoot
{
public:
#ifdef _WIN32
    using Key = SettingsKey;
#else
    using Key = FileSettingsKey;
#endif

    // With no settings at all: the key or file is absent.
    SettingsRoot();
    // With the settings `contents` holds, as Name=Value lines.
    explicit SettingsRoot(const QByteArray &contents);
    ~SettingsRoot();
    SettingsRoot(const SettingsRoot &) = delete;
    SettingsRoot &operator=(const SettingsRoot &) = delete;

    const Key &key() const
    {
        return *m_key;
    }
    Key &key()
    {
        return *m_key;
    }
    // A temporary folder of the caller's own, for files a test writes.
    QString folder() const
    {
        return m_root.path();
    }
    // Replaces every setting by those of `contents` (Name=Value lines).
    bool write(const QByteArray &contents) const;

#ifdef _WIN32
    // The key's path under HKEY_CURRENT_USER.
    QString keyPath() const
    {
        return m_keyPath;
    }
#else
    // Where the settings file is; it may be replaced by anything.
    QString filePath() const;
#endif

private:
    QTemporaryDir m_root;
#ifdef _WIN32
    QString m_keyPath;
    std::unique_ptr<Key> m_key;
#else
    std::optional<FileSettingsKey> m_key;
#endif
};

} // namespace zorvel::test
