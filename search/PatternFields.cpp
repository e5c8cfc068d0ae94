// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PatternFields.h"

#include "platform/ModalDialog.h"
#include "search/BytePattern.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A text field takes a whole pattern, and a hex field its hex form: three
// characters a byte without a separator after the last.
constexpr int kTextFieldChars = kMaxPatternBytes;
constexpr int kHexFieldChars = 3 * kMaxPatternBytes - 1;

// The dialog becomes the field's parent and deletes it. An initial value longer than maxLength is
// cut to that length.
QLineEdit* NewField(QDialog* dialog, int id, const QString& value, int maxLength)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(maxLength);
    edit->setText(value);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    return edit;
}

// Rewrites a field only when its text differs; setText raises no textEdited,
// so the other field's handler does not run.
void Show(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The caller's int is held by reference, not copied, so it must outlive the dialog. The layout and
// the remaining controls are built in Run.
PatternDialog::PatternDialog(QWidget* parent, const QString& caption, int& ignoreCase)
    : QDialog(parent, kDialogFrame), m_bIgnoreCase(ignoreCase)
{
    setWindowTitle(caption);
}

void PatternDialog::TakeIgnoreCase()
{
    // The box exists only once Run has made it; before that the caller's value stays as it is.
    if (m_pIgnoreCase)
        m_bIgnoreCase = m_pIgnoreCase->isChecked() ? 1 : 0;
}

int PatternDialog::Run(QLayout* fields, QWidget* focus, int& direction)
{
    auto* box = new QGroupBox(QStringLiteral("Direction"), this);
    auto* up = new QRadioButton(QStringLiteral("Up"), box);
    up->setObjectName(QStringLiteral("1007"));
    auto* down = new QRadioButton(QStringLiteral("Down"), box);
    down->setObjectName(QStringLiteral("1008"));
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    auto* buttons = new QHBoxLayout(box);
    buttons->addWidget(up);
    buttons->addWidget(down);
    down->setChecked(true);
    // Setting the check mark in code raises no clicked signal, so the starting direction must be
    // stored here. The two handlers below keep a reference to the caller's variable, which must
    // stay valid while the buttons can be clicked.
    direction = 0;
    connect(up, &QRadioButton::clicked, this, [&direction] { direction = 1; });
    connect(down, &QRadioButton::clicked, this, [&direction] { direction = 0; });

    m_pIgnoreCase = new QCheckBox(QStringLiteral("Ignore case"), this);
    m_pIgnoreCase->setObjectName(QStringLiteral("1022"));
    m_pIgnoreCase->setChecked(m_bIgnoreCase != 0);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // The call is virtual, so OK passes through PatternDialog::accept and its confirmation.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* options = new QHBoxLayout;
    options->addWidget(box);
    options->addWidget(m_pIgnoreCase);
    auto* left = new QVBoxLayout;
    // The new layout takes ownership of the caller's field layout.
    left->addLayout(fields);
    left->addLayout(options);
    auto* right = new QVBoxLayout;
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    focus->setFocus();

    const int result = RunModal(*this);
    // After a rejection nothing is read from the box here, and the flag keeps its initial value or
    // the one taken at the last edit.
    if (result == QDialog::Accepted)
        TakeIgnoreCase();
    return result;
}

void PatternDialog::accept()
{
    // An empty function counts as consent. When the confirmation returns false, the base accept is
    // skipped and the dialog stays open.
    if (!m_confirm || m_confirm())
        QDialog::accept();
}

// The handlers write through references to text, hex and pattern, so all three must live as long
// as the fields can be edited. Nothing is converted until the first edit, so the caller passes in
// values that already agree.
PatternFieldPair AddPatternFields(PatternDialog* dialog, int textId, int hexId, QString& text, QString& hex,
                                  BYTEPATTERN& pattern)
{
    PatternFieldPair pair{NewField(dialog, textId, text, kTextFieldChars), NewField(dialog, hexId, hex, kHexFieldChars)};
    QObject::connect(pair.text, &QLineEdit::textEdited, dialog, [=, &text, &hex, &pattern](const QString& typed) {
        dialog->TakeIgnoreCase();
        // TextToPattern may shorten this copy, so it is read back afterwards as the text to show.
        std::u16string kept = typed.toStdU16String();
        hex = QString::fromStdU16String(TextToPattern(kept, pattern));
        text = QString::fromStdU16String(kept);
        if (pair.text->text() != text) {
            // Removed characters stood before the caret: keep it after what it followed.
            const int removed = static_cast<int>(typed.size() - text.size());
            // The caret is read before setText, which moves it to the end. With 5 characters
            // typed, 4 kept and the caret at 3, removed is 1 and the caret returns to 2.
            const int caret = std::max(0, pair.text->cursorPosition() - removed);
            pair.text->setText(text);
            pair.text->setCursorPosition(caret);
        }
        Show(pair.hex, hex);
    });
    QObject::connect(pair.hex, &QLineEdit::textEdited, dialog, [=, &text, &hex, &pattern](const QString& typed) {
        dialog->TakeIgnoreCase();
        const HexFields fields = HexToPattern(typed.toStdU16String(), pattern);
        text = QString::fromStdU16String(fields.text);
        hex = QString::fromStdU16String(fields.hex);
        Show(pair.text, text);
        Show(pair.hex, hex);
        // The hex may have been reformatted, so the old caret position need not fit; the caret
        // goes to the end after each edit, even one made in the middle.
        pair.hex->setCursorPosition(static_cast<int>(hex.size()));
    });
    return pair;
}

