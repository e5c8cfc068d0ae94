// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XdgHome.h"

#include <QDir>

QString XdgHome(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // Relative values do not count, as for every XDG base directory.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}
