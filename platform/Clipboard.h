// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system clipboard, in a format of our own named `format` and in text.
// Handing data over replaces whatever the clipboard held.
void PutClipboardData(const QString& format, const QByteArray& data);
void PutClipboardText(const QString& text);
bool ClipboardHasFormat(const QString& format);
bool ClipboardHasText();
std::optional<QByteArray> ClipboardData(const QString& format);
std::optional<QString> ClipboardText();
