// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ModalDialog.h"

#include <QDialog>

namespace {
ModalHandler g_handler;
int g_modalDepth = 0;
}

ModalScope::ModalScope() { ++g_modalDepth; }
ModalScope::~ModalScope() { --g_modalDepth; }

bool ModalIsOpen() { return g_modalDepth > 0; }

void SetModalHandler(ModalHandler handler) { g_handler = std::move(handler); }

int RunModal(QDialog& dialog)
{
    const ModalScope modal;
    if (g_handler) {
        const int result = g_handler(dialog);
        // Let accept() and reject() called by the handler take their effect.
        dialog.setResult(result);
        return result;
    }
    return dialog.exec();
}
