// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;

// A modal dialog asking for one count. OK takes only an integer from 0 to
// the most the command can take; otherwise it says so and stays open.
class CCountDlg : public QDialog {
    Q_OBJECT
public:
    std::int32_t m_lCount = 0;

    void accept() override;

protected:
    CCountDlg(const QString& title, const QString& label, int editId, std::int32_t maxCount, QWidget* parent);

private:
    void Refuse(const QString& text);

    QLineEdit* m_edit;
    std::int32_t m_lMax;
};

class CInsertBytesDlg : public CCountDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 108;
    CInsertBytesDlg(std::int32_t maxCount, QWidget* parent);
};

class CDeleteBytesDlg : public CCountDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 109;
    CDeleteBytesDlg(std::int32_t maxCount, QWidget* parent);
};
