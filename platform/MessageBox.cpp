// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"

#include "platform/ModalDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// Shows a modal message box and turns the button pressed into an MbResult. The text is first cut
// to fit the screen; then the request goes either to the handler, if one is set, or to a
// QMessageBox built from it.
MessageBoxHandler g_handler;

constexpr qsizetype kMaxLineLength = 120;
constexpr qsizetype kMaxLines = 40;

// Keeps a box within the screen: a path has no blanks to wrap at, so an
// overlong line loses its middle, and a text of many lines its end.
QString FitToScreen(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (lines.size() > kMaxLines) {
        // Leaves room for the ellipsis line: 50 lines become the first 39 plus the ellipsis, 40 in
        // all.
        lines.resize(kMaxLines - 1);
        lines.append(QStringLiteral("\u2026"));
    }
    for (QString& line : lines) {
        if (line.size() > kMaxLineLength) {
            // Gives 59 characters from each end, which with the ellipsis makes 119, within the
            // limit of 120.
            const qsizetype half = kMaxLineLength / 2 - 1;
            line = line.left(half) + QStringLiteral("\u2026") + line.right(half);
        }
    }
    return lines.join(u'\n');
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { g_handler = std::move(handler); }

MbResult ShowMessageBox(const MessageBoxRequest& request)
{
    // Taken before the handler is called, so ModalIsOpen is true during a handled box as well.
    const ModalScope modal;
    MessageBoxRequest fitted = request;
    fitted.text = FitToScreen(request.text);
    if (g_handler)
        return g_handler(fitted);

    QMessageBox box(request.owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(request.caption);
    box.setText(fitted.text);
    switch (request.icon) {
    case MbIcon::None: break;
    case MbIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MbIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MbIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MbIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (request.buttons) {
    case MbButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MbButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MbButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MbResult::Yes;
    case QMessageBox::No: return MbResult::No;
    case QMessageBox::Ok: return MbResult::Ok;
    // Reached by the Cancel button or by any other result. A Yes/No caller gets No here, since it
    // offered no Cancel and need not handle one.
    default: return request.buttons == MbButtons::YesNo ? MbResult::No : MbResult::Cancel;
    }
}
