// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LengthWarning.h"

#include "app/CCalvoraApp.h"
#include "platform/MessageBox.h"

// Decides whether an edit that changes the file's length may go ahead. Inserting and deleting each
// have their own setting; with that one off the answer is yes and no box appears. Otherwise it
// asks, and any result but Yes refuses the change.
bool ConfirmLengthChange(QWidget* owner, LengthChange change)
{
    const bool inserting = change == LengthChange::Insert;
    if (!(inserting ? AfxGetApp()->m_bWarnInsert : AfxGetApp()->m_bWarnDelete))
        return true;
    const QString text = inserting ? QStringLiteral("Inserting bytes into a binary file may cause errors in the\n"
                                                    "application that uses this file. Proceed with inserting?")
                                   : QStringLiteral("Deleting bytes from a binary file may cause errors in the\n"
                                                    "application that uses this file. Proceed with deleting?");
    return ShowMessageBox({owner, text, QStringLiteral("Warning"), MbButtons::YesNo, MbIcon::Question}) ==
           MbResult::Yes;
}
