// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <sys/types.h>

// The folder for a user's private sockets: `runtimeDir` ($XDG_RUNTIME_DIR)
// when it is a folder of the user's own that nobody else may enter, else
// `<tmpDir>/<name>-<uid>`, which is made with mode 0700 when missing and
// create is set. A folder that is a link, belongs to someone else or is open
// to others is never used. Empty when neither will do.
std::string PrivateFolder(const char* runtimeDir, const std::string& tmpDir, const std::string& name, uid_t uid,
                          bool create);
