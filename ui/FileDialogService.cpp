/*
 * Asks the user for a file to open or save, and turns filter strings of the form
 * "text|pattern|text|pattern" into what Qt's dialog needs. FileDialogs yields the service set by
 * SetFileDialogService or else the built-in Qt one, whose two methods both end in runDialog. That
 * sets up the dialog from the request, runs it modally and returns the path and filter index.
 * Filter indexes count from 0 and mean the same pair in QtNameFilters, FilterExtension and the
 * result.
 */
#include "ui/FileDialogService.h"

#include "document/Messages.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTimer>

namespace {

// Not owned: a service that is set must live until it is replaced or set back to null, which
// brings back the built-in one.
IFileDialogService *g_pFileDialogService = nullptr;

// The dialog's file list with the dates of the program's language ("24.12.2024 18:30"),
// whatever language the system is set to.
class CGermanDatesModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 3 of QFileSystemModel is the modification date. The index belongs to this proxy,
        // so it is mapped before the file model is asked; an invalid time falls through to the
        // model's own text.
        if (role == Qt::DisplayRole && index.column() == 3)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QDateTime time = files->lastModified(mapToSource(index));
                if (time.isValid())
                    return QLocale(QLocale::German, QLocale::Germany).toString(time, QStringLiteral("dd.MM.yyyy HH:mm"));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// "*.*" means every file, also one whose name has no dot, as on the platform the filters
// were written for; the file model matches it literally, so it gets "*" instead.
void MatchAllFilesForStarDotStar(QFileDialog &dlg, const QString &nameFilter)
{
    // The last pair of parentheses holds the patterns, since QtNameFilters puts them at the end;
    // the text before may have parentheses of its own.
    const int open = int(nameFilter.lastIndexOf(QLatin1Char('(')));
    const int close = int(nameFilter.lastIndexOf(QLatin1Char(')')));
    if (open < 0 || close < open)
        return;
    QStringList patterns = nameFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!patterns.contains(QStringLiteral("*.*")))
        return;
    patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
    for (QFileSystemModel *model : dlg.findChildren<QFileSystemModel *>())
        model->setNameFilters(patterns);
}

FileDialogResult runDialog(QWidget *parent, const FileDialogRequest &r, bool save)
{
    QFileDialog dlg(parent);
    dlg.setProxyModel(new CGermanDatesModel(&dlg));
    dlg.setWindowTitle(!r.sTitle.isEmpty() ? r.sTitle
                                           : (save ? LoadString(104) : LoadString(9682)));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : (r.bMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (save && !r.bConfirmOverwrite)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = QtNameFilters(r.sFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // An index out of range is clamped: with 3 filters, 5 selects the last and -1 the first.
        dlg.selectNameFilter(filters.value(qBound(0, r.nFilterIndex, int(filters.size()) - 1)));
        // Once the dialog runs (it sets the filter of the first type again while it starts),
        // and whenever the user chooses a type.
        QTimer::singleShot(0, &dlg, [&dlg] { MatchAllFilesForStarDotStar(dlg, dlg.selectedNameFilter()); });
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                         [&dlg](const QString &filter) { MatchAllFilesForStarDotStar(dlg, filter); });
    }
    if (!r.sDefaultExt.isEmpty()) {
        dlg.setDefaultSuffix(r.sDefaultExt);
    } else if (save && !filters.isEmpty()) {
        // Without a default extension a name typed without one gets the chosen type's.
        dlg.setDefaultSuffix(FilterExtension(r.sFilter, qBound(0, r.nFilterIndex, int(filters.size()) - 1)));
        // Capturing r by reference holds because exec() ends before runDialog returns. A type
        // without one plain extension, such as "*.*", sets an empty suffix, so nothing is appended
        // to the name.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &r, filters](const QString &filter) {
            dlg.setDefaultSuffix(FilterExtension(r.sFilter, qMax(0, int(filters.indexOf(filter)))));
        });
    }
    QString directory = r.sDirectory;
    QString proposed = r.sProposedName;
    if (!proposed.isEmpty()) {
        const QFileInfo fi(proposed);
        // A proposed "C:/data/a.xml" opens "C:/data" with "a.xml" filled in, unless the request
        // names a directory itself.
        if (proposed.contains(QLatin1Char('/')) && directory.isEmpty()) {
            directory = fi.absolutePath();
            proposed = fi.fileName();
        }
    }
    if (!directory.isEmpty())
        dlg.setDirectory(directory);
    if (!proposed.isEmpty())
        dlg.selectFile(proposed);

    // An arrow is laid over an active wait cursor while the dialog takes input. The answer is kept
    // in a variable so that push and pop on Qt's cursor stack stay paired.
    const bool waiting = CWaitCursor::ActiveCount() > 0;
    if (waiting)
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const int rc = dlg.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();

    FileDialogResult result;
    if (rc != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return result;
    result.bAccepted = true;
    result.sPath = dlg.selectedFiles().constFirst();
    result.nFilterIndex = qMax(0, int(filters.indexOf(dlg.selectedNameFilter())));
    return result;
}

} // namespace

FileDialogResult CQtFileDialogService::getOpenFileName(QWidget *parent, const FileDialogRequest &request)
{
    return runDialog(parent, request, false);
}

FileDialogResult CQtFileDialogService::getSaveFileName(QWidget *parent, const FileDialogRequest &request)
{
    return runDialog(parent, request, true);
}

IFileDialogService &FileDialogs()
{
    static CQtFileDialogService platform;
    return g_pFileDialogService ? *g_pFileDialogService : platform;
}

void SetFileDialogService(IFileDialogService *service)
{
    g_pFileDialogService = service;
}

QStringList QtNameFilters(const QString &classicFilter)
{
    QStringList parts = classicFilter.split(QLatin1Char('|'));
    while (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    QStringList out;
    // One entry per complete pair; a last text without pattern is dropped. "Pics|*.jpg;*.png|All
    // (*.*)|*.*" gives "Pics (*.jpg *.png)" and "All (*.*)", the latter unchanged because it
    // already ends with its patterns.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        out.append(text.endsWith(suffix) ? text : QStringLiteral("%1 %2").arg(text, suffix));
    }
    return out;
}

QString FilterExtension(const QString &classicFilter, int index)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    // Patterns sit at the odd places: index 0 reads part 1, index 1 part 3. There "*.txt" gives
    // "txt", while "*.jpg;*.png" and "*.*" give an empty string because they name no single
    // extension.
    const int i = 2 * index + 1;
    if (index < 0 || i >= parts.size())
        return QString();
    const QString pattern = parts.at(i).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")))
        return QString();
    const QString ext = pattern.mid(2);
    for (const QChar c : ext)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char(';') || c.isSpace())
            return QString();
    return ext;
}

QString WithFilterExtension(const QString &path, const QString &classicFilter, int index)
{
    const QString ext = FilterExtension(classicFilter, index);
    // A suffix already there is kept, even one the filter does not list: with "*.txt" chosen, "a"
    // becomes "a.txt" and "a.dat" stays.
    if (ext.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}
