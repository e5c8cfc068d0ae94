// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QDialog;

// Runs a dialog modally and returns its result code (QDialog::Accepted or
// Rejected). Every modal dialog of the program goes through here.
int RunModal(QDialog& dialog);

// Whether a modal dialog or message box of the program is open now.
bool ModalIsOpen();

// Counts as an open modal dialog for as long as it lives.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// Test seam: while set, the handler gets the real dialog instead of the user;
// it fills the fields and returns the button's result.
using ModalHandler = std::function<int(QDialog&)>;
void SetModalHandler(ModalHandler handler);
