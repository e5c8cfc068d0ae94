#include "app/CCalvoraApp.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    // Every argument is the command line's: Qt would take names such as
    // "-reverse" or "-style" as options of its own.
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/calvora-32.png")));
    // Lets a desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(CALVORA_APP_ID));
    QuitAfterFirstPaint quitAfterFirstPaint;
    if (qEnvironmentVariableIsSet("CALVORA_QUIT_AFTER_FIRST_PAINT"))
        qapp.installEventFilter(&quitAfterFirstPaint);
    CCalvoraApp app;
    if (!app.InitInstance(arguments))
        return app.ExitInstance();
    if (app.ShouldRun())
        QApplication::exec();
    return app.ExitInstance();
}
