// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CCalvoraApp.h"

#include "app/CAboutDlg.h"
#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CStartupDlg.h"
#include "app/CommandLine.h"
#include "app/CommandTable.h"
#include "app/DdeCommand.h"
#include "app/DesktopEntry.h"
#include "app/Placement.h"
#include "dialogs/COptionsDlg.h"
#include "doc/CCalvoraDoc.h"
#include "platform/DdeServer.h"
#include "platform/EndSignals.h"
#include "platform/FontDesc.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PrintJob.h"
#include "platform/XdgHome.h"
#include "view/CCalvoraView.h"
#include "view/ViewAccessible.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QStringDecoder>

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace {

// Starts and ends the program and owns its documents. InitInstance reads the profile, creates the
// main window, then recovers journals and opens the files of the command line; ExitInstance writes
// the profile back. Names from the Open dialog, the recent list, the command line and DDE all go
// through OpenDocumentFile, and CreateFrame gives a document its window. A document stays in
// m_documents until its last window is gone, which OnFrameDestroyed learns through a queued call,
// or until CloseDocument takes it out. The pointer below is set only between the application's
// constructor and destructor.
CCalvoraApp* g_app = nullptr;

// Maps command ids to handlers for OnCmdMsg. The last entry covers kRecentFileCount consecutive
// ids with one handler, which works out the list index from the id it is given.
const MessageEntry<CCalvoraApp> kMessageMap[] = {
    OnCommand(ID_FILE_NEW, &CCalvoraApp::OnFileNew),
    OnCommand(ID_FILE_OPEN, &CCalvoraApp::OnFileOpen),
    OnCommand(ID_FILE_PRINT_SETUP, &CCalvoraApp::OnFilePrintSetup),
    OnCommand(ID_APP_ABOUT, &CCalvoraApp::OnAppAbout),
    OnCommand(ID_APP_EXIT, &CCalvoraApp::OnAppExit),
    OnCommand(ID_OPTIONS, &CCalvoraApp::OnOptions),
    OnCommand(ID_COPY_TEXT, &CCalvoraApp::OnCopyText, &CCalvoraApp::OnUpdateCopyText),
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFileCount - 1, &CCalvoraApp::OnOpenRecentFile),
};

const char* const kRecentSection = "Recent File List";
const char* const kSettingsSection = "Settings";
const char* const kPreviewPagesKey = "PreviewPages";
// 0 until the user chose one or two pages side by side.
constexpr NumberRange kPreviewPagesRange{0, 2};

