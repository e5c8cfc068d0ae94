// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CJumpDlg.h"

#include "dialogs/JumpInput.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Runs a dialog that filters an offset while it is typed and parses it on OK. Each text change
// reaches OnUpdateOffset, which cuts the field back to the length AcceptedJumpLength returns. The
// OK button goes through the accept override to OnOK, which stores the parsed number before the
// dialog closes.
CJumpDlg::CJumpDlg(QWidget* parent) : QDialog(parent), m_editOffset(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Jump to offset"));
    m_editOffset->setObjectName(QStringLiteral("offset"));
    auto* hint = new QLabel(
        QStringLiteral("Enter a decimal number or a hexadecimal number preceeded by 0x, for example '0x37BA'"), this);
    hint->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("Offset:"), this), 0, 0);
    grid->addWidget(m_editOffset, 0, 1);
    grid->addWidget(hint, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnMinimumWidth(1, 160);

    connect(m_editOffset, &QLineEdit::textChanged, this, &CJumpDlg::OnUpdateOffset);
    connect(ok, &QPushButton::clicked, this, &CJumpDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CJumpDlg::reject);
    m_editOffset->setFocus();
}

void CJumpDlg::OnUpdateOffset()
{
    m_strOffset = m_editOffset->text();
    const std::string text = m_strOffset.toStdString();
    const std::size_t kept = AcceptedJumpLength(text);
    // Returning here leaves the field alone, and with it the cursor of a user typing in mid-text.
    if (kept == text.size())
        return;
    // What is kept is ASCII, so its UTF-8 length is its length in the field.
    m_strOffset.truncate(static_cast<qsizetype>(kept));
    {
        // Without the blocker, setText would emit textChanged and enter this slot again.
        const QSignalBlocker noRefilter(m_editOffset);
        m_editOffset->setText(m_strOffset);
    }
    m_editOffset->setCursorPosition(static_cast<int>(kept));
}

void CJumpDlg::OnOK()
{
    m_strOffset = m_editOffset->text();
    // A failed parse still accepts the dialog, so the caller has to check for -1.
    m_lOffset = ParseJumpOffset(m_strOffset.toStdString()).value_or(-1);
    // Must name the base class: the accept override calls OnOK and would recurse without end.
    QDialog::accept();
}
