#pragma once

#include <functional>

class QDialog;

// Runs a dialog modally and returns its result code (QDialog::Accepted or
// Rejected). Every modal dialog of the program goes through here.
int RunModal(QDialog& dialog);

// Test seam: while set, the handler gets the real dialog instead of the user;
// it fills the fields and returns the button's result.
using ModalHandler = std::function<int(QDialog&)>;
void SetModalHandler(ModalHandler handler);
