#include "search/CFindDlg.h"

#include "platform/ModalDialog.h"
#include "search/PatternFields.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CFindDlg g_findDlg;

int CFindDlg::DoModal(QWidget* parent)
{
    PatternDialog dialog(parent, QStringLiteral("Find"));
    QCheckBox* ignoreCase = nullptr;
    const auto takeIgnoreCase = [&] { m_bIgnoreCase = ignoreCase->isChecked() ? 1 : 0; };
    auto* asciiLabel = new QLabel(QStringLiteral("ASCII:"), &dialog);
    auto* hexLabel = new QLabel(QStringLiteral("Hexadecimal:"), &dialog);
    const PatternFieldPair fields =
        AddPatternFields(&dialog, 1000, 1001, m_strAscii, m_strHex, m_find, takeIgnoreCase);
    QGroupBox* direction = NewDirectionBox(&dialog, m_nDirection);
    ignoreCase = NewIgnoreCaseBox(&dialog, m_bIgnoreCase);

    auto* left = new QVBoxLayout;
    left->addWidget(asciiLabel);
    left->addWidget(fields.text);
    left->addWidget(hexLabel);
    left->addWidget(fields.hex);
    auto* options = new QHBoxLayout;
    options->addWidget(direction);
    options->addWidget(ignoreCase);
    left->addLayout(options);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addLayout(left);
    layout->addLayout(NewOkCancelColumn(&dialog));
    fields.text->setFocus();

    const int result = RunModal(dialog);
    if (result == QDialog::Accepted)
        takeIgnoreCase();
    return result;
}
