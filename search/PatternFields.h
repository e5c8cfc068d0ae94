// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

struct BYTEPATTERN;
class QCheckBox;
class QLineEdit;

// Caption, system menu and close box, and no sizing buttons: a dialog's frame.
constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The window of the Find and Replace dialogs while they run. OK closes it
// only when the confirmation, if any, agrees.
class PatternDialog : public QDialog {
    Q_OBJECT
public:
    // ignoreCase is shown in the "Ignore case" box and taken back from it.
    PatternDialog(QWidget* parent, const QString& caption, int& ignoreCase);

    // Lays the pattern fields out beside "OK" and "Cancel", with "Direction"
    // (Down checked, direction set to Down) and "Ignore case" below them, and
    // runs the dialog modally. Returns QDialog::Accepted or QDialog::Rejected.
    int Run(QLayout* fields, QWidget* focus, int& direction);
    void TakeIgnoreCase();

    std::function<bool()> m_confirm;

    void accept() override;

private:
    int& m_bIgnoreCase;
    QCheckBox* m_pIgnoreCase = nullptr;
};

// A text field and a hex field that describe one pattern. After every edit of
// either field the pattern, `text` and `hex` describe the same bytes and both
// fields show them, and the dialog has taken Ignore case. The fields' ids
// name their controls. REQUIRES: made before Run, in tab order.
struct PatternFieldPair {
    QLineEdit* text;
    QLineEdit* hex;
};
PatternFieldPair AddPatternFields(PatternDialog* dialog, int textId, int hexId, QString& text, QString& hex,
                                  BYTEPATTERN& pattern);
