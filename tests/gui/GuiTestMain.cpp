// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/RunFolders.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // ctest sets the platform; listing the tests at build time needs it too.
    UseRunFolders(home, {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR", "XDG_RUNTIME_DIR"});
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
