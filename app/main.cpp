// The desktop program ZEZURireradurez.

#include "app/MessdatenApp.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/MessageBoxService.h"
#include "ui/ReportModule.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    CMessdatenApp::PrepareProcess();

    QApplication app(argc, argv);
    // The user interface is German: Qt's own dialogs (file dialogs, print dialogs, message box
    // buttons) follow it when the German Qt translations are installed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
    // The installed desktop entry's name: the desktop shows its icon and name for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(TIVOR_APP_ID));
    InstallMessageBoxService();

    CMessdatenApp theApp;
    theApp.SetMainFormRunner([](const QString &startFile) {
        CUeberwachungDlg dlg;
        CMessdatenApp::SetMainWindow(&dlg);
        dlg.SetStartFile(startFile);
        // A recovery copy left behind by a program that ended without saving is offered first.
        dlg.SetAskForRecovery(true);
        dlg.SetRememberPlace(true);
        dlg.exec();
    });
    theApp.SetViewDialogRunner([](const QString &fileName) { ReportModule::ViewPrint(fileName); });
    return theApp.Run(QCoreApplication::arguments().mid(1));
}
