#include "platform/MessageBox.h"

#include "platform/ModalDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxHandler g_handler;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { g_handler = std::move(handler); }

MbResult ShowMessageBox(const MessageBoxRequest& request)
{
    const ModalScope modal;
    if (g_handler)
        return g_handler(request);

    QMessageBox box(request.owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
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
    default: return request.buttons == MbButtons::YesNo ? MbResult::No : MbResult::Cancel;
    }
}