QString ExecutableBaseName()
{
    // Only the last suffix is cut, so "tool.v2.bin" gives "tool.v2". The profile name and the DDE
    // service name both derive from this, so a copy of the program under another name has its own
    // of each.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString CanonicalPath(const QString& path)
{
    // canonicalFilePath resolves links and "..", but is empty for a file that does not exist. The
    // absolute path then stands in, so that missing files can still be compared with each other.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

void ReportUnrepresentable(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    ShowMessageBox({nullptr, QStringLiteral("Cannot open %1.\nThe file name %1 cannot be represented.").arg(shown),
                    QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
}

CommandLinePlan PlanOf(const QStringList& arguments)
{
    // The shell has already split the line into arguments, quotes honoured,
    // so each argument is one token and a path with blanks stays whole.
    std::vector<std::string> tokens;
    for (const QString& arg : arguments)
        tokens.push_back(arg.toStdString());
    return PlanCommandLine(tokens,
                           [](const std::string& token) { return QFileInfo::exists(QString::fromStdString(token)); });
}

} // namespace

CCalvoraApp* AfxGetApp() { return g_app; }

std::vector<ScreenRect> ScreenAreas()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    // Moves the primary screen to the front: with screens A and B and B primary, the result is B,
    // A. InitInstance relies on this when it takes areas.front() as the primary area.
    screens.removeOne(QGuiApplication::primaryScreen());
    screens.prepend(QGuiApplication::primaryScreen());
    std::vector<ScreenRect> areas;
    for (const QScreen* screen : screens) {
        const QRect r = screen->availableGeometry();
        areas.push_back(DeviceSafeArea({r.x(), r.y(), r.width(), r.height()}, screen->devicePixelRatio()));
    }
    return areas;
}

bool CCalvoraApp::NameCannotBeRepresented(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

// The leading :: selects the free function; without it the call would find this member again and
// recurse without end.
QString CCalvoraApp::XdgHome(const char* variable, const QString& fallback) { return ::XdgHome(variable, fallback); }

CCalvoraApp::CCalvoraApp()
{
    // The images live in a static library, which the linker would otherwise drop.
    Q_INIT_RESOURCE(calvora);
    assert(!g_app);
    g_app = this;
}

CCalvoraApp::~CCalvoraApp()
{
    // The window goes before the documents because the views inside it work on them. Destroyed
    // frames only queue their call to OnFrameDestroyed, so m_documents does not change under the
    // loop below, and Qt drops the queued calls together with this object.
    delete m_pMainWnd;
    for (CCalvoraDoc* doc : m_documents)
        delete doc;
    g_app = nullptr;
}

bool CCalvoraApp::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCommand<CCalvoraApp>(*this, kMessageMap, id, ui);
}

QString CCalvoraApp::ProfilePath()
{
    return QDir(XdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"))).filePath(ExecutableBaseName() + ".INI");
}

FontDesc CCalvoraApp::DefaultFontDesc() const
{
    return {m_strFontName, m_nFontHeight, m_nFontWeight, m_nCharSet, m_nFontFamily};
}

void CCalvoraApp::SetDefaultFontDesc(const FontDesc& desc)
{
    // Only the five stored values change here. m_hDefaultFont keeps the font it has until a caller
    // builds a new one from them.
    m_strFontName = desc.face;
    m_nFontHeight = desc.height;
    m_nFontWeight = desc.weight;
    m_nCharSet = desc.charSet;
    m_nFontFamily = desc.pitchAndFamily;
}

QString CCalvoraApp::DdeService() { return ExecutableBaseName().toUpper(); }

bool CCalvoraApp::InitInstance(const QStringList& arguments) { return InitInstance(PlanOf(arguments)); }

bool CCalvoraApp::InitInstance(const CommandLinePlan& plan)
{
    // The profile comes first because the rest of start-up depends on it: the default font is made
    // from the values ReadSettings fills in, and the window is placed from m_rcWindow.
    const IniFile profile = IniFile::Load(ProfilePath().toStdString());
    LoadRecentFiles(profile);
    m_nNumPreviewPages = profile.GetNumber(kSettingsSection, kPreviewPagesKey, kPreviewPagesRange, 0);
    ReadSettings(profile);

    // A font that cannot be made is reported but does not stop the start; m_hDefaultFont is then
    // empty, and its users must allow for that.
    m_hDefaultFont = CreateFontFrom(DefaultFontDesc());
    if (!m_hDefaultFont)
        ShowMessageBox({nullptr, QStringLiteral("Font creation failed"), QStringLiteral("DEBUG"), MbButtons::Ok,
                        MbIcon::None});

    InstallViewAccessibility();
    m_pMainWnd = new CMainFrame;
    // On failure the pointer is cleared as well, since the destructor would otherwise delete the
    // window a second time.
    if (!m_pMainWnd->OnCreate()) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        return false;
    }

    m_ddeServer = std::make_unique<DdeServer>();
    // Connected before Listen, so that no command can arrive without a receiver. The main window
    // must exist by now, because OnDDECommand uses it without a check.
    connect(m_ddeServer.get(), &DdeServer::execute, this, &CCalvoraApp::OnDDECommand);
    m_ddeServer->Listen(DdeService(), QStringLiteral("system"));
    m_endSignals = std::make_unique<EndSignals>();
    connect(m_endSignals.get(), &EndSignals::received, this, &CCalvoraApp::OnEndSignal);

    const ScreenRect defaultSize{0, 0, 1024, 720};
    // The least the window's own layout lets it shrink to.
    const QSize least = m_pMainWnd->minimumSizeHint().expandedTo(m_pMainWnd->minimumSize());
    const std::vector<ScreenRect> areas = ScreenAreas();
    const ScreenRect placed = PlaceWindow(m_rcWindow, areas, defaultSize, {0, 0, least.width(), least.height()});
    // An empty rectangle means there is no stored place to return to. Otherwise PlaceWindow has
    // fitted the stored one to the present screens.
    if (m_rcWindow.IsEmpty()) {
        // The system's default place; the border comes on top of this size,
        // so the frame is fitted once it has one.
        const ScreenRect& primary = areas.front();
        m_pMainWnd->resize(placed.width, placed.height);
        m_pMainWnd->m_pendingPlacement = {true, QRect(primary.x, primary.y, primary.width, primary.height), true};
    } else {
        const QRect frame(placed.x, placed.y, placed.width, placed.height);
        // move counts the window border but resize does not, so the window would come out larger
        // than the wanted frame by its border. The frame is therefore also left in
        // m_pendingPlacement.
        m_pMainWnd->move(frame.topLeft());
        m_pMainWnd->resize(frame.size());
        m_pMainWnd->m_pendingPlacement = {true, frame};
    }
    ShowMainWindow();

    // Recovery asks questions, so a print run skips it. It comes before the command line so that a
    // file which was just recovered under its path is found open by OpenDocumentFile and not
    // loaded a second time.
    if (!plan.printMode)
        RecoverDocuments();
    ProcessCommandLine(plan);
    // m_bPrintMode is set at the end of ProcessCommandLine, so this test, like ShouldRun, means
    // something only after that call.
    if (m_bPrintMode) {
        m_pMainWnd->close();
    } else {
        g_pStartupDlg = new CStartupDlg(m_pMainWnd);
        g_pStartupDlg->SetTimer(kStartupTimerId, kStartupTimerMs, &StartupTimerProc);
    }
    // Done at each start, so the desktop entry follows the executable when it has been moved.
    RegisterFileType();
    return true;
}

void CCalvoraApp::ShowMainWindow()
{
    // A desktop session starts programs normally; the stored flag alone decides.
    if (m_bMaximized)
        m_pMainWnd->showMaximized();
    else
        m_pMainWnd->show();
}

void CCalvoraApp::ProcessCommandLine(const CommandLinePlan& plan)
{
    for (const CommandLinePlan::Item& item : plan.items) {
        // A new decoder for each name, so that an error or an unfinished sequence in one does not
        // carry over to the next.
        QStringDecoder decoder(QStringDecoder::System);
        const QString path = decoder(QByteArrayView(item.path.data(), static_cast<qsizetype>(item.path.size())));
        // A name whose bytes are not text cannot be given to the file system
        // again; a stand-in character would name another file, or none.
        if (decoder.hasError()) {
            ReportUnrepresentable(path);
            // A bad name counts as a print failure only if the file was to be printed. Failures
            // add up: if the second of three files fails, the third is still handled and the exit
            // status is 1.
            m_bPrintFailed |= item.print;
            continue;
        }
        // A file that did not open is not printed, nor is another in its place.
        const bool opened = OpenDocumentFile(path);
        if (item.print) {
            // OpenDocumentFile has just made this document's window the active one, so the active
            // view is the view of the file to print.
            CCalvoraView* view = opened ? m_pMainWnd->ActiveView() : nullptr;
            // The right side is evaluated even when an earlier file has failed, so later files are
            // still printed.
            m_bPrintFailed |= !view || !view->PrintDocument();
        }
    }
    m_bPrintMode = plan.printMode;
}

void CCalvoraApp::RecoverDocuments()
{
    for (LeftJournal& left : RecoveryJournal::FindLeft()) {
        // The journal of an untitled document holds its title as UTF-8; otherwise it holds a file
        // name in the system's encoding, which needs decodeName.
        const QString name = left.head.untitled ? QString::fromUtf8(left.head.name)
                                                : QDir::toNativeSeparators(QFile::decodeName(left.head.name.c_str()));
        const QString date =
            QDateTime::fromSecsSinceEpoch(left.file->ModifiedTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        // Passing both values to one arg call replaces them in a single pass, so a file name that
        // contains "%2" is shown as it is. Any answer but Yes discards the journal.
        if (ShowMessageBox({nullptr,
                            QStringLiteral("Calvora did not close normally. Recover the unsaved changes to %1 from %2?")
                                .arg(name, date),
                            QString::fromLatin1(kTitle), MbButtons::YesNo, MbIcon::Question})
            != MbResult::Yes) {
            left.Remove();
            continue;
        }
        const QString canonical =
            left.head.untitled ? QString() : CanonicalPath(QFile::decodeName(left.head.name.c_str()));
        // Tells OnRecoverDocument whether the same file is already open, for instance when two
        // journals belong to one file. An untitled document has no path and never matches.
        const bool pathOpen =
            !canonical.isEmpty() && std::any_of(m_documents.begin(), m_documents.end(), [&](CCalvoraDoc* open) {
                return !open->GetPathName().isEmpty() && CanonicalPath(open->GetPathName()) == canonical;
            });
        auto* doc = new CCalvoraDoc;
        if (!doc->OnRecoverDocument(left, pathOpen)) {
            delete doc;
            continue;
        }
        m_documents.push_back(doc);
        if (!CreateFrame(doc))
            CloseDocument(doc);
    }
}

void CCalvoraApp::RegisterFileType()
{
    // Registering is a convenience: each failure below ends it silently and leaves the program
    // usable.
    const QString folder = XdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")) + "/applications";
    if (!QDir().mkpath(folder))
        return;
    // QSaveFile writes to a temporary file and replaces the entry only in commit, so a failed
    // write leaves the previous entry whole.
    QSaveFile file(folder + "/hexfile.desktop");
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(
        HexFileDesktopEntry(QCoreApplication::applicationFilePath().toStdString(), CALVORA_APP_ID)));
    file.commit();
}

int CCalvoraApp::ExitInstance()
{
    // Read the file again so that whatever else it holds survives.
    IniFile profile = IniFile::Load(ProfilePath().toStdString());
    SaveRecentFiles(profile);
    // Zero means the user has not chosen, so no key is written for it.
    if (m_nNumPreviewPages != 0)
        profile.SetInt(kSettingsSection, kPreviewPagesKey, m_nNumPreviewPages);
    WriteSettings(profile);
    profile.Save(ProfilePath().toStdString());
    m_hDefaultFont.reset();
    return m_bPrintFailed ? 1 : 0;
}

void CCalvoraApp::LoadRecentFiles(const IniFile& profile)
{
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        // Missing or empty keys are skipped and the list closes up: File1 and File3 without File2
        // give two entries, which are saved again as File1 and File2.
        const std::string path = profile.GetString(kRecentSection, "File" + std::to_string(i), "");
        if (!path.empty())
            m_recentFiles.push_back(QString::fromStdString(path));
    }
}

void CCalvoraApp::SaveRecentFiles(IniFile& profile) const
{
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string key = "File" + std::to_string(i);
        // Keys beyond the present list are removed; otherwise names dropped from it would come
        // back at the next start.
        if (i <= m_recentFiles.size())
            profile.SetString(kRecentSection, key, m_recentFiles[i - 1].toStdString());
        else
            profile.Remove(kRecentSection, key);
    }
}

