#include "app/CCalvoraApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/calvora-32.png")));
    CCalvoraApp app;
    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return app.ExitInstance();
    if (app.ShouldRun())
        QApplication::exec();
    return app.ExitInstance();
}
