/*
 * Shows check results as table rows and turns the row the user picks into the place of that fault.
 * Row numbers double as indexes into m_Faults, so the table is rebuilt whenever that list changes.
 * The OK button and a double-click both end in OnOK, which either closes the dialog or, in panel
 * mode, emits placeChosen. ShowAllFaults covers the modal round from check to choice; SetPanel,
 * PlaceBeside and SetFaults serve the window that stays open.
 */
#include "dialogs/CFehlerListeDlg.h"

#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "ui/Accessibility.h"
#include "ui/ResourceIds.h"
#include "ui/WaitCursor.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

using namespace ids;

namespace {

constexpr int kMsgPruefungErfolgreich = 500;

// Stands in the order of the COL_ enum, since position in the array decides the column.
const char *const kColumnCaptions[CFehlerListeDlg::COL_COUNT] = {"Nr.", "Meldung", "Stelle"};

// A message text on one line: line breaks become blanks.
QString OneLine(QString text)
{
    // The pair goes first: replaced singly, CR LF would leave two blanks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

CFehlerListeDlg::CFehlerListeDlg(const QList<CheckResult> &faults, QWidget *parent)
    : CTemplateDialog(IDD, parent), m_Faults(faults)
{
    if (QAbstractButton *ok = button(IDOK))
        connect(ok, &QAbstractButton::clicked, this, &CFehlerListeDlg::accept);
    if (QAbstractButton *cancel = button(IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, &CFehlerListeDlg::reject);
    if (QTableWidget *list = List()) {
        connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDoubleClicked(row); });
        // Tab moves between the cells; Ctrl+Tab, and Tab at either end, go on to the buttons.
        LeaveTableAtItsEnds(list);
    }
}

QTableWidget *CFehlerListeDlg::List() const
{
    return listView(IDC_LISTE);
}

CheckPlace CFehlerListeDlg::ChosenPlace() const
{
    // Covers -1 and also a row chosen from an earlier, longer list, because SetFaults leaves
    // m_nChosenRow as it is.
    if (m_nChosenRow < 0 || m_nChosenRow >= m_Faults.size())
        return CheckPlace();
    return m_Faults.at(m_nChosenRow).place;
}

namespace {
// The whole text of a fault: the filled message, or the description of an XML-services error.
QString FullText(const Outcome &o)
{
    // Message number 0 marks an outcome that carries only sError.
    return o.nMessage != 0 ? o.text() : o.sError;
}
} // namespace

QStringList CFehlerListeDlg::RowTexts(const CheckResult &fault)
{
    const Outcome &o = fault.outcome;
    const QString number = o.nMessage != 0 ? QString::number(o.nMessage) : QString();
    return {number, OneLine(FullText(o)), PlaceName(fault.place)};
}

QString CFehlerListeDlg::PlaceName(const CheckPlace &place)
{
    // The captions without the " *" that marks a mandatory field.
    const auto plain = [](QString caption) {
        // Trimmed before and after the chop: " Datum * " becomes "Datum *", then "Datum ", then
        // "Datum".
        caption = caption.trimmed();
        if (caption.endsWith(QLatin1Char('*')))
            caption.chop(1);
        return caption.trimmed();
    };
    switch (place.kind) {
    case CheckPlace::Kind::Header:
        return plain(HeaderControlLabel(place.nControl));
    case CheckPlace::Kind::Sampling:
        // Places count rows from 0, the texts from 1, so nSamplingRow 0 reads as 1.
        return FormatMessage(9692, {QString::number(place.nSamplingRow + 1), plain(SamplingColumnCaption(place.nSamplingColumn))});
    case CheckPlace::Kind::Value:
        return FormatMessage(9693, {QString::number(place.nSamplingRow + 1), QString::number(place.nValueRow + 1),
                                    plain(ValueColumnCaption(place.nValueColumn))});
    case CheckPlace::Kind::None:
        break;
    }
    return QString();
}

void CFehlerListeDlg::OnInitDialog()
{
    QTableWidget *list = List();
    if (!list)
        return;
    list->setColumnCount(COL_COUNT);
    QStringList captions;
    for (const char *caption : kColumnCaptions)
        captions << QString::fromUtf8(caption);
    list->setHorizontalHeaderLabels(captions);
    // Messages are never cut: they wrap, and each row is as high as its text.
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView *header = list->horizontalHeader();
    header->setSectionResizeMode(COL_NUMMER, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_MELDUNG, QHeaderView::Stretch);
    header->setSectionResizeMode(COL_STELLE, QHeaderView::ResizeToContents);
    // Needs the column count set above, as items can only be placed in existing columns.
    FillList();
    // With a row selected from the start, OK has something to take at once.
    if (!m_Faults.isEmpty())
        list->selectRow(0);
    list->setFocus();
}

void CFehlerListeDlg::SetFaults(const QList<CheckResult> &faults)
{
    QTableWidget *list = List();
    // The old place is read before m_Faults is replaced, since the selected row number means
    // something only in the old list.
    CheckPlace selected;
    const QModelIndexList rows = list ? list->selectionModel()->selectedRows() : QModelIndexList();
    if (!rows.isEmpty() && rows.constFirst().row() < m_Faults.size())
        selected = m_Faults.at(rows.constFirst().row()).place;
    m_Faults = faults;
    if (!IsInitDone())
        return; // filled when first shown
    FillList();
    if (!list || m_Faults.isEmpty())
        return;
    // Row 0 is the fallback when the old place has no fault any more. If several faults share the
    // place, the first wins: a selection in row 3 whose place now appears in rows 1 and 2 moves to
    // row 1.
    int row = 0;
    for (int i = 0; i < m_Faults.size(); ++i)
        if (m_Faults.at(i).place == selected) {
            row = i;
            break;
        }
    list->selectRow(row);
}

void CFehlerListeDlg::FillList()
{
    if (QLabel *count = label(IDC_ANZAHL)) {
        if (m_Faults.isEmpty())
            SetLabelText(count, LoadString(9684)); // the list's name too
        else
            SetLabelText(count, m_Faults.size() == 1 ? LoadString(9685) : FormatMessage(9686, {QString::number(m_Faults.size())}));
    }
    QTableWidget *list = List();
    if (!list)
        return;
    // Removes the old items but keeps the header captions set in OnInitDialog.
    list->clearContents();
    list->setRowCount(int(m_Faults.size()));
    for (int row = 0; row < m_Faults.size(); ++row) {
        const QStringList texts = RowTexts(m_Faults.at(row));
        for (int col = 0; col < COL_COUNT; ++col) {
            auto *item = new QTableWidgetItem(texts.at(col));
            // Leaving out the editable flag keeps a double-click from opening a cell editor, so it
            // only chooses the row.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (col == COL_MELDUNG)
                item->setToolTip(FullText(m_Faults.at(row).outcome)); // with its line breaks
            list->setItem(row, col, item);
        }
    }
}

void CFehlerListeDlg::SetPanel()
{
    m_bPanel = true;
    setModal(false);
    // Replaces the whole set of window flags. Qt hides a visible window when its flags change, so
    // call this before showing the panel.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
}

void CFehlerListeDlg::PlaceBeside(const QWidget *form)
{
    if (!form)
        return;
    const QRect frame = form->frameGeometry();
    const QScreen *screen = form->screen();
    const QRect avail = screen ? screen->availableGeometry() : frame;
    // Falls back to the size hint while the window has no size of its own yet.
    const QSize size = frameGeometry().size().isEmpty() ? sizeHint() : frameGeometry().size();
    QPoint at(frame.right() + 1, frame.top());
    // With a screen from 0 to 1919 and a list 400 wide, a form at 100 with width 800 puts the list
    // at 900. A form at 1000 with width 800 would need 1800 to 2200, so the list goes left to 600.
    // A form at 100 with width 1700 has room on neither side, and the list ends at the screen's
    // edge, from 1520.
    if (at.x() + size.width() > avail.right() + 1)
        at.setX(frame.left() - size.width() >= avail.left() ? frame.left() - size.width()
                                                             : avail.right() + 1 - size.width());
    at.setX(qMax(at.x(), avail.left()));
    // The inner qMax keeps the upper bound from falling below the lower one when the window is
    // taller than the screen; its top edge then stays visible.
    at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() + 1 - size.height())));
    move(at);
}

