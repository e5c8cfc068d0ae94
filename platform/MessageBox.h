// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class MbButtons { Ok, YesNo, YesNoCancel };
enum class MbIcon { None, Stop, Exclamation, Question, Information };
enum class MbResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    QWidget* owner = nullptr;  // null: no owner window
    QString text;
    QString caption;
    MbButtons buttons = MbButtons::Ok;
    MbIcon icon = MbIcon::None;
};

// A task-modal message box: every window of the program waits for it.
MbResult ShowMessageBox(const MessageBoxRequest& request);

// Test seam: while set, boxes go to the handler instead of the screen.
using MessageBoxHandler = std::function<MbResult(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
