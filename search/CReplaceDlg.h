// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/BytePattern.h"

#include <QString>

class QWidget;

// The Replace dialog's state, shared by every window for the whole run, kept
// between openings as the Find dialog's is. OK warns first when the
// replacement would make the file longer or shorter and the settings ask so.
class CReplaceDlg {
public:
    // QDialog::Accepted or QDialog::Rejected.
    int DoModal(QWidget* parent);

    QString m_strFindAscii;
    QString m_strReplaceAscii;
    QString m_strFindHex;
    QString m_strReplaceHex;
    int m_bIgnoreCase = 0;
    BYTEPATTERN m_find;
    BYTEPATTERN m_replace;
    int m_nDirection = 0;  // 0 Down, 1 Up

private:
    bool OnOK(QWidget* dialog) const;
};

extern CReplaceDlg g_replaceDlg;
