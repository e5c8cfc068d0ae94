// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>

// Points each named environment variable at a private folder inside `home`,
// so settings, desktop entries and local sockets of a test or benchmark run
// never reach the developer's own or a parallel run's.
inline void UseRunFolders(const QTemporaryDir& home, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
    // The offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
