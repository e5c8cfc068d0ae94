#include "app/CCalvoraApp.h"

#include <QApplication>
#include <QIcon>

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
    CCalvoraApp app;
    if (!app.InitInstance(arguments))
        return app.ExitInstance();
    if (app.ShouldRun())
        QApplication::exec();
    return app.ExitInstance();
}
