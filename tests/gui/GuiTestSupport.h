// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CCalvoraApp.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CCalvoraDoc;
class CCalvoraView;
class CHexFrame;
class QDialog;

// A running program on the offscreen platform, with its settings and files in
// a temporary folder and every message box answered by the test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program; `profile` is written as the INI file first when given.
    void Start(const QStringList& arguments = {}, const QByteArray& profile = {});
    // Ends it as the user's Exit does and runs the exit step.
    void Exit();

    // A file in the temporary folder with the given bytes.
    QString MakeFile(const QString& name, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    CCalvoraView* ActiveView() const;
    CHexFrame* ActiveFrame() const;
    // Lets queued work and idle updates run.
    static void Pump();
    friend void SizeView(CCalvoraView*, int, int);

    // Message boxes shown so far; answers are taken from the front of
    // m_answers, else OK / No.
    std::vector<MessageBoxRequest> m_boxes;
    std::deque<MbResult> m_answers;
    // Fills the next modal dialog and returns its result; cleared after use.
    std::function<int(QDialog&)> m_nextDialog;

    std::unique_ptr<CCalvoraApp> m_app;
    QTemporaryDir m_dir;
};

// Sizes a view's window so that the view shows `bytesPerLine` bytes per line
// and exactly `lines` whole lines.
void SizeView(CCalvoraView* view, int bytesPerLine, int lines);

// A document's bytes, read as painting reads them: where its gap lies stays.
QByteArray DocumentBytes(const CCalvoraDoc& doc);
