// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SettingsRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace zorvel::test {

SettingsRoot::SettingsRoot()
{
    // Emplaced in the body, once m_root has made its folder and has a path to give. No file is
    // written here.
    m_key.emplace(std::filesystem::path(m_root.path().toStdString()));
}

SettingsRoot::SettingsRoot(const QByteArray &contents)
    : SettingsRoot()
{
    if (!write(contents))
        qFatal("cannot write the settings file %s", qPrintable(filePath()));
}

SettingsRoot::~SettingsRoot() = default;

QString SettingsRoot::filePath() const
{
    return QString::fromStdString(m_key->filePath().string());
}

bool SettingsRoot::write(const QByteArray &contents) const
{
    const QString path = filePath();
    // Opening a file for writing creates the file but not its folders, so these come first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncating drops the earlier settings; a short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}

} // namespace zorvel::test
