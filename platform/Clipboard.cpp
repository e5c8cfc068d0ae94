// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clipboard.h"

#include "platform/MovableBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {

// Each query below fetches the clipboard's present data through here and checks the pointer for
// null before using it. Data goes out the other way: PutClipboard wraps an offer in an
// OfferedData, whose formats, hasFormat and retrieveData all answer from that one stored offer.
const QMimeData* Offered() { return QGuiApplication::clipboard()->mimeData(); }

const QString kText = QStringLiteral("text/plain");

// The clipboard asks the data for a format whenever a program wants it, so
// the text of a large selection costs nothing until then.
class OfferedData : public QMimeData {
public:
    explicit OfferedData(ClipboardOffer offer) : m_offer(std::move(offer)) {}

    QStringList formats() const override
    {
        QStringList list;
        if (!m_offer.format.isEmpty())
            list << m_offer.format;
        // Tests only whether a function is set; listing the formats does not make the text.
        if (m_offer.text)
            list << kText;
        return list;
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        // Without the empty check, a request for an empty format name would match an offer that
        // has no format of its own.
        if (!m_offer.format.isEmpty() && format == m_offer.format)
            return m_offer.data;
        if (m_offer.text && format == kText) {
            try {
                return m_offer.text();
            } catch (const std::bad_alloc&) {
                // The asking program gets nothing; this one carries on.
            }
        }
        return {};
    }

private:
    ClipboardOffer m_offer;
};

} // namespace

void PutClipboard(ClipboardOffer offer)
{
    // The clipboard takes ownership of the object, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(new OfferedData(std::move(offer)));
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
    // A missing format gives nullopt, which keeps it apart from a format that is present with
    // empty data.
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

std::optional<QByteArray> ClipboardBuffer(qsizetype size)
{
    // The sign is tested before the cast, which would turn -1 into a huge size_t.
    if (size < 0 || !MovableBlock::WithinLimit(static_cast<std::size_t>(size)))
        return std::nullopt;
    try {
        return QByteArray(size, Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
