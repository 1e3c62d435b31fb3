/*
 * Turns tab-separated clipboard text into rows for a sampling, with the user deciding which column
 * feeds which attribute. A refresh pastes the text into a hidden edit, splits it and fills the
 * table, whose header items hold the assignments. Header clicks and keys only remember a column
 * and open the menu; the chosen entry then reaches OnCommand, which changes the assignments and
 * re-evaluates the OK button. On OK the cells and assignments are read back from the table widget,
 * not from the stored split text, and handed to ImportRows.
 */
#include "dialogs/CZwischenablageImportDlg.h"

#include "document/Messages.h"
#include "ui/Accessibility.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextDocument>

using namespace ids;
using namespace ClipboardImport;

namespace {

// The strip of three 10 x 10 images: plus sign, cross, check mark.
constexpr int kImageSize = 10;
const char *const kImageStrip = ":/icons/ZUORDNUNG.png";
// Extra width of every column beyond its header or widest cell.
constexpr int kColumnPadding = 10;
// Header items keep their column's assignment under this role.
constexpr int kAssignmentRole = Qt::UserRole + 1;

} // namespace

CZwischenablageImportDlg::CZwischenablageImportDlg(const xml::Element &probenahme, QWidget *parent)
    : CTemplateDialog(IDD, parent), m_Probenahme(probenahme)
{
    if (QAbstractButton *ok = button(IDOK))
        connect(ok, &QAbstractButton::clicked, this, &CZwischenablageImportDlg::accept);
    if (QAbstractButton *cancel = button(IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, &CZwischenablageImportDlg::reject);
    if (QAbstractButton *refresh = button(IDC_AKTUALISIEREN)) {
        // OnCommand goes first so that a column remembered from an earlier menu is dropped before
        // the table is rebuilt.
        connect(refresh, &QAbstractButton::clicked, this, [this] {
            OnCommand(IDC_AKTUALISIEREN);
            OnRefresh();
        });
    }
    for (int id : {int(IDC_KOMMA), int(IDC_PUNKT)})
        if (QAbstractButton *radio = button(id))
            connect(radio, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    if (QRadioButton *komma = radioButton(IDC_KOMMA))
        komma->setChecked(true);
    // Tab moves between the cells; Ctrl+Tab, and Tab at either end, go on to the dialog.
    LeaveTableAtItsEnds(table());
    SetMode(m_Mode);
    if (QCheckBox *titles = checkBox(IDC_UEBERSCHRIFTEN)) {
        // toggled also fires when the code sets the box, so the greying follows every change.
        // clicked fires for user actions alone, which keeps m_bTitlesChosen false while the dialog
        // itself ticks the box.
        connect(titles, &QAbstractButton::toggled, this, [this] { ShowTitleRow(); });
        connect(titles, &QAbstractButton::clicked, this, [this] { m_bTitlesChosen = true; });
    }

    // How many values the sampling holds, so that nobody replaces them unawares.
    const int nValues = ValueCount(m_Probenahme);
    // Separate texts for none, one and several values; only the last takes the number as an
    // argument.
    const QString count = nValues == 0 ? FormatMessage(9150)
        : nValues == 1                 ? FormatMessage(9151)
                                       : FormatMessage(9152, {QString::number(nValues)});
    setControlText(IDC_ANZAHL, count);
}

void CZwischenablageImportDlg::SetMode(ClipboardImport::Mode mode)
{
    m_Mode = mode;
    if (QRadioButton *r = radioButton(mode == ClipboardImport::Mode::Append ? IDC_ANHAENGEN : IDC_ERSETZEN))
        r->setChecked(true);
}

ClipboardImport::Mode CZwischenablageImportDlg::ChosenMode() const
{
    const QRadioButton *append = radioButton(IDC_ANHAENGEN);
    // Without the append button the answer is Replace.
    return append && append->isChecked() ? ClipboardImport::Mode::Append : ClipboardImport::Mode::Replace;
}

bool CZwischenablageImportDlg::FirstRowIsTitles() const
{
    const QCheckBox *titles = checkBox(IDC_UEBERSCHRIFTEN);
    // A disabled box counts as unticked. OnRefresh disables it for an empty table, so a tick left
    // there has no effect.
    return titles && titles->isEnabled() && titles->isChecked();
}

// The title row is shown greyed while it is not taken over.
void CZwischenablageImportDlg::ShowTitleRow()
{
    QTableWidget *t = table();
    if (!t || t->rowCount() == 0)
        return;
    const QBrush brush = FirstRowIsTitles() ? palette().brush(QPalette::Disabled, QPalette::Text)
                                            : palette().brush(QPalette::Active, QPalette::Text);
    for (int c = 0; c < t->columnCount(); ++c)
        if (QTableWidgetItem *item = t->item(0, c))
            item->setForeground(brush);
}

CZwischenablageImportDlg::~CZwischenablageImportDlg() = default;

int CZwischenablageImportDlg::exec()
{
    // setResult keeps result() in step with the value returned here, since the base class exec is
    // skipped.
    if (m_Probenahme.isNull()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CTemplateDialog::exec();
}

QTableWidget *CZwischenablageImportDlg::table() const
{
    return listView(IDC_LISTE);
}

QList<int> CZwischenablageImportDlg::columnAssignments() const
{
    QList<int> out;
    if (QTableWidget *t = table()) {
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem *h = t->horizontalHeaderItem(c);
            // A column without a header item counts as not taken over, so the list has one entry
            // per table column.
            out.append(h ? h->data(kAssignmentRole).toInt() : int(kNichtUebernehmen));
        }
    }
    return out;
}

void CZwischenablageImportDlg::OnInitDialog()
{
    if (QTableWidget *t = table()) {
        t->setShowGrid(true);
        // Rows are shown, never selected.
        t->setSelectionMode(QAbstractItemView::NoSelection);
        // Row order matters: row 0 may be the title row, and OnOK passes the rows on in the order
        // shown.
        t->setSortingEnabled(false);
        t->horizontalHeader()->setSectionsClickable(true);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        t->horizontalHeader()->setIconSize(QSize(kImageSize, kImageSize));
        connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &CZwischenablageImportDlg::OnColumnClick);
        // By keyboard: the menu key, Shift+F10 or Space on a cell opens the same menu for the
        // current cell's column, below its header.
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10),
                                        QKeySequence(Qt::Key_Space)}) {
            // This context lets the keys work while the table or one of its child widgets has the
            // focus, and not elsewhere in the dialog.
            auto *shortcut = new QShortcut(key, t, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, t] {
                // With no current cell the menu is meant for column 0; an empty table fails the
                // range check below and opens nothing.
                const int nColumn = t->currentIndex().isValid() ? t->currentIndex().column() : 0;
                if (nColumn < 0 || nColumn >= t->columnCount() || !m_pMenu)
                    return;
                // Must be set before an entry is chosen, because OnCommand takes the target column
                // from here.
                m_nClickedColumn = nColumn;
                QHeaderView *h = t->horizontalHeader();
                // The viewport position allows for horizontal scrolling, so the menu's left edge
                // meets the column as it is displayed.
                m_pMenu->popup(h->viewport()->mapToGlobal(QPoint(h->sectionViewportPosition(nColumn), h->height())));
            });
        }
    }

    const QPixmap strip(QString::fromLatin1(kImageStrip));
    // Image i starts at x = i * 10: the cross (1) covers pixels 10 to 19. The order must match the
    // IMAGE_ constants.
    for (int i = 0; i < 3; ++i)
        m_Images[i] = QIcon(strip.copy(i * kImageSize, 0, kImageSize, kImageSize));

    m_pMenu = new QMenu(this);
    // Relies on the assignment numbers from kParameter to kProbenvorbehandlung being consecutive.
    // Each number travels as the action's data and becomes the command number.
    for (int a = kParameter; a <= kProbenvorbehandlung; ++a)
        m_pMenu->addAction(AssignmentLabel(a))->setData(a);
    m_pMenu->addSeparator();
    m_pMenu->addAction(AssignmentLabel(kNichtUebernehmen))->setData(int(kNichtUebernehmen));
    connect(m_pMenu, &QMenu::triggered, this, [this](QAction *action) { OnCommand(action->data().toInt()); });

    // Comes last because filling the table sets header icons from m_Images.
    OnRefresh();
}

