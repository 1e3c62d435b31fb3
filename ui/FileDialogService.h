#pragma once
// The open and save dialogs of the program behind a replaceable service, so that commands can
// be tested without a modal dialog: tests install a recorder that answers as told.
//
// Filters are written in the classic notation of pairs separated by vertical bars, ending with
// two bars: "Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||".

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest
{
    QString sTitle;              // "" : the platform's title ("Öffnen" / "Speichern unter")
    QString sFilter;             // pairs "text|patterns|...||"
    int nFilterIndex = 0;        // filter selected when the dialog opens (0 = first)
    QString sDefaultExt;         // appended when the typed name has no extension; without dot
    QString sProposedName;       // file name (or full path) shown in the name field
    QString sDirectory;          // folder shown first; "" : the platform's choice
    bool bMustExist = true;      // open: only existing files
    bool bConfirmOverwrite = true; // save: ask before replacing an existing file
};

struct FileDialogResult
{
    bool bAccepted = false;      // false when the user cancelled
    QString sPath;               // full path of the chosen file
    int nFilterIndex = 0;        // filter chosen by the user (0 = first)
};

class IFileDialogService
{
public:
    virtual ~IFileDialogService() = default;
    virtual FileDialogResult getOpenFileName(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual FileDialogResult getSaveFileName(QWidget *parent, const FileDialogRequest &request) = 0;
};

// The platform dialogs (QFileDialog).
class CQtFileDialogService : public IFileDialogService
{
public:
    FileDialogResult getOpenFileName(QWidget *parent, const FileDialogRequest &request) override;
    FileDialogResult getSaveFileName(QWidget *parent, const FileDialogRequest &request) override;
};

// The process-wide file-dialog service: the platform dialogs unless another one is set.
IFileDialogService &FileDialogs();
void SetFileDialogService(IFileDialogService *service);

// The extension of the file type at `index` of a classic filter: "wva" for "...|*.wva|...";
// "" when its pattern names no single extension ("*.*", "*", several patterns).
QString FilterExtension(const QString &classicFilter, int index);
// A save dialog without default extension appends the extension of the chosen file type to a
// name given without one; this does the same for a chosen path.
QString WithFilterExtension(const QString &path, const QString &classicFilter, int index);

// The classic filter notation as Qt name filters, one per pair: "text (patterns)" — the text
// unchanged when it already ends with the patterns in parentheses.
QStringList QtNameFilters(const QString &classicFilter);
