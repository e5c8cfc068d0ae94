// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// An XDG base folder: the variable's value when absolute, else home + fallback.
QString XdgHome(const char* variable, const QString& fallback);
