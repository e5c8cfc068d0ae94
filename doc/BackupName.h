// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The backup copy's path for a document saved under `path`, or nullopt when no
// backup is made: the path is empty, or the whole path upper-cased (ASCII
// letters only) contains ".BAK". Otherwise the backup lies in the document's
// own folder: the file name upper-cased, cut at its first '.', plus ".BAK".
//   /data/report.bin -> /data/REPORT.BAK, /data/v1.2/a.bin -> /data/v1.2/A.BAK
std::optional<std::string> BackupPathFor(const std::string& path);
