// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/CFindDlg.h"

#include "search/PatternFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Runs the Find dialog: each opening builds a new PatternDialog on the stack and hands it the
// members of the one shared CFindDlg, which outlive it.
CFindDlg g_findDlg;

int CFindDlg::DoModal(QWidget* parent)
{
    PatternDialog dialog(parent, QStringLiteral("Find"), m_bIgnoreCase);
    // The labels are children of the dialog, which deletes them when DoModal returns.
    auto* asciiLabel = new QLabel(QStringLiteral("ASCII:"), &dialog);
    auto* hexLabel = new QLabel(QStringLiteral("Hexadecimal:"), &dialog);
    const PatternFieldPair fields = AddPatternFields(&dialog, 1000, 1001, m_strAscii, m_strHex, m_find);
    auto* column = new QVBoxLayout;
    column->addWidget(asciiLabel);
    column->addWidget(fields.text);
    column->addWidget(hexLabel);
    column->addWidget(fields.hex);
    return dialog.Run(column, fields.text, m_nDirection);
}
