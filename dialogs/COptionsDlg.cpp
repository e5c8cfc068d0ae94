// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/COptionsDlg.h"

#include "app/CCalvoraApp.h"
#include "platform/FontChooser.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the options for editing, with member values standing between the caller and the widgets.
// DoModal copies the members into the widgets before the dialog runs, and accept copies them back
// before it closes, so Cancel leaves the check box members as they were. The default font works
// differently: choosing one changes the application at once, and a later Cancel does not undo it.
COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent),
      m_checkBackup(new QCheckBox(QStringLiteral("Create backup files"), this)),
      m_checkWarnInsert(new QCheckBox(QStringLiteral("Warn before inserting bytes"), this)),
      m_checkWarnDelete(new QCheckBox(QStringLiteral("Warn before deleting bytes"), this)),
      m_editDefaultFont(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Options"));
    m_checkBackup->setObjectName(QStringLiteral("backup"));
    m_checkWarnInsert->setObjectName(QStringLiteral("warnInsert"));
    m_checkWarnDelete->setObjectName(QStringLiteral("warnDelete"));
    m_editDefaultFont->setObjectName(QStringLiteral("defaultFont"));
    m_editDefaultFont->setReadOnly(true);
    auto* change = new QPushButton(QStringLiteral("&Change..."), this);
    change->setObjectName(QStringLiteral("change"));
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps OK the default
    // button while Change has the focus.
    change->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(m_checkBackup, 0, 0, 1, 2);
    grid->addWidget(m_checkWarnInsert, 1, 0, 1, 2);
    grid->addWidget(m_checkWarnDelete, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Default font"), this), 3, 0, 1, 2);
    grid->addWidget(m_editDefaultFont, 4, 0);
    grid->addWidget(change, 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);

    // Each call places its second widget right after its first, so the calls chain from top to
    // bottom and a new widget has to be linked in at its place.
    setTabOrder(m_checkBackup, m_checkWarnInsert);
    setTabOrder(m_checkWarnInsert, m_checkWarnDelete);
    setTabOrder(m_checkWarnDelete, m_editDefaultFont);
    setTabOrder(m_editDefaultFont, change);
    setTabOrder(change, ok);
    setTabOrder(ok, cancel);

    connect(change, &QPushButton::clicked, this, &COptionsDlg::OnChangeFont);
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);
}

void COptionsDlg::UpdateData(bool save)
{
    // True copies widgets to members, false copies members to widgets. The flags are stored as 0
    // or 1, but any nonzero value checks its box.
    if (save) {
        m_bCheckBackup = m_checkBackup->isChecked() ? 1 : 0;
        m_strDefaultFont = m_editDefaultFont->text();
        m_bCheckWarnDelete = m_checkWarnDelete->isChecked() ? 1 : 0;
        m_bCheckWarnInsert = m_checkWarnInsert->isChecked() ? 1 : 0;
        return;
    }
    m_checkBackup->setChecked(m_bCheckBackup != 0);
    m_editDefaultFont->setText(m_strDefaultFont);
    m_checkWarnDelete->setChecked(m_bCheckWarnDelete != 0);
    m_checkWarnInsert->setChecked(m_bCheckWarnInsert != 0);
}

int COptionsDlg::DoModal()
{
    // Has to come before the dialog runs, because the constructor leaves the check boxes and the
    // font field unfilled.
    UpdateData(false);
    return RunModal(*this);
}

void COptionsDlg::accept()
{
    // The members must be filled before the base class closes the dialog, since a caller reads
    // them once DoModal returns.
    UpdateData(true);
    QDialog::accept();
}

void COptionsDlg::OnChangeFont()
{
    CCalvoraApp* app = AfxGetApp();
    // The chooser is given the application's current font description, not the text of the field,
    // which holds only a face name.
    const auto chosen = ChooseFixedPitchFont(this, app->DefaultFontDesc());
    // Without a chosen font, the field, the description and the font object all stay as they are.
    if (!chosen)
        return;
    const FontDesc desc = DescribeFont(*chosen);
    // Description and font object are both replaced from the same choice; updating one alone would
    // let them disagree.
    app->SetDefaultFontDesc(desc);
    // Only the face-name field: the check boxes keep what the user has made of them.
    m_strDefaultFont = QString::fromStdString(desc.face);
    m_editDefaultFont->setText(m_strDefaultFont);
    // The object keeps whatever style was chosen, which the five values cannot say.
    app->m_hDefaultFont = CreateFontLike(*chosen);
}
