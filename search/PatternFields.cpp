#include "search/PatternFields.h"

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

PatternDialog::PatternDialog(QWidget* parent, const QString& caption) : QDialog(parent)
{
    setWindowTitle(caption);
}

void PatternDialog::accept()
{
    if (!m_confirm || m_confirm())
        QDialog::accept();
}

PatternFieldPair AddPatternFields(QDialog* dialog, int textId, int hexId, QString& text, QString& hex,
                                  BYTEPATTERN& pattern, std::function<void()> beforeChange)
{
    PatternFieldPair pair{NewField(dialog, textId, text, kTextFieldChars), NewField(dialog, hexId, hex, kHexFieldChars)};
    QObject::connect(pair.text, &QLineEdit::textEdited, dialog, [=, &text, &hex, &pattern](const QString& typed) {
        beforeChange();
        std::u16string kept = typed.toStdU16String();
        hex = QString::fromStdU16String(TextToPattern(kept, pattern));
        text = QString::fromStdU16String(kept);
        if (pair.text->text() != text) {
            // Removed characters stood before the caret: keep it after what it followed.
            const int removed = static_cast<int>(typed.size() - text.size());
            const int caret = std::max(0, pair.text->cursorPosition() - removed);
            pair.text->setText(text);
            pair.text->setCursorPosition(caret);
        }
        Show(pair.hex, hex);
    });
    QObject::connect(pair.hex, &QLineEdit::textEdited, dialog, [=, &text, &hex, &pattern](const QString& typed) {
        beforeChange();
        const HexFields fields = HexToPattern(typed.toStdU16String(), pattern);
        text = QString::fromStdU16String(fields.text);
        hex = QString::fromStdU16String(fields.hex);
        Show(pair.text, text);
        Show(pair.hex, hex);
        pair.hex->setCursorPosition(static_cast<int>(hex.size()));
    });
    return pair;
}

QGroupBox* NewDirectionBox(QDialog* dialog, int& direction)
{
    auto* box = new QGroupBox(QStringLiteral("Direction"), dialog);
    auto* up = new QRadioButton(QStringLiteral("Up"), box);
    up->setObjectName(QStringLiteral("1007"));
    auto* down = new QRadioButton(QStringLiteral("Down"), box);
    down->setObjectName(QStringLiteral("1008"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(up);
    row->addWidget(down);
    down->setChecked(true);
    direction = 0;
    QObject::connect(up, &QRadioButton::clicked, dialog, [&direction] { direction = 1; });
    QObject::connect(down, &QRadioButton::clicked, dialog, [&direction] { direction = 0; });
    return box;
}

QCheckBox* NewIgnoreCaseBox(QDialog* dialog, int ignoreCase)
{
    auto* box = new QCheckBox(QStringLiteral("Ignore case"), dialog);
    box->setObjectName(QStringLiteral("1022"));
    box->setChecked(ignoreCase != 0);
    return box;
}

QLayout* NewOkCancelColumn(QDialog* dialog)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* column = new QVBoxLayout;
    column->addWidget(ok);
    column->addWidget(cancel);
    column->addStretch();
    return column;
}
