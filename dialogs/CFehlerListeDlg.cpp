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
#include <QTableWidget>

using namespace ids;

namespace {

constexpr int kMsgPruefungErfolgreich = 500;

const char *const kColumnCaptions[CFehlerListeDlg::COL_COUNT] = {"Nr.", "Meldung", "Stelle"};

// A message text on one line: line breaks become blanks.
QString OneLine(QString text)
{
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
    if (m_nChosenRow < 0 || m_nChosenRow >= m_Faults.size())
        return CheckPlace();
    return m_Faults.at(m_nChosenRow).place;
}

namespace {
// The whole text of a fault: the filled message, or the description of an XML-services error.
QString FullText(const Outcome &o)
{
    return o.nMessage != 0 ? o.text() : o.sError;
}
} // namespace

QStringList CFehlerListeDlg::RowTexts(const CheckResult &fault)
{
    const Outcome &o = fault.outcome;
    const QString number = o.nMessage != 0 ? QString::number(o.nMessage) : QString();
    return {number, OneLine(FullText(o)), DescribeCheckPlace(fault.place)};
}

void CFehlerListeDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    CTemplateDialog::showEvent(event);
}

void CFehlerListeDlg::OnInitDialog()
{
    if (QLabel *count = label(IDC_ANZAHL))
        SetLabelText(count, QStringLiteral("%1 Fehler").arg(m_Faults.size())); // the list's name too

    QTableWidget *list = List();
    if (!list)
        return;
    list->setColumnCount(COL_COUNT);
    QStringList captions;
    for (const char *caption : kColumnCaptions)
        captions << QString::fromUtf8(caption);
    list->setHorizontalHeaderLabels(captions);
    list->setRowCount(int(m_Faults.size()));
    for (int row = 0; row < m_Faults.size(); ++row) {
        const QStringList texts = RowTexts(m_Faults.at(row));
        for (int col = 0; col < COL_COUNT; ++col) {
            auto *item = new QTableWidgetItem(texts.at(col));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (col == COL_MELDUNG)
                item->setToolTip(FullText(m_Faults.at(row).outcome)); // with its line breaks
            list->setItem(row, col, item);
        }
    }
    QHeaderView *header = list->horizontalHeader();
    header->setSectionResizeMode(COL_NUMMER, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_MELDUNG, QHeaderView::Stretch);
    header->setSectionResizeMode(COL_STELLE, QHeaderView::ResizeToContents);
    if (!m_Faults.isEmpty())
        list->selectRow(0);
    list->setFocus();
}

void CFehlerListeDlg::OnOK()
{
    const QTableWidget *list = List();
    const QModelIndexList selected = list ? list->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty())
        return;
    m_nChosenRow = selected.constFirst().row();
    QDialog::accept();
}

void CFehlerListeDlg::OnDoubleClicked(int row)
{
    if (QTableWidget *list = List())
        list->selectRow(row);
    OnOK();
}

bool CFehlerListeDlg::ShowAllFaults(const HeaderCheckInput &input, QWidget *parent, CheckPlace *chosen)
{
    QList<CheckResult> faults;
    {
        CWaitCursor wait;
        faults = CheckPlausibilityAll(input, DataDocument(), ReferenceData());
    }
    if (faults.isEmpty()) {
        Messages().message(kMsgPruefungErfolgreich);
        return false;
    }
    if (faults.size() == 1 && faults.constFirst().outcome.isError()) {
        Messages().showError(faults.constFirst().outcome.sError);
        return false;
    }
    CFehlerListeDlg dlg(faults, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (chosen)
        *chosen = dlg.ChosenPlace();
    return true;
}
