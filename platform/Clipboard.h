// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The system clipboard, in a format of our own named `format` and in text.
// Handing data over replaces whatever the clipboard held.
struct ClipboardOffer {
    QString format;  // none offered when empty
    QByteArray data;
    // UTF-8 text, made only when a program asks for it; none offered when empty.
    std::function<QByteArray()> text;
};
void PutClipboard(ClipboardOffer offer);
void PutClipboardText(const QString& text);
bool ClipboardHasFormat(const QString& format);
bool ClipboardHasText();
std::optional<QByteArray> ClipboardData(const QString& format);
std::optional<QString> ClipboardText();

// Room for `size` bytes of clipboard data, uninitialised; nullopt when there is
// no memory for them (or the blocks' allocation limit a test imposes leaves none).
std::optional<QByteArray> ClipboardBuffer(qsizetype size);
