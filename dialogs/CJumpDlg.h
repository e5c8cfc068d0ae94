// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;

// "Jump to offset": a field that only ever holds decimal digits, or "0x" and
// hex digits, and the offset read from it on OK.
class CJumpDlg : public QDialog {
    Q_OBJECT
public:
    explicit CJumpDlg(QWidget* parent = nullptr);

    QLineEdit* m_editOffset;
    QString m_strOffset;
    // Meaningful after OK only; -1 for a number that does not fit in 32 bits.
    std::int64_t m_lOffset = 0;

    void accept() override { OnOK(); }

private:
    void OnUpdateOffset();
    void OnOK();
};