QString CZwischenablageImportDlg::AssignmentLabel(int nAssignment) const
{
    // The labels are the texts of the hidden static controls 1060 to 1064.
    return controlText(nAssignment);
}

void CZwischenablageImportDlg::OnRefresh()
{
    QString text;
    if (QPlainTextEdit *edit = multiLineEdit(IDC_CLIPBOARD_EDIT)) {
        // paste() inserts at the cursor, so text from the previous refresh has to go first. If
        // nothing can be pasted, the text stays empty.
        edit->clear();
        edit->paste();
        // Raw text: keeps non-breaking spaces; paragraph breaks become line feeds.
        text = edit->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    const Table rows = SplitText(text);
    m_Table = rows;
    // New text makes an earlier decision about the title row obsolete, so automatic detection
    // applies again.
    m_bTitlesChosen = false;

    QTableWidget *t = table();
    if (!t)
        return;
    m_nClickedColumn = -1;
    t->setUpdatesEnabled(false);
    // Also removes the header items, so SetAssignment creates new ones. The column count has to be
    // set before that, as SetAssignment ignores columns outside the table.
    t->clear();
    t->setRowCount(0);
    t->setColumnCount(rows.nColumns);
    const QList<int> assignments = DefaultAssignments(rows.nColumns);
    for (int c = 0; c < rows.nColumns; ++c)
        SetAssignment(c, assignments.at(c));
    t->setRowCount(int(rows.rows.size()));
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QStringList &fields = rows.rows.at(r);
        // A row with fewer fields than the table has columns leaves cells without an item; OnOK
        // reads those as empty text.
        for (int c = 0; c < fields.size(); ++c) {
            auto *item = new QTableWidgetItem(fields.at(c));
            // Enabled alone means that the cells can be neither edited nor selected.
            item->setFlags(Qt::ItemIsEnabled);
            t->setItem(r, c, item);
        }
    }
    t->setUpdatesEnabled(true);
    // A first row of column titles is offered as such.
    if (QCheckBox *titles = checkBox(IDC_UEBERSCHRIFTEN)) {
        titles->setEnabled(!rows.rows.isEmpty());
        titles->setChecked(FirstRowIsHeader(rows, assignments));
    }
    // Called directly because toggled stays silent when the tick does not change, while the new
    // items still need their colour.
    ShowTitleRow();
    AutoSizeColumns();
    UpdateOkButton();
}