void CFehlerListeDlg::OnOK()
{
    const QTableWidget *list = List();
    const QModelIndexList selected = list ? list->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty())
        return;
    m_nChosenRow = selected.constFirst().row();
    if (m_bPanel) {
        // The list stays open, so each further choice emits again.
        emit placeChosen(ChosenPlace());
        return;
    }
    // Named with its class because accept() is overridden to call OnOK and would recurse.
    QDialog::accept();
}

void CFehlerListeDlg::OnDoubleClicked(int row)
{
    // OnOK reads the selection, not a row argument, so the clicked row must be selected first.
    if (QTableWidget *list = List())
        list->selectRow(row);
    OnOK();
}

bool CFehlerListeDlg::ShowAllFaults(const HeaderCheckInput &input, QWidget *parent, CheckPlace *chosen)
{
    QList<CheckResult> faults;
    {
        // The inner block ends the wait cursor before a message or the list appears.
        CWaitCursor wait;
        faults = CheckPlausibilityAll(input, DataDocument(), ReferenceData());
    }
    if (faults.isEmpty()) {
        Messages().message(kMsgPruefungErfolgreich);
        return false;
    }
    // Only a single error gets the box; an error among other faults becomes a row with an empty
    // number.
    if (faults.size() == 1 && faults.constFirst().outcome.isError()) {
        Messages().showError(faults.constFirst().outcome.sError);
        return false;
    }
    CFehlerListeDlg dlg(faults, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Written only after a choice; on every false return the caller's value is untouched.
    if (chosen)
        *chosen = dlg.ChosenPlace();
    return true;
}
