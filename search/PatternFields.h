#pragma once

#include <QDialog>
#include <QString>

#include <functional>

struct BYTEPATTERN;
class QCheckBox;
class QGroupBox;
class QLineEdit;

// The window of the Find and Replace dialogs while they run. OK closes it
// only when the confirmation, if any, agrees.
class PatternDialog : public QDialog {
    Q_OBJECT
public:
    PatternDialog(QWidget* parent, const QString& caption);

    std::function<bool()> m_confirm;

    void accept() override;
};

// A text field and a hex field that describe one pattern. After every edit of
// either field the pattern, `text` and `hex` describe the same bytes and both
// fields show them; `beforeChange` runs first, to take the dialog's other
// fields. The fields' ids name their controls.
struct PatternFieldPair {
    QLineEdit* text;
    QLineEdit* hex;
};
PatternFieldPair AddPatternFields(QDialog* dialog, int textId, int hexId, QString& text, QString& hex,
                                  BYTEPATTERN& pattern, std::function<void()> beforeChange);

// The "Direction" box; Down is checked and direction set to Down (0), and a
// click on either button sets direction at once.
QGroupBox* NewDirectionBox(QDialog* dialog, int& direction);

// The "Ignore case" box showing ignoreCase.
QCheckBox* NewIgnoreCaseBox(QDialog* dialog, int ignoreCase);

// "OK" (the default) and "Cancel" in a column.
QLayout* NewOkCancelColumn(QDialog* dialog);
