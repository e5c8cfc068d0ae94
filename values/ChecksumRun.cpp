// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/ChecksumRun.h"

#include "doc/CCalvoraDoc.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <system_error>

namespace {

// Long enough to keep the workers fed, short enough to go unnoticed.
constexpr qint64 kSliceNs = 4'000'000;

} // namespace

// Feeds a stretch of a document to a DigestJob in short time slices on the thread that owns this
// object, and turns the job's wake-ups into signals. A slice ends when its time is up, and is then
// requeued by a zero timer, or when no copy is free, and then a worker's wake-up resumes it.
// Contents number and size, taken here, decide whether later slices still read the same bytes.
ChecksumRun::ChecksumRun(CCalvoraDoc* doc, std::int64_t start, std::int64_t length,
                         std::span<const DigestKind> kinds, QObject* parent)
    : QObject(parent), m_doc(doc), m_pDocKey(doc), m_content(doc->Content().current), m_lSize(doc->m_lSize),
      m_lStart(start), m_lLength(length), m_kinds(kinds.begin(), kinds.end())
{
}

// The workers are joined before the object goes, so no wake-up outlives it.
ChecksumRun::~ChecksumRun() { m_job.reset(); }

bool ChecksumRun::Start()
{
    try {
        // The callback runs on a worker thread, so it only posts OnWake to this object's own
        // thread.
        m_job = std::make_unique<DigestJob>(m_kinds, m_lLength, [this] {
            QMetaObject::invokeMethod(this, &ChecksumRun::OnWake, Qt::QueuedConnection);
        });
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::system_error&) {
        return false;
    }
    FeedSlice();
    return true;
}

bool ChecksumRun::Matches(const CCalvoraDoc* doc, std::int64_t start, std::int64_t length) const
{
    // The address alone is not enough: a new document could reuse a closed one's, but m_doc is
    // null by then.
    return !m_bStale && doc == m_pDocKey && m_doc && start == m_lStart && length == m_lLength &&
           m_doc->Content().current == m_content && m_doc->m_lSize == m_lSize;
}

bool ChecksumRun::StillSame() const
{
    return m_doc && m_doc->Content().current == m_content && m_doc->m_lSize == m_lSize;
}

double ChecksumRun::Progress() const
{
    if (!m_job || m_lLength == 0)
        return m_bFinished ? 1.0 : 0.0;
    return static_cast<double>(m_job->Digested()) / static_cast<double>(m_lLength);
}

void ChecksumRun::OnWake()
{
    // A wake-up posted earlier can arrive after the job was dropped or the end was already
    // announced.
    if (m_bStale || m_bFinished || !m_job)
        return;
    if (m_job->Finished()) {
        m_bFinished = true;
        emit progressed();
        emit finished();
        return;
    }
    FeedSlice();
}

void ChecksumRun::FeedSlice()
{
    m_bSliceQueued = false;
    // The flags come first because a timer can still fire after a stale run has released m_job.
    if (m_bStale || m_bFinished || m_job->Fed() == m_lLength)
        return;
    if (!StillSame()) {
        m_bStale = true;
        m_job.reset();
        emit stale();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool starved = false;
    while (!starved && m_job->Fed() < m_lLength && clock.nsecsElapsed() < kSliceNs) {
        const std::int64_t fed = m_job->Fed();
        const auto want = std::min(static_cast<std::int64_t>(DigestJob::kChunk), m_lLength - fed);
        // Since `want` stops at the region's end, a short Feed here means that no copy is free.
        m_doc->m_hData.ForEachPiece(m_lStart + fed, want, [&](std::span<const std::uint8_t> piece) {
            starved = m_job->Feed(piece) < piece.size();
            return !starved;
        });
    }
    emit progressed();
    // A starved feed goes on when a worker frees a copy; the end comes as a wake-up too.
    if (!starved && m_job->Fed() < m_lLength && !m_bSliceQueued) {
        m_bSliceQueued = true;
        QTimer::singleShot(0, this, &ChecksumRun::FeedSlice);
    }
}
