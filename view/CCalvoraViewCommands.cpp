// SPDX-License-Identifier: GPL-3.0-or-later
// The view's status panes, the commands that open a dialog (Jump and Font)
// and the bytes-per-line choice.

#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "dialogs/CJumpDlg.h"
#include "doc/CCalvoraDoc.h"
#include "platform/FontChooser.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include "view/HexLine.h"

#include <QFontDatabase>

#include <cstdio>

void CCalvoraView::OnUpdateIndicatorHexOffset(CCmdUI* ui)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llXh", OffsetDigitsFor(m_pDocument->m_lSize),
                  static_cast<unsigned long long>(m_lCaret));
    ui->SetText(text);
    ui->Enable();
}

void CCalvoraView::OnUpdateIndicatorOffset(CCmdUI* ui)
{
    // Ten digits, or as many as the last offset needs.
    char last[24];
    const int digits = std::snprintf(last, sizeof last, "%lld", static_cast<long long>(std::max<std::int64_t>(m_pDocument->m_lSize - 1, 0)));
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld", std::max(10, digits), static_cast<long long>(m_lCaret));
    ui->SetText(text);
    ui->Enable();
}

void CCalvoraView::OnUpdateIndicatorRead(CCmdUI* ui)
{
    ui->SetText(m_pDocument->m_bReadOnly ? "READ" : "");
    ui->Enable();
}

void CCalvoraView::OnUpdateIndicatorInsert(CCmdUI* ui)
{
    ui->SetText(m_bInsertMode ? "INS" : "");
    ui->Enable();
}

void CCalvoraView::OnJump()
{
    CJumpDlg dlg(AfxGetApp()->m_pMainWnd);
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    if (dlg.m_lOffset < 0 || dlg.m_lOffset >= m_pDocument->m_lSize)
        return;
    // The selection now ends at the new caret: its highlight changes too.
    if (m_lAnchor != -1)
        update();
    MoveCaretTo(dlg.m_lOffset);
}

void CCalvoraView::UseDefaultFont()
{
    const auto& font = AfxGetApp()->m_hDefaultFont;
    // Without a default font object the system's fixed font keeps the cells even.
    m_hFont = font ? *font : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_bOwnFont = false;
}

void CCalvoraView::OnFont()
{
    // The chooser starts from the default font, whatever font this window has.
    const auto chosen = ChooseFixedPitchFont(this, AfxGetApp()->DefaultFontDesc());
    if (!chosen)
        return;
    DestroyCaret();
    if (const auto font = CreateFontLike(*chosen)) {
        m_hFont = *font;
        m_bOwnFont = true;
        setFont(m_hFont);
    } else {
        ShowMessageBox({nullptr, QStringLiteral("Font creation failed"), QStringLiteral("DEBUG"), MbButtons::Ok,
                        MbIcon::None});
        UseDefaultFont();
    }
    // As a resize does: the new bytes per line keep the top line's first byte in view.
    OnSize();
    if (m_bHasCaret)
        CreateSolidCaret();
    update();
}

void CCalvoraView::OnLineRule(int id)
{
    const auto rule = static_cast<LineRule>(id - ID_LINE_FIT);
    // Windows opened from now on take it too, as the settings keep it.
    AfxGetApp()->m_nLineRule = static_cast<int>(rule);
    if (rule == m_lineRule)
        return;
    m_lineRule = rule;
    OnSize();
    update();
}

void CCalvoraView::OnUpdateLineRule(CCmdUI* ui) { ui->SetRadio(ui->m_nID - ID_LINE_FIT == static_cast<int>(m_lineRule)); }
