// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/CReplaceDlg.h"

#include "app/LengthWarning.h"
#include "search/PatternFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// Runs the Replace dialog over one shared CReplaceDlg. DoModal ties each pair of text and hex
// fields to its own pattern, lays the pairs out in a grid and gives the dialog OnOK as its
// confirmation step.
CReplaceDlg g_replaceDlg;

namespace {

void AddRow(QGridLayout* grid, int row, const QString& label, QLineEdit* edit)
{
    grid->addWidget(new QLabel(label, edit->parentWidget()), row, 0);
    grid->addWidget(edit, row, 1);
}

} // namespace

int CReplaceDlg::DoModal(QWidget* parent)
{
    PatternDialog dialog(parent, QStringLiteral("Replace"), m_bIgnoreCase);
    const PatternFieldPair find = AddPatternFields(&dialog, 1002, 1003, m_strFindAscii, m_strFindHex, m_find);
    const PatternFieldPair replace =
        AddPatternFields(&dialog, 1004, 1005, m_strReplaceAscii, m_strReplaceHex, m_replace);
    // Set before Run; capturing the local by reference holds because the callback is stored in
    // that same dialog.
    dialog.m_confirm = [this, &dialog] { return OnOK(&dialog); };

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Find:"), &dialog), 0, 0, 1, 2);
    AddRow(grid, 1, QStringLiteral("ASCII:"), find.text);
    AddRow(grid, 2, QStringLiteral("Hex:"), find.hex);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), &dialog), 3, 0, 1, 2);
    AddRow(grid, 4, QStringLiteral("ASCII:"), replace.text);
    AddRow(grid, 5, QStringLiteral("Hex:"), replace.hex);
    return dialog.Run(grid, find.text, m_nDirection);
}

// Compares pattern lengths: finding 2 bytes and replacing them with 3 asks about Insert, 3 with 2
// about Delete, and equal lengths pass without a question.
bool CReplaceDlg::OnOK(QWidget* dialog) const
{
    if (m_find.length < m_replace.length)
        return ConfirmLengthChange(dialog, LengthChange::Insert);
    if (m_replace.length < m_find.length)
        return ConfirmLengthChange(dialog, LengthChange::Delete);
    return true;
}
