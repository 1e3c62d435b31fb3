// The main form's file commands: New, Open, Save, Save as, Import, help, and files dropped
// onto the form; with them the rules every data set file passes (other windows, the
// directory rule, the template test) and the name Save as proposes.

#include "mainform/CUeberwachungDlg.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/FieldFormats.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "exchange/ExchangeFileTypes.h"
#include "exchange/ExchangeImport.h"
#include "mainform/FormTexts.h"
#include "ui/DocumentUndo.h"
#include "ui/FileDialogService.h"
#include "ui/Platform.h"
#include "ui/ReportModule.h"
#include "ui/ResourceIds.h"
#include "ui/RunningCopies.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <cerrno>

using namespace ids;
using FormTexts::TrimLeft;

namespace {

// Messages of the help command.
constexpr int IDS_HILFE_NICHT_ANZEIGBAR = 9250; // the help documents with their reasons
constexpr int IDS_KEIN_DESKTOP_PROGRAMM = 9251; // no program of the desktop took the file

// File dialogs of the data set files.
constexpr int IDS_FILTER_OEFFNEN = 9688;   // data sets and templates
constexpr int IDS_FILTER_SPEICHERN = 9689; // data sets
const QString kDataSetExt = QStringLiteral("qd");
const QString kTemplateExt = QStringLiteral("qdv");

// String-table numbers.
enum {
    IDS_SPEICHERN_UNTER = 104,
    IDS_IMPORTIEREN = 106,
    IDS_NUR_EINE_DATEI = 203,
    IDS_NICHT_SPEICHERN_IN = 209,
    IDS_NICHT_LADEN_AUS = 210,
    IDS_GELADEN_NICHT_LADEN = 213,
    IDS_GELADEN_NICHT_UEBERSCHREIBEN = 214,
    IDS_DATEIENDUNG_UNGUELTIG = 216,
};

} // namespace

// --- dropped files ---------------------------------------------------------------------------

bool CUeberwachungDlg::handleDrop(QWidget *target, QEvent *event)
{
    Q_UNUSED(target);
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *mime = drop->mimeData();
    if (!mime || !mime->hasUrls())
        return false;
    QStringList files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        OnDropFiles(files);
    return true;
}

void CUeberwachungDlg::OnDropFiles(const QStringList &files)
{
    activateWindow();
    raise();
    if (files.size() > 1) {
        Messages().message(IDS_NUR_EINE_DATEI);
        return;
    }
    if (files.size() == 1 && !files.constFirst().isEmpty())
        runGuarded([&] {
            // What the form shows goes into the data set first, so that the question sees
            // every change and Ja saves it.
            if (m_bInitialised)
                PreprocessCommand(0);
            if (AskToSaveChanges())
                OpenFile(files.constFirst());
        });
}

// --- file commands ---------------------------------------------------------------------------

void CUeberwachungDlg::SetCurrentFile(const QString &path)
{
    m_sCurrentFile = path;
    // The place holder shows the modified mark; other copies find the window by the title
    // without it (CRunningCopies::TitleOf).
    setWindowTitle(CRunningCopies::TitleWithModifiedMark(
        path.isEmpty() ? ProgramTitle() : ProgramTitle() + QStringLiteral(" - ") + path));
}

bool CUeberwachungDlg::IsShownByOtherWindow(const QString &path) const
{
    const QString title = ProgramTitle() + QStringLiteral(" - ") + path;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w != this && w->isWindow() && w->isVisible() && CRunningCopies::TitleOf(w) == title)
            return true;
    return !RunningCopies().FindWindowOfOtherCopy(title).isNull();
}

bool CUeberwachungDlg::DirectoryRule(const QString &path, QString *refusedDirectory)
{
    auto refuse = [refusedDirectory](const QString &dir) {
        if (refusedDirectory)
            *refusedDirectory = dir;
        return false;
    };
    // Compared in its absolute, cleaned form, so that ".." cannot lead past the rule.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QString directory = absolute.left(absolute.lastIndexOf(QLatin1Char('/')) + 1);
    if (directory.size() < 2)
        return refuse(directory);
    const QString system = Platform::WindowsDirectory();
    if (!system.isEmpty() && absolute.startsWith(system, Qt::CaseInsensitive))
        return refuse(system);
    const QString temp = Platform::TempDirectory();
    if (!temp.isEmpty() && absolute.startsWith(temp, Qt::CaseInsensitive))
        return refuse(temp);
    if (refusedDirectory)
        refusedDirectory->clear();
    return true;
}

