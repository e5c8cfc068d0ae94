// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontChooser.h"

#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontDatabase>
#include <QGroupBox>

#include <cstdlib>
#include <limits>

namespace {

// The family's own name for the font's style. The chooser finds styles by
// name and would otherwise open on the family's first style, italic or not.
QString StyleNameFor(const QFont& font, const QString& family)
{
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& style : QFontDatabase::styles(family)) {
        // Not QFontDatabase::italic(), which counts an oblique style as upright.
        const QFont face = QFontDatabase::font(family, style, 12);
        if (face.italic() != font.italic())
            continue;
        const int distance = std::abs(face.weight() - font.weight());
        if (distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

std::optional<QFont> ChooseFixedPitchFont(QWidget* owner, const FontDesc& initial)
{
    QFontDialog dialog(owner);
    // Only Qt's own chooser can be limited to fixed-pitch faces.
    dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
    // The effects are the group of check boxes. The sample beside them keeps
    // their height, which would otherwise shrink it to nothing.
    int effectsHeight = 0;
    const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
    for (QGroupBox* group : groups)
        if (!group->findChildren<QCheckBox*>().isEmpty()) {
            effectsHeight = group->sizeHint().height();
            group->hide();
        }
    for (QGroupBox* group : groups)
        if (!group->isHidden())
            group->setMinimumHeight(effectsHeight);
    if (auto font = CreateFontFrom(initial)) {
        // The chooser lists real families, not the face asked for, which may be missing.
        const QString family = QFontInfo(*font).family();
        font->setFamily(family);
        font->setStyleName(StyleNameFor(*font, family));
        dialog.setCurrentFont(*font);
    }
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    QFont font = dialog.currentFont();
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}