void CZwischenablageImportDlg::SetAssignment(int nColumn, int nAssignment)
{
    QTableWidget *t = table();
    if (!t || nColumn < 0 || nColumn >= t->columnCount())
        return;
    QTableWidgetItem *h = t->horizontalHeaderItem(nColumn);
    if (!h) {
        h = new QTableWidgetItem;
        t->setHorizontalHeaderItem(nColumn, h);
    }
    h->setData(kAssignmentRole, nAssignment);
    if (nAssignment == kNichtUebernehmen) {
        h->setText(QString());
        h->setIcon(m_Images[IMAGE_CROSS]);
    } else {
        h->setText(AssignmentLabel(nAssignment));
        h->setIcon(m_Images[IMAGE_PLUS]);
    }
}

void CZwischenablageImportDlg::AutoSizeColumns()
{
    QTableWidget *t = table();
    if (!t)
        return;
    for (int c = 0; c < t->columnCount(); ++c) {
        // The larger of header and widest cell.
        t->resizeColumnToContents(c);
        // Called again, this does not add up: the column is first fitted to its contents, then
        // widened by the padding.
        t->setColumnWidth(c, t->columnWidth(c) + kColumnPadding);
    }
}

void CZwischenablageImportDlg::UpdateOkButton()
{
    if (QPushButton *ok = pushButton(IDOK))
        ok->setEnabled(HasParameterColumn(columnAssignments()));
}

void CZwischenablageImportDlg::OnColumnClick(int nColumn)
{
    m_nClickedColumn = nColumn;
    if (m_pMenu)
        m_pMenu->popup(QCursor::pos());
}

void CZwischenablageImportDlg::OnCommand(int nID)
{
    const int nColumn = m_nClickedColumn;
    // Cleared for every command, so a column whose menu was closed without a choice cannot be hit
    // by a later one.
    m_nClickedColumn = -1;
    QTableWidget *t = table();
    if (t && nColumn >= 0 && nColumn < t->columnCount() && IsAssignment(nID)) {
        QList<int> assignments = columnAssignments();
        // Assign may alter other columns too. Comparing with the old list limits the header
        // updates to the changed columns and the chosen one.
        const QList<int> before = assignments;
        Assign(assignments, nColumn, nID);
        for (int c = 0; c < assignments.size(); ++c)
            if (c == nColumn || assignments.at(c) != before.at(c))
                SetAssignment(c, assignments.at(c));
        // Whether the first row holds titles depends on where the values are.
        if (QCheckBox *titles = checkBox(IDC_UEBERSCHRIFTEN); titles && !m_bTitlesChosen)
            titles->setChecked(FirstRowIsHeader(m_Table, assignments));
        AutoSizeColumns();
    }
    UpdateOkButton();
}

void CZwischenablageImportDlg::accept()
{
    // Brings the OK button up to date with the assignments before its state is tested below.
    OnCommand(IDOK);
    // Enter reaches the default button even while it is disabled by the Parameter rule.
    if (QPushButton *ok = pushButton(IDOK); ok && !ok->isEnabled())
        return;
    OnOK();
}

void CZwischenablageImportDlg::reject()
{
    OnCommand(IDCANCEL);
    CTemplateDialog::reject();
}

void CZwischenablageImportDlg::OnOK()
{
    QRadioButton *punkt = radioButton(IDC_PUNKT);
    m_nTrennzeichen = punkt && punkt->isChecked() ? 1 : 0;
    const Separators sep = m_nTrennzeichen == 1 ? Separators::DecimalPoint : Separators::DecimalComma;
    // Turns the list around: from an assignment for each column to a column for each attribute, as
    // ImportRows takes it.
    const std::array<int, kAttributeCount> columns = AttributeColumns(columnAssignments());

    QList<QStringList> rows;
    if (QTableWidget *t = table()) {
        rows.reserve(t->rowCount());
        // Starts behind the title row when there is one: five table rows with titles give four
        // rows to import.
        for (int r = FirstRowIsTitles() ? 1 : 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c) {
                const QTableWidgetItem *item = t->item(r, c);
                // Missing items become empty strings, so each row has a cell for every column and
                // the column numbers stay valid as indexes.
                cells.append(item ? item->text() : QString());
            }
            rows.append(cells);
        }
    }

    m_Mode = ChosenMode();
    const Outcome outcome = ImportRows(m_Probenahme, rows, columns, sep, m_Mode);
    // Returning before the base class accept keeps the dialog open with its table and assignments
    // as they were.
    if (!outcome.ok()) {
        // The sampling keeps its old values; the user may try again or cancel.
        Messages().report(outcome);
        return;
    }
    CTemplateDialog::accept();
}
