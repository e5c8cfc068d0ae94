// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ViewAccessible.h"

#include "doc/CCalvoraDoc.h"
#include "view/CCalvoraView.h"

#include <QAccessibleWidget>

namespace {

// Gives screen readers a name and description for a CCalvoraView. InstallViewAccessibility
// registers ViewFactory, through which Qt gets a ViewAccessible for a view; its text builds the
// description from the current caret. NotifyCaretDescription uses the same wording to decide
// whether there is a change to announce.
class ViewAccessible : public QAccessibleWidget {
public:
    explicit ViewAccessible(CCalvoraView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* view = static_cast<const CCalvoraView*>(widget());
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("Hex dump of %1").arg(view->GetDocument()->GetTitle());
        case QAccessible::Description:
            return CaretDescription(*view);
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* ViewFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CCalvoraView*>(object))
        return new ViewAccessible(view);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

void InstallViewAccessibility() { QAccessible::installFactory(ViewFactory); }

QString CaretDescription(const CCalvoraView& view)
{
    const std::int64_t caret = view.m_lCaret;
    const QString offset = QString::asprintf("Offset %08llX (%lld)", static_cast<unsigned long long>(caret),
                                             static_cast<long long>(caret));
    CCalvoraDoc* doc = view.GetDocument();
    // The range test must come before At, as a caret at the data's size has no byte to read. Caret
    // 26 on a byte of 255 gives "Offset 0000001A (26), byte FF".
    if (caret >= 0 && caret < doc->m_hData.Size())
        return offset + QString::asprintf(", byte %02X", doc->m_hData.At(caret));
    return offset + QStringLiteral(", end of file");
}

void NotifyCaretDescription(CCalvoraView& view)
{
    if (!QAccessible::isActive())
        return;
    QString description = CaretDescription(view);
    // Compared before the move below empties description into the view's copy.
    if (description == view.m_accessibleCaret)
        return;
    view.m_accessibleCaret = std::move(description);
    QAccessibleEvent event(&view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
