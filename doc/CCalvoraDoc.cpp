#include "doc/CCalvoraDoc.h"

#include "app/CCalvoraApp.h"
#include "app/CommandTable.h"
#include "doc/BackupName.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/WholeFile.h"
#include "view/CCalvoraView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <limits>

namespace {

const MessageEntry<CCalvoraDoc> kMessageMap[] = {
    OnCommand(ID_FILE_SAVE, &CCalvoraDoc::OnFileSave, &CCalvoraDoc::OnUpdateFileSave),
    OnCommand(ID_FILE_SAVE_AS, &CCalvoraDoc::OnFileSaveAs),
    OnCommand(ID_FILE_CLOSE, &CCalvoraDoc::OnFileClose),
};

void ReportFileError(const QString& text)
{
    ShowMessageBox({nullptr, text, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
}

void ReportOwnError(const QString& text, MbIcon icon)
{
    ShowMessageBox({nullptr, text, QStringLiteral("Error"), MbButtons::Ok, icon});
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

int g_untitledCount = 0;

} // namespace

CCalvoraDoc::CCalvoraDoc() = default;
CCalvoraDoc::~CCalvoraDoc() = default;

bool CCalvoraDoc::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCommand<CCalvoraDoc>(*this, kMessageMap, id, ui);
}

QString CCalvoraDoc::NextUntitledName() { return QStringLiteral("calvora%1").arg(++g_untitledCount); }

bool CCalvoraDoc::OnNewDocument()
{
    m_hData.reset();
    m_lSize = 0;
    SetTitle(NextUntitledName());
    SetModifiedFlag(false);
    return true;
}

CCalvoraDoc::LoadResult CCalvoraDoc::SerializeLoad(QIODevice& file, qint64 length)
{
    if (length > std::numeric_limits<std::int32_t>::max())
        return LoadResult::TooLarge;
    auto block = MovableBlock::Alloc(static_cast<std::int32_t>(length));
    if (!block) {
        ReportOwnError(QStringLiteral("Insufficient memory, cannot load!"), MbIcon::Stop);
        return LoadResult::NoMemory;
    }
    {
        MovableBlock::Lock lock(*block);
        char* data = reinterpret_cast<char*>(lock.Bytes().data());
        qint64 done = 0;
        // A short read leaves the rest of the block zero.
        while (done < length) {
            const qint64 got = file.read(data + done, length - done);
            if (got < 0)
                return LoadResult::ReadError;
            if (got == 0)
                break;
            done += got;
        }
    }
    m_hData = std::move(block);
    m_lSize = static_cast<std::int32_t>(length);
    return LoadResult::Ok;
}

bool CCalvoraDoc::OnOpenDocument(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists()) {
        ReportFileError(QStringLiteral("Cannot open %1.\nThe file does not exist.").arg(shown));
        return false;
    }
    // Reading a pipe or device could block forever or never end.
    if (!info.isFile()) {
        ReportFileError(QStringLiteral("Cannot open %1.\nIt is not a regular file.").arg(shown));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportFileError(QStringLiteral("Cannot open %1.\n%2").arg(shown, file.errorString()));
        return false;
    }
    switch (SerializeLoad(file, file.size())) {
    case LoadResult::Ok:
        break;
    case LoadResult::NoMemory:
        ReportFileError(QStringLiteral("Failed to open document."));
        return false;
    case LoadResult::TooLarge:
        ReportFileError(QStringLiteral("Cannot open %1.\nThe file is 2 GB or larger; the editor holds files "
                                       "of up to 2147483647 bytes.").arg(shown));
        return false;
    case LoadResult::ReadError:
        ReportFileError(QStringLiteral("Cannot read %1.\n%2").arg(shown, file.errorString()));
        m_hData.reset();
        m_lSize = 0;
        return false;
    }
    SetPathName(info.absoluteFilePath());
    SetModifiedFlag(false);
    return true;
}

void CCalvoraDoc::WriteBackup()
{
    WaitCursor wait;
    if (const auto name = BackupPathFor(m_strPathName.toStdString())) {
        QString error;
        if (!WriteTo(QString::fromStdString(*name), &error))
            ReportOwnError(QStringLiteral("Cannot create backup file!"), MbIcon::Exclamation);
    }
    m_bBackupDone = true;
}

bool CCalvoraDoc::WriteTo(const QString& path, QString* error)
{
    if (!m_hData)
        return WriteWholeFile(path, {}, error);
    MovableBlock::Lock lock(*m_hData);
    return WriteWholeFile(path, lock.Bytes().first(static_cast<std::size_t>(m_lSize)), error);
}

bool CCalvoraDoc::OnSaveDocument(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable()) {
        ReportFileError(QStringLiteral("Cannot save %1.\nAccess denied.").arg(shown));
        return false;
    }
    if (AfxGetApp()->m_bBackup && !m_bBackupDone)
        WriteBackup();
    QString error;
    if (!WriteTo(path, &error)) {
        ReportFileError(QStringLiteral("Cannot save %1.\n%2").arg(shown, error));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CCalvoraDoc::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        QFileDialog dialog(nullptr, QStringLiteral("Save As"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("All files (*)"));
        if (!m_strPathName.isEmpty())
            dialog.selectFile(m_strPathName);
        else
            dialog.selectFile(m_strTitle);
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().constFirst();
    }
    target = QFileInfo(target).absoluteFilePath();
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    return true;
}

bool CCalvoraDoc::DoFileSave()
{
    return DoSave(m_strPathName);
}

bool CCalvoraDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QDir::toNativeSeparators(m_strPathName);
    switch (ShowMessageBox({nullptr, QStringLiteral("Save changes to %1?").arg(name),
                            QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::YesNoCancel,
                            MbIcon::Exclamation})) {
    case MbResult::Yes: return DoFileSave();
    case MbResult::No: return true;
    default: return false;
    }
}

void CCalvoraDoc::SetPathName(const QString& path)
{
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    AfxGetApp()->AddToRecentFileList(path);
}

void CCalvoraDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit titleChanged();
}

void CCalvoraDoc::SetModifiedFlag(bool modified) { m_bModified = modified; }

void CCalvoraDoc::UpdateAllViews(CCalvoraView* sender, long hint)
{
    for (CCalvoraView* view : m_views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

void CCalvoraDoc::AddView(CCalvoraView* view) { m_views.push_back(view); }

void CCalvoraDoc::RemoveView(CCalvoraView* view) { std::erase(m_views, view); }

void CCalvoraDoc::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(IsModified()); }

void CCalvoraDoc::OnFileSave() { DoFileSave(); }

void CCalvoraDoc::OnFileSaveAs() { DoSave(); }

void CCalvoraDoc::OnFileClose()
{
    if (!SaveModified())
        return;
    AfxGetApp()->CloseDocument(this);
}