void CCalvoraApp::AddToRecentFileList(const QString& path)
{
    // The profile holds one name per line; such a name could not come back whole.
    if (std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return;
    // Removing the name before putting it in front keeps it unique: adding c to a, b, c gives c,
    // a, b.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
}

// ---- documents and their windows

CCalvoraDoc* CCalvoraApp::OpenDocumentFile(const QString& path)
{
    // Reset on every call, because OnOpenRecentFile reads the flag afterwards to tell a cancelled
    // load from a failed one.
    m_bOpenCancelled = false;
    if (path.isEmpty()) {
        ShowMessageBox({nullptr, QStringLiteral("Cannot open a file without a name.\nThe file name is empty."),
                        QString::fromLatin1(kTitle), MbButtons::Ok, MbIcon::Exclamation});
        return nullptr;
    }
    if (NameCannotBeRepresented(path)) {
        ReportUnrepresentable(path);
        return nullptr;
    }
    const QString canonical = CanonicalPath(path);
    for (CCalvoraDoc* doc : m_documents) {
        // Comparing canonical paths makes a link and its target the same document. Documents
        // without a path are passed over.
        if (!doc->GetPathName().isEmpty() && CanonicalPath(doc->GetPathName()) == canonical) {
            const auto frames = FramesOf(doc);
            if (!frames.empty()) {
                if (frames.front()->isMinimized())
                    frames.front()->showNormal();
                m_pMainWnd->MdiArea()->setActiveSubWindow(frames.front());
            }
            return doc;
        }
    }
    // A long load lets events run; a second open of the same file is not
    // started meanwhile.
    if (m_loading.contains(canonical))
        return nullptr;
    auto* doc = new CCalvoraDoc;
    // The document joins m_documents only once it is loaded, so until then this entry is the only
    // sign that the file is being opened. It must be removed on success and on failure alike, or
    // the file could not be opened again.
    m_loading.push_back(canonical);
    const bool opened = doc->OnOpenDocument(path);
    m_loading.removeOne(canonical);
    if (!opened) {
        // The flag has to be read before the document is deleted.
        m_bOpenCancelled = doc->LoadCancelled();
        delete doc;
        // The load's progress took the message pane: it shows the active document again.
        if (CCalvoraView* view = m_pMainWnd ? m_pMainWnd->ActiveView() : nullptr)
            view->ShowFileSize();
        else
            SetStatusText({});
        return nullptr;
    }
    m_documents.push_back(doc);
    if (!CreateFrame(doc)) {
        CloseDocument(doc);
        return nullptr;
    }
    return doc;
}

CHexFrame* CCalvoraApp::CreateFrame(CCalvoraDoc* doc)
{
    auto* frame = new CHexFrame(doc);
    // The frame is not yet in the main window here, so the caller only has to dispose of the
    // document.
    if (!frame->OnCreateClient()) {
        delete frame;
        return nullptr;
    }
    QPointer<CCalvoraDoc> guard(doc);
    // Qt emits destroyed before it deletes the children, so the views still exist at this moment
    // and the document must not go yet. The queued call runs after the frame is completely gone.
    // The document may itself be deleted in between, hence the guard is tested twice.
    connect(frame, &QObject::destroyed, this, [this, guard] {
        if (guard)
            QMetaObject::invokeMethod(this, [this, guard] {
                if (guard)
                    OnFrameDestroyed(guard);
            }, Qt::QueuedConnection);
    });
    // The frame must be in the main window before RenumberFrames, which finds a document's windows
    // through the main window's list.
    m_pMainWnd->AddFrame(frame);
    CCalvoraView* view = frame->Splitter()->View(0);
    view->OnInitialUpdate();
    view->setFocus(Qt::OtherFocusReason);
    frame->SetActiveView(view);
    RenumberFrames(doc);
    return frame;
}

std::vector<CHexFrame*> CCalvoraApp::FramesOf(CCalvoraDoc* doc) const
{
    std::vector<CHexFrame*> frames;
    if (m_pMainWnd)
        for (CHexFrame* frame : m_pMainWnd->Frames())
            if (frame->GetDocument() == doc)
                frames.push_back(frame);
    return frames;
}

void CCalvoraApp::RenumberFrames(CCalvoraDoc* doc)
{
    const auto frames = FramesOf(doc);
    // A single window gets 0 and so no suffix. A second one turns "name" into "name:1" and
    // "name:2". Numbers are positions in the list, so they move up when an earlier window closes.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i]->SetWindowNumber(frames.size() > 1 ? static_cast<int>(i + 1) : 0);
}

bool CCalvoraApp::CanCloseFrame(CHexFrame* frame)
{
    CCalvoraDoc* doc = frame->GetDocument();
    // No question is needed while CloseDocument is at work, or while another window still shows
    // the document.
    if (doc == m_pClosingDoc || FramesOf(doc).size() > 1)
        return true;
    return doc->SaveModified();
}

void CCalvoraApp::OnFrameDestroyed(CCalvoraDoc* doc)
{
    // CloseDocument has already taken such a document out of the list and arranged its deletion;
    // going on would delete it twice.
    if (std::find(m_documents.begin(), m_documents.end(), doc) == m_documents.end())
        return;
    if (!FramesOf(doc).empty()) {
        RenumberFrames(doc);
        return;
    }
    std::erase(m_documents, doc);
    delete doc;
}

void CCalvoraApp::CloseDocument(CCalvoraDoc* doc)
{
    std::erase(m_documents, doc);
    // Lets the close events below through CanCloseFrame without a question about saving.
    m_pClosingDoc = doc;
    for (CHexFrame* frame : FramesOf(doc)) {
        frame->close();
        // Views go with their frame; the document must outlive them.
        frame->setParent(nullptr);
        // Deleted at once rather than left to WA_DeleteOnClose, whose deletion waits for the event
        // loop; Qt discards that pending request along with the frame.
        delete frame;
    }
    m_pClosingDoc = nullptr;
    // Deferred, so that code of the document further up the call stack can finish.
    doc->deleteLater();
}

bool CCalvoraApp::SaveAllModified()
{
    // Nobody is there to answer; the journals keep the changes.
    if (m_bEnding)
        return true;
    // Walks a copy, so that a change to m_documents during a question cannot invalidate the
    // iteration. The first refusal ends it; documents saved before that stay saved.
    for (CCalvoraDoc* doc : std::vector<CCalvoraDoc*>(m_documents))
        if (!doc->SaveModified())
            return false;
    return true;
}

// ---- commands

void CCalvoraApp::OnFileNew()
{
    auto* doc = new CCalvoraDoc;
    if (!doc->OnNewDocument()) {
        delete doc;
        return;
    }
    m_documents.push_back(doc);
    if (!CreateFrame(doc))
        CloseDocument(doc);
}

void CCalvoraApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainWnd, QStringLiteral("Open"));
    // The check box below needs Qt's own dialog, whose layout is a grid; a native dialog has no
    // such layout to extend.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("All files (*)"));
    auto* readOnly = new QCheckBox(QStringLiteral("Open as &read-only"), &dialog);
    readOnly->setObjectName(QStringLiteral("readOnly"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Remembers what was open before, so that a newly loaded document can be told from one that
    // was only activated.
    const std::vector<CCalvoraDoc*> open = m_documents;
    CCalvoraDoc* doc = OpenDocumentFile(dialog.selectedFiles().constFirst());
    // A document already open only comes to the front: its mode stays as it is.
    if (doc && readOnly->isChecked() && std::find(open.begin(), open.end(), doc) == open.end())
        doc->m_bReadOnly = true;
}

void CCalvoraApp::OnOptions()
{
    COptionsDlg dlg(m_pMainWnd);
    dlg.m_bCheckWarnInsert = m_bWarnInsert;
    dlg.m_bCheckWarnDelete = m_bWarnDelete;
    dlg.m_bCheckBackup = m_bBackup;
    dlg.m_strDefaultFont = QString::fromStdString(m_strFontName);
    // The font is not taken back here: "Change..." has already applied it.
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_bBackup = dlg.m_bCheckBackup;
    m_bWarnInsert = dlg.m_bCheckWarnInsert;
    m_bWarnDelete = dlg.m_bCheckWarnDelete;
}

void CCalvoraApp::OnAppExit() { m_pMainWnd->close(); }

void CCalvoraApp::OnEndSignal()
{
    // A further signal during the exit changes nothing.
    if (m_bEnding)
        return;
    // Set before the window is closed, since SaveAllModified then agrees without asking.
    m_bEnding = true;
    for (CCalvoraDoc* doc : m_documents)
        doc->KeepJournal();
    if (!ModalIsOpen() && !QApplication::activeModalWidget()) {
        OnAppExit();
        return;
    }
    // Returning into the code that waits for the open dialog would act on an
    // answer nobody gave, so the rest of Exit is done here and the process ends.
    m_pMainWnd->OnDestroy();
    const int status = ExitInstance();
    m_ddeServer.reset();
    // _Exit runs no destructors, so the settings are written and the server is destroyed
    // explicitly before it.
    std::_Exit(status);
}

void CCalvoraApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd);
    RunModal(dialog);
}