bool CUeberwachungDlg::IsTemplate(const QString &path, QString *extension)
{
    QString ext = QFileInfo(path).suffix();
    if (extension)
        *extension = ext;
    return ext.remove(QLatin1Char('.')).compare(kTemplateExt, Qt::CaseInsensitive) == 0;
}

QString CUeberwachungDlg::ProposedFileName() const
{
    if (!m_sCurrentFile.isEmpty() && !IsTemplate(m_sCurrentFile))
        return m_sCurrentFile;
    // A restored data set proposes the file it belongs to.
    if (m_sCurrentFile.isEmpty() && !m_sRestoredFile.isEmpty() && !IsTemplate(m_sRestoredFile))
        return m_sRestoredFile;

    QString date = edit(IDC_UEBERWACHUNGSDATUM)->text();
    ValidateDate(date, true); // a valid date becomes YYYY.MM.DD
    date.remove(QLatin1Char('.'));

    QString kind, name;
    if (!ObjectKindCode().isEmpty()) {
        kind = TrimLeft(comboBox(IDC_OBJEKTART)->currentText());
        name = edit(IDC_BEZEICHNUNG)->text();
    } else {
        kind = QStringLiteral("WWO");
        name = edit(IDC_KENNZAHL)->text().remove(QLatin1Char('/'));
    }
    QString proposed = QStringLiteral("U_%1_%2_%3").arg(date, kind, name);
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        proposed.replace(c, QLatin1Char('_'));
    return proposed;
}

void CUeberwachungDlg::OnNew()
{
    if (!AskToSaveChanges())
        return;
    NewDataSet();
}

void CUeberwachungDlg::NewDataSet()
{
    SetCurrentFile(QString());
    m_sRestoredFile.clear();
    ResetGrids();
    ExchangeDocument::NewDataSet(DataDocument());
    ShowHeader();
    LoadSamplings();
    SetModified(false);
}

void CUeberwachungDlg::OnOpen()
{
    if (!AskToSaveChanges())
        return;
    FileDialogRequest request;
    request.sFilter = LoadString(IDS_FILTER_OEFFNEN);
    request.sDefaultExt = kDataSetExt;
    request.bMustExist = true;
    const FileDialogResult chosen = FileDialogs().getOpenFileName(this, request);
    if (chosen.bAccepted)
        OpenFile(chosen.sPath);
}

void CUeberwachungDlg::OpenFile(const QString &path)
{
    if (IsShownByOtherWindow(path)) {
        Messages().message(IDS_GELADEN_NICHT_LADEN, {path});
        return;
    }
    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_LADEN_AUS, {refused});
        return;
    }

    NewDataSet();

    Outcome opened;
    {
        CWaitCursor wait;
        // On failure the document holds a new empty data set again.
        opened = ExchangeDocument::OpenDataSet(DataDocument(), path);
    }
    if (!opened.ok()) {
        Messages().report(opened);
        ShowHeader();
        LoadSamplings();
        return;
    }
    ShowHeader();
    LoadSamplings();
    SetCurrentFile(path);
    SetModified(false);
}

void CUeberwachungDlg::OnSave()
{
    SaveToCurrentFile();
}

