// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Placement.h"
#include "app/Settings.h"
#include "platform/CmdTarget.h"
#include "platform/FontDesc.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CCalvoraDoc;
class CHexFrame;
class CMainFrame;
class DdeServer;
class EndSignals;
class QPrinter;

// The program's root: settings, the open documents, start-up and exit.
class CCalvoraApp : public QObject, public CCmdTarget, public CalvoraSettings {
    Q_OBJECT
public:
    // title of the program and caption of the framework's own message boxes
    static constexpr const char* kTitle = "Velm Calvora 1.1";

    CCalvoraApp();
    ~CCalvoraApp() override;

    // arguments: the command line after the program name, as given.
    bool InitInstance(const QStringList& arguments);
    // The command line already planned; only its files and print switch count.
    bool InitInstance(const struct CommandLinePlan& plan);
    // Writes the settings. The exit status: 1 when a file the command line
    // asked to print was not printed, else 0.
    int ExitInstance();

    bool OnCmdMsg(int id, CCmdUI* ui) override;

    std::optional<QFont> m_hDefaultFont;
    // The five default-font values as one description.
    FontDesc DefaultFontDesc() const;
    void SetDefaultFontDesc(const FontDesc& desc);
    // The clipboard format of our own, by name, so other programs can share it.
    const QString m_cfBinaryData = QStringLiteral("Binary Data");
    CMainFrame* m_pMainWnd = nullptr;
    // Preview pages side by side, 1 or 2; 0 until the user chose (profile "Settings").
    int m_nNumPreviewPages = 0;
    // The printer and page that print jobs use, as Print Setup last chose them.
    QPrinter& GetPrinter();

    // Opens a file in a new document window, or activates the window of the
    // document already open under that path. Reports failures; null then, and
    // null with no message when the user cancelled the load or the file's load
    // is under way already.
    CCalvoraDoc* OpenDocumentFile(const QString& path);
    // A new document window on an existing document.
    CHexFrame* CreateFrame(CCalvoraDoc* doc);
    // Closes every window of the document and deletes it (no questions).
    void CloseDocument(CCalvoraDoc* doc);
    // Asks about every modified document; false when the user cancelled.
    bool SaveAllModified();
    // Whether a document window may close now; asks about saving when it is
    // the document's last window.
    bool CanCloseFrame(CHexFrame* frame);
    // False when start-up asked to end the program at once (printing from the command line).
    bool ShouldRun() const { return !m_bPrintMode; }
    const std::vector<CCalvoraDoc*>& Documents() const { return m_documents; }

    bool OnDDECommand(const QString& command);
    void SetStatusText(const QString& text);

    // Whether a name is what a dialog or a drop makes of one that is not valid
    // in the system's encoding: a stand-in character, and no file of that name.
    // The name it stands for cannot be reached; one that holds the character
    // itself can.
    static bool NameCannotBeRepresented(const QString& path);
    // The profile file (executable base name + ".INI" in the configuration folder).
    static QString ProfilePath();
    // The local socket service name: the executable's base name in capitals.
    static QString DdeService();
    // An XDG base folder: the variable's value when absolute, else home + fallback.
    static QString XdgHome(const char* variable, const QString& fallback);

    // Recent files, newest first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);

    void OnAppAbout();
    void OnOptions();
    void OnCopyText() { m_bCopyText = !m_bCopyText; }
    void OnUpdateCopyText(CCmdUI* ui) { ui->SetCheck(m_bCopyText != 0); }
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    // SIGTERM, SIGHUP or SIGINT: Exit without a question; every modified
    // document's journal stays for the next start.
    void OnEndSignal();
    void OnOpenRecentFile(int id);

private:
    void ProcessCommandLine(const struct CommandLinePlan& plan);
    // Offers the unsaved changes each program that did not end left behind.
    void RecoverDocuments();
    void ShowMainWindow();
    void RegisterFileType();
    void LoadRecentFiles(const class IniFile& profile);
    void SaveRecentFiles(class IniFile& profile) const;
    void OnFrameDestroyed(CCalvoraDoc* doc);
    void RenumberFrames(CCalvoraDoc* doc);
    std::vector<CHexFrame*> FramesOf(CCalvoraDoc* doc) const;

    std::vector<CCalvoraDoc*> m_documents;
    std::unique_ptr<DdeServer> m_ddeServer;
    std::unique_ptr<EndSignals> m_endSignals;
    std::unique_ptr<QPrinter> m_printer;
    QStringList m_recentFiles;
    bool m_bPrintMode = false;
    bool m_bPrintFailed = false;
    bool m_bEnding = false;  // on a signal
    CCalvoraDoc* m_pClosingDoc = nullptr;
    QStringList m_loading;        // canonical paths whose load runs now
    bool m_bOpenCancelled = false;  // the last open was cancelled by the user
};

// The one application object of the process.
CCalvoraApp* AfxGetApp();

// The usable area of each screen, the primary one first.
std::vector<ScreenRect> ScreenAreas();
