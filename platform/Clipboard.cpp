// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QMimeData* Offered() { return QGuiApplication::clipboard()->mimeData(); }

} // namespace

void PutClipboardData(const QString& format, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(format, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void PutClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

bool ClipboardHasFormat(const QString& format)
{
    const QMimeData* mime = Offered();
    return mime && mime->hasFormat(format);
}

bool ClipboardHasText()
{
    const QMimeData* mime = Offered();
    return mime && mime->hasText();
}

std::optional<QByteArray> ClipboardData(const QString& format)
{
    const QMimeData* mime = Offered();
    if (!mime || !mime->hasFormat(format))
        return std::nullopt;
    return mime->data(format);
}

std::optional<QString> ClipboardText()
{
    const QMimeData* mime = Offered();
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}
