// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/DigestJob.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CCalvoraDoc;

// The digests of a run of a document's bytes, computed on worker threads.
// The bytes are copied to the workers here, on the user-interface thread, a
// few milliseconds at a time between events, so no edit is ever half made
// while they are read; before each copy the document's contents number must
// still be the one the run began with, else the run ends as stale.
class ChecksumRun : public QObject {
    Q_OBJECT
public:
    // REQUIRES: 0 <= start, start + length <= doc's size.
    ChecksumRun(CCalvoraDoc* doc, std::int64_t start, std::int64_t length, std::span<const DigestKind> kinds,
                QObject* parent = nullptr);
    ~ChecksumRun() override;

    // Starts the workers; false when they cannot be had.
    bool Start();
    bool Finished() const { return m_bFinished; }
    // 0 to 1.
    double Progress() const;
    // In the order of the kinds. REQUIRES: Finished().
    std::vector<std::string> Results() const { return m_job->Results(); }
    bool Matches(const CCalvoraDoc* doc, std::int64_t start, std::int64_t length) const;

signals:
    void progressed();
    void finished();
    // The bytes changed or the document went away before the run ended.
    void stale();

private:
    void FeedSlice();
    void OnWake();
    bool StillSame() const;

    QPointer<CCalvoraDoc> m_doc;
    const CCalvoraDoc* m_pDocKey;
    std::uint64_t m_content;
    std::int64_t m_lSize;
    std::int64_t m_lStart;
    std::int64_t m_lLength;
    std::vector<DigestKind> m_kinds;
    std::unique_ptr<DigestJob> m_job;
    bool m_bSliceQueued = false;
    bool m_bFinished = false;
    bool m_bStale = false;
};
