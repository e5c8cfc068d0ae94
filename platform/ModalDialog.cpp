#include "platform/ModalDialog.h"

#include <QDialog>

namespace {
ModalHandler g_handler;
}

void SetModalHandler(ModalHandler handler) { g_handler = std::move(handler); }

int RunModal(QDialog& dialog)
{
    if (g_handler) {
        const int result = g_handler(dialog);
        // Let accept() and reject() called by the handler take their effect.
        dialog.setResult(result);
        return result;
    }
    return dialog.exec();
}
