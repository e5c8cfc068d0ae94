// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CountDialogs.h"

#include "app/CCalvoraApp.h"
#include "doc/CountText.h"
#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for one count in a box of fixed size; the two subclasses add only their texts, field id and
// limit. OK runs accept, which parses the field and either stores the count in m_lCount and
// closes, or goes through Refuse and stays open. Cancel leaves m_lCount alone, so the count means
// something only after OK.
CCountDlg::CCountDlg(const QString& title, const QString& label, int editId, std::int32_t maxCount,
                     QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(QString::number(m_lCount), this)), m_lMax(maxCount)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_edit->setObjectName(QString::number(editId));
    // Eleven zeros wide in the field's own font: the longest count, 2147483647, has ten digits.
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 11);
    auto* text = new QLabel(label, this);
    text->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCountDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2, Qt::AlignCenter);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_edit->selectAll();
    m_edit->setFocus();
}

// Focus and selection are set after the box has closed, so the next key typed replaces the refused
// text.
void CCountDlg::Refuse(const QString& text)
{
    ShowMessageBox({this, text, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
    m_edit->setFocus();
    m_edit->selectAll();
}

// m_lCount is written after both tests have passed, so a refused entry leaves the earlier value in
// place. With m_lMax at 100, a parsed 100 is stored and a parsed 101 is refused.
void CCountDlg::accept()
{
    const auto count = ParseCount(m_edit->text().toStdString());
    if (!count) {
        Refuse(QStringLiteral("Please enter an integer."));
        return;
    }
    if (*count < 0 || *count > m_lMax) {
        Refuse(QStringLiteral("Please enter an integer between 0 and %1.").arg(m_lMax));
        return;
    }
    m_lCount = *count;
    QDialog::accept();
}

CInsertBytesDlg::CInsertBytesDlg(std::int32_t maxCount, QWidget* parent)
    : CCountDlg(QStringLiteral("Insert bytes"), QStringLiteral("Number of bytes to insert:"), 1018, maxCount, parent)
{
}

CDeleteBytesDlg::CDeleteBytesDlg(std::int32_t maxCount, QWidget* parent)
    : CCountDlg(QStringLiteral("Delete bytes"), QStringLiteral("Number of bytes to delete:"), 1019, maxCount, parent)
{
}
