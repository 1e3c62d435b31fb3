#include "app/MessdatenApp.h"

#include "app/FileTypes.h"
#include "ui/RunningCopies.h"
#include "app/XmlComponent.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "ui/GlSharing.h"
#include "ui/Icons.h"
#include "ui/Platform.h"
#include "ui/ReportModule.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

CMessdatenApp::CMessdatenApp() = default;

CMessdatenApp::~CMessdatenApp() = default;

QWidget *CMessdatenApp::MainWindow()
{
    return Platform::MainWindow();
}

void CMessdatenApp::SetMainWindow(QWidget *window)
{
    Platform::SetMainWindow(window);
}

void CMessdatenApp::PrepareProcess()
{
    ReportModule::PrepareProcess(false, ShareOpenGLContextsNow);
}

CRunningCopies &CMessdatenApp::Copies()
{
    return m_pRunningCopies ? *m_pRunningCopies : RunningCopies();
}

int CMessdatenApp::Run(const QStringList &arguments)
{
    InitInstance(arguments);
    return ExitInstance();
}

void CMessdatenApp::InitInstance(const QStringList &arguments)
{
    // Version and title; the title is the application's name. The program's icon is every
    // window's icon: the main form's, the view dialog's in print mode, the help window's.
    QCoreApplication::setApplicationName(ProgramTitle());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(ProgramIcon());

    m_CmdInfo = CCommandLineInfo::Parse(arguments);

    // A file that another copy shows already: bring that window to the front and end silently.
    CRunningCopies &copies = Copies();
    const QString instanceTitle = m_CmdInfo.InstanceWindowTitle();
    if (!instanceTitle.isEmpty()) {
        const CRunningCopies::Window other = copies.FindWindowOfOtherCopy(instanceTitle);
        if (!other.isNull()) {
            copies.BringToFront(other);
            m_nEnd = ShownByOtherCopy;
            return;
        }
    }
    // From now on other copies can find this copy's windows.
    copies.Announce();

    CLinkedXmlComponent linkedComponent;
    if (!CheckXmlComponent(m_pInstaller ? *m_pInstaller : linkedComponent, Messages())) {
        m_nEnd = ComponentUnusable;
        return;
    }

    // File types: a failure is reported and the start goes on.
    if (m_pFileTypes) {
        Messages().report(m_pFileTypes->Register());
    } else {
        CFileTypeRegistration fileTypes;
        Messages().report(fileTypes.Register());
    }

    try {
        DataDocument().clear();
        (void)ReferenceData();
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        m_nEnd = DocumentsNotCreated;
        return;
    }

    const Outcome loaded = ReferenceData().LoadReferenceData(m_sKeyDataPath);
    if (!loaded.ok()) {
        Messages().report(loaded);
        m_nEnd = ReferenceDataFailed;
        return;
    }

    if (m_CmdInfo.IsPrintMode()) {
        RunPrintMode();
        return;
    }

    if (!m_fnMainForm) {
        qCritical("The main form is not part of this build.");
        m_nEnd = NoMainForm;
        return;
    }
    m_fnMainForm(m_CmdInfo.StartFile());
    SetMainWindow(nullptr);
    m_nEnd = MainFormClosed;
}

void CMessdatenApp::RunPrintMode()
{
    // The file name exactly as written on the command line: the view dialog's title carries
    // it, and a later start for the same file looks for that title.
    const QString file = m_CmdInfo.m_strFileName;
    try {
        xml::Document &doc = DataDocument();
        const Outcome read = ExchangeDocument::ReadFile(doc, file);
        if (!read.ok()) {
            Messages().report(read);
            m_nEnd = PrintFileRejected;
            return;
        }
        const xml::Element root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("Datenaustausch")) {
            Messages().message(202);
            m_nEnd = PrintFileRejected;
            return;
        }
        ExchangeDocument::NormalizeCodes(doc);
        if (m_fnViewDialog)
            m_fnViewDialog(file);
        m_nEnd = PrintModeDone;
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        m_nEnd = PrintFileRejected;
    }
}

int CMessdatenApp::ExitInstance()
{
    Copies().Withdraw();
    DataDocument().clear();
    ReferenceData().invalidateIndexes();
    ReferenceData().document().clear();
    switch (m_nEnd) {
    case ShownByOtherCopy:
    case PrintModeDone:
    case MainFormClosed:
        return 0;
    default:
        return 1;
    }
}
