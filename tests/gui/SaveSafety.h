// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "view/CCalvoraView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

// Gives save tests a document with a known change and ways to look at what a save leaves on disk.
// OpenAndChange starts the program on first use and keeps the document in m_doc; the save helpers
// then work on it through the main window's commands. FolderEntries and Temporaries list the
// folder afterwards, and LStat describes a symbolic link itself, not its target.
inline struct stat LStat(const QString& path)
{
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

class SaveSafety : public AppTest {
protected:
    // Opens name (made with bytes unless it exists) and changes its first byte to 0x11.
    bool OpenAndChange(const QString& name, const QByteArray& bytes = "abcd")
    {
        const QString path = QFileInfo::exists(Path(name)) ? Path(name) : MakeFile(name, bytes);
        if (!m_app)
            Start();
        m_doc = m_app->OpenDocumentFile(path);
        if (!m_doc)
            return false;
        // Each key is one hex digit, so two make a byte: "abcd", 61 62 63 64, becomes 11 62 63 64.
        ActiveView()->OnChar('1');
        ActiveView()->OnChar('1');
        return m_doc->IsModified();
    }
    // The same, then Save.
    bool OpenChangeAndSave(const QString& name, const QByteArray& bytes = "abcd")
    {
        // The save is sent only if the change was made, and it counts only if it also cleared the
        // modified flag.
        return OpenAndChange(name, bytes) && m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE)
               && !m_doc->IsModified();
    }
    // The last message, for a failure's report.
    std::string LastBox() const { return m_boxes.empty() ? std::string() : m_boxes.back().text.toStdString(); }
    QStringList FolderEntries(const QString& folder = {}) const
    {
        // Hidden is needed for the names with a leading dot that Temporaries looks for.
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
    // The temporaries of saves in folder.
    QStringList Temporaries(const QString& folder = {}) const
    {
        return FolderEntries(folder).filter(QRegularExpression("^\\.cv"));
    }
    void SaveAs(const QString& path)
    {
        // The callback must be set before the command, which runs the dialog. The cast relies on
        // that dialog being a QFileDialog.
        m_nextDialog = [path](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(path);
            return static_cast<int>(QDialog::Accepted);
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE_AS);
    }

    // Not owned here; null until OpenAndChange has opened a document.
    CCalvoraDoc* m_doc = nullptr;
};

