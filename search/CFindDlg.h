// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/BytePattern.h"

#include <QString>

class QWidget;

// The Find dialog's state, shared by every window for the whole run. Its
// window exists only while DoModal runs; the texts, the pattern and Ignore
// case stay for the next opening, the direction is Down at every opening.
class CFindDlg {
public:
    // QDialog::Accepted or QDialog::Rejected.
    int DoModal(QWidget* parent);

    QString m_strAscii;
    QString m_strHex;
    int m_bIgnoreCase = 0;
    BYTEPATTERN m_find;
    int m_nDirection = 0;  // 0 Down, 1 Up
};

extern CFindDlg g_findDlg;
