// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

// "Options": the backup and the two warnings, applied by the caller on OK,
// and the default font, which "Change..." applies at once.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int m_bCheckBackup = 0;
    QString m_strDefaultFont;
    int m_bCheckWarnDelete = 0;
    int m_bCheckWarnInsert = 0;

    // Shows the members in the controls and runs the dialog; on OK the members
    // hold what the controls show.
    int DoModal();
    void accept() override;

    void OnChangeFont();

private:
    void UpdateData(bool save);

    QCheckBox* m_checkBackup;
    QCheckBox* m_checkWarnInsert;
    QCheckBox* m_checkWarnDelete;
    QLineEdit* m_editDefaultFont;
};
