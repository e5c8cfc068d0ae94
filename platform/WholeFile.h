#pragma once

#include "platform/FileStamp.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QFile;

// The stamp of the file at path, or nullopt when there is none.
std::optional<FileStamp> StampOf(const QString& path);

// Opens a regular file for reading into `file`, never blocking on a FIFO or a
// device. On failure `error` gives the real reason in the user's words.
bool OpenRegularFile(const QString& path, QFile& file, FileStamp* stamp, QString* error);

// The user's words for an errno value met while opening or saving a file.
QString FileErrorText(int error);

// Writes a whole file so that a failure at any point leaves the old file whole.
// Begin creates the target's temporary file (or, for a file with more than one
// link, opens it for writing in place); nothing on disk changes before it
// succeeds. Commit writes, flushes and puts the file in place. A writer that
// is not committed removes its temporary file.
class WholeFileWriter {
public:
    struct Options {
        // Save through a symbolic link to its target, keeping the old file's
        // owner and mode; or replace whatever holds the name, a link included.
        bool followLinks = true;
        // Whose permission bits the file takes when it keeps none of its own.
        QString modeFrom;
    };

    WholeFileWriter() = default;
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;
    ~WholeFileWriter();

    bool Begin(const QString& path, const Options& options, QString* error);
    bool Commit(std::span<const std::uint8_t> bytes, QString* error);

private:
    bool Fail(QString* error, int code);
    void Discard();

    std::string m_target;
    std::string m_temp;   // empty when writing in place
    int m_fd = -1;
    bool m_hasOwner = false;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    unsigned m_mode = 0;
    bool m_setMode = false;
};

// Begin and Commit in one step.
bool WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString* error,
                    const WholeFileWriter::Options& options = {});

// Test seam: the next `count` commits fail as a full disk would: half-way
// through a temporary file, before any byte of a file written in place.
void FailNextWholeFileWrites(int count);
