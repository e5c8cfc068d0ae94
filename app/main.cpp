// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CCalvoraApp.h"
#include "app/CommandLine.h"
#include "platform/DisplayCheck.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Ends the program as Exit does as soon as a document window's first lines
// are on the screen, so that the time from launch to the first line can be
// taken from outside.
class QuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued, so that the paint is finished and sent to the screen first;
        // sync waits until the window system has drawn it.
        if (event->type() == QEvent::Paint && qobject_cast<CCalvoraView*>(watched))
            QTimer::singleShot(0, [] {
                QGuiApplication::sync();
                QCoreApplication::quit();
            });
        return false;
    }
};

// Writes a text that the command line asked for; 0 when all of it arrived.
int Answer(std::FILE* stream, const std::string& program, const std::string& text, int status)
{
    if (std::fputs(text.c_str(), stream) < 0 || std::fflush(stream) != 0) {
        std::fprintf(stderr, "%s: cannot write: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything else: no display is needed, and no setting or
    // desktop entry is written.
    // The bytes as given: a name that is not valid text still names its file.
    const std::vector<std::string> tokens(argv + std::min(argc, 1), argv + argc);
    const CommandLinePlan plan = PlanCommandLine(tokens, [](const std::string& token) {
        std::error_code error;
        return std::filesystem::exists(token, error);
    });
    const std::string program = argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string()
                                                       : std::string("calvora");
    switch (plan.action) {
    case CommandLinePlan::Action::Help: {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::string base = error ? program : self.stem().string();
        return Answer(stdout, program, UsageText(program, base + ".INI"), 0);
    }
    case CommandLinePlan::Action::Version:
        return Answer(stdout, program, VersionText(), 0);
    case CommandLinePlan::Action::UnknownOption:
        return Answer(stderr, program, UnknownOptionText(program, plan.unknownOption), 2);
    case CommandLinePlan::Action::Run:
        break;
    }
    // Qt would abort, which reads as a crash.
    if (const std::string problem = DisplayProblem([](const char* name) { return std::getenv(name); });
        !problem.empty()) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program.c_str(), problem.c_str());
        return 1;
    }

    // Every argument is the command line's: Qt would take names such as
    // "-reverse" or "-style" as options of its own.
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    // The window class that the menu entry's StartupWMClass names, whatever
    // name the executable was installed under.
    QCoreApplication::setApplicationName(QStringLiteral(CALVORA_WM_CLASS));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/calvora-32.png")));
    // Lets a desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(CALVORA_APP_ID));
    QuitAfterFirstPaint quitAfterFirstPaint;
    if (qEnvironmentVariableIsSet("CALVORA_QUIT_AFTER_FIRST_PAINT"))
        qapp.installEventFilter(&quitAfterFirstPaint);
    CCalvoraApp app;
    if (!app.InitInstance(plan))
        return app.ExitInstance();
    if (app.ShouldRun())
        QApplication::exec();
    return app.ExitInstance();
}