QPrinter& CCalvoraApp::GetPrinter()
{
    // Made on first use and then kept, so choices made in Print Setup still hold for later jobs.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CCalvoraApp::OnFilePrintSetup() { RunPrintSetup(GetPrinter(), m_pMainWnd); }

void CCalvoraApp::OnOpenRecentFile(int id)
{
    const int index = id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= m_recentFiles.size())
        return;
    // A copy, because opening may reorder the list; the entry is later removed by name, not by
    // index.
    const QString path = m_recentFiles[index];
    if (!OpenDocumentFile(path) && !m_bOpenCancelled)
        m_recentFiles.removeAll(path);
}

void CCalvoraApp::SetStatusText(const QString& text)
{
    if (m_pMainWnd)
        m_pMainWnd->SetStatusText(text);
}

bool CCalvoraApp::OnDDECommand(const QString& command)
{
    const auto parsed = ParseDdeCommand(command.toStdString());
    if (!parsed)
        return false;
    const bool opened = OpenDocumentFile(QString::fromStdString(parsed->path));
    if (!m_pMainWnd->isVisible())
        ShowMainWindow();
    // Printing acts on the active window, so after a failed open it could print some other
    // document. The result is true even then: it says that the command was understood, not that
    // the file opened.
    if (opened && parsed->print)
        m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    return true;
}