bool CUeberwachungDlg::SaveToCurrentFile()
{
    if (m_sCurrentFile.isEmpty())
        return SaveUnderNewName();
    QString refused;
    if (!DirectoryRule(m_sCurrentFile, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return false;
    }
    QString extension;
    if (IsTemplate(m_sCurrentFile, &extension)) {
        Messages().message(IDS_DATEIENDUNG_UNGUELTIG, {extension});
        return false;
    }
    {
        CWaitCursor wait;
        ExchangeDocument::WriteFile(DataDocument(), m_sCurrentFile);
    }
    m_pUndo->setSaved();
    SetModified(false);
    NoteWritten(9400, m_sCurrentFile);
    return true;
}

void CUeberwachungDlg::OnSaveAs()
{
    SaveUnderNewName();
}

bool CUeberwachungDlg::SaveUnderNewName()
{
    FileDialogRequest request;
    request.sTitle = LoadString(IDS_SPEICHERN_UNTER);
    request.sFilter = LoadString(IDS_FILTER_SPEICHERN);
    request.sDefaultExt = kDataSetExt;
    request.sProposedName = ProposedFileName();
    request.bConfirmOverwrite = true;
    const FileDialogResult chosen = FileDialogs().getSaveFileName(this, request);
    if (!chosen.bAccepted)
        return false;
    const QString path = chosen.sPath;

    if (IsShownByOtherWindow(path)) {
        Messages().message(IDS_GELADEN_NICHT_UEBERSCHREIBEN, {path});
        return false;
    }
    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return false;
    }
    QString extension;
    if (IsTemplate(path, &extension)) {
        Messages().message(IDS_DATEIENDUNG_UNGUELTIG, {extension});
        return false;
    }
    {
        CWaitCursor wait;
        ExchangeDocument::WriteFile(DataDocument(), path); // an error leaves title and file
    }
    m_pUndo->setSaved();
    SetCurrentFile(path);
    m_sRestoredFile.clear();
    SetModified(false);
    NoteWritten(9400, path);
    return true;
}

bool CUeberwachungDlg::ShellOpen(const QString &path, int *pError)
{
    const QFileInfo fi(path);
    int error = 0;
    if (!fi.exists())
        error = ENOENT;
    else if (!fi.isReadable())
        error = EACCES;
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
        error = ENOEXEC;
    if (pError)
        *pError = error;
    return error == 0;
}

void CUeberwachungDlg::OnHelp()
{
    CWaitCursor wait;
    // The help documents lie beside the program, named like it, and are tried in this order:
    // a ".doc" or ".pdf" an administrator put there goes to the desktop's program for it, the
    // ".htm" page (the one the program ships) shows in the program's own help window.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString base = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    const QString names[] = {base + QStringLiteral(".doc"), base + QStringLiteral(".htm"),
                             base + QStringLiteral(".pdf")};
    QString reasons;
    for (const QString &name : names) {
        int error = 0;
        QString why;
        const bool shown = name.endsWith(QLatin1String(".htm")) ? ReportModule::ShowHelp(name, this, &error, &why)
                                                                : ShellOpen(name, &error);
        if (shown)
            return;
        if (why.isEmpty())
            why = error == ENOEXEC ? LoadString(IDS_KEIN_DESKTOP_PROGRAMM) : Platform::SystemErrorText(error);
        // Each document with the reason why it did not show, not only the last one's.
        reasons += name + QStringLiteral("\n    => ") + why.simplified() + QLatin1Char('\n');
    }
    Messages().message(IDS_HILFE_NICHT_ANZEIGBAR, {reasons});
}

namespace {
// The filter of every file type first ("Alle Austauschdateien (*.mng *.dpn)"), so that a file
// of any kind is shown without choosing its type.
QString WithAllFilesFirst(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList patterns;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts.at(i).isEmpty(); i += 2)
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!patterns.contains(p.trimmed()))
                patterns << p.trimmed();
    if (patterns.size() < 2)
        return filter;
    return LoadString(9403) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")|")
         + patterns.join(QLatin1Char(';')) + QLatin1Char('|') + filter;
}
} // namespace

void CUeberwachungDlg::OnImport()
{
    if (!AskToSaveChanges())
        return;
    FileDialogRequest request;
    request.sTitle = LoadString(IDS_IMPORTIEREN);
    request.sFilter = WithAllFilesFirst(ExchangeFileTypes::FileTypeFilter(ReferenceData()));
    request.bMustExist = true;
    const FileDialogResult chosen = FileDialogs().getOpenFileName(this, request);
    if (!chosen.bAccepted)
        return;

    // An imported data set has no file.
    NewDataSet();
    Outcome imported;
    {
        CWaitCursor wait;
        imported = ExchangeImport::ImportExchangeFile(DataDocument(), chosen.sPath);
    }
    Messages().report(imported);
    ShowHeader();
    LoadSamplings();
    // Imported data are kept nowhere yet.
    if (imported.ok()) {
        m_pUndo->setUnsaved();
        SetModified(true);
    }
}
