// The row commands of the main form, given with the mouse on the real buttons beside the
// grids: moving samplings and values up and down (document and grid together, and what a
// saved file holds afterwards), deleting rows of either grid, copying a sampling with all its
// values under new identifiers, and the search of the values grid that opens the parameter
// search or the sub-key dialog after the current column. Also the tooltip of every bitmap
// button.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"

#include "ui/Platform.h"
#include "dialogs/CParameterSucheDlg.h"
#include "dialogs/CUnterschluesselDlg.h"
#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/BitmapButton.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/ResourceIds.h"
#include "ui/ToolTipCtrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace ids;

namespace {

const QString kID = QStringLiteral("ID");
// The attribute that tells the elements of the fixture apart.
const QString kSamplingKey = QStringLiteral("Name_der_Mess_und_Probenahmestelle");
const QString kValueKey = QStringLiteral("Parameter");

QList<xml::Element> Samplings()
{
    return childrenNamed(DataDocument().documentElement(), QStringLiteral("P"));
}

QStringList attributeOf(const QList<xml::Element> &elements, const QString &name)
{
    QStringList values;
    for (const xml::Element &e : elements)
        values << e.getAttribute(name);
    return values;
}

// Every ID of the data document, in document order.
QStringList allIDs()
{
    QStringList ids;
    for (const xml::Element &e : DataDocument().selectNodes(QStringLiteral("//*")).elements())
        if (e.hasAttribute(kID))
            ids << e.getAttribute(kID);
    return ids;
}

QStringList column(const CEditListCtrl *grid, int col)
{
    QStringList texts;
    for (int r = 0; r < grid->GetRowCount(); ++r)
        texts << grid->GetItemText(r, col);
    return texts;
}

QStringList runningNumbers(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QString::number(i);
    return numbers;
}

QStringList itemIDs(const CEditListCtrl *grid)
{
    QStringList ids;
    for (int r = 0; r < grid->GetRowCount(); ++r)
        ids << QString::number(grid->GetItemData(r));
    return ids;
}

QPoint cellCenter(CEditListCtrl *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

void clickCell(CEditListCtrl *grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(grid, row, col));
}

// The text field of a cell's editor (the edit field of a combo box).
QLineEdit *editorField(CEditListCtrl *grid, int col)
{
    QWidget *editor = grid->GetEditor(col);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->lineEdit();
    return qobject_cast<QLineEdit *>(editor);
}

QString editorText(CEditListCtrl *grid, int col)
{
    QWidget *editor = grid->GetEditor(col);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    return QString();
}

// Opens a cell with the mouse and types into its editor, which holds the cell's text selected.
void typeIntoCell(CEditListCtrl *grid, int row, int col, const QString &text)
{
    clickCell(grid, row, col);
    QCOMPARE(grid->GetCurRow(), row);
    QCOMPARE(grid->GetCurCol(), col);
    QLineEdit *field = editorField(grid, col);
    QVERIFY(field && field->isVisible());
    QTest::keyClicks(field, text);
}

// The names of the samplings in document order.
QStringList samplingKeys()
{
    return attributeOf(Samplings(), kSamplingKey);
}

} // namespace

class TestRowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bitmapButtons_data();
    void bitmapButtons();

    void moveRows_data();
    void moveRows();
    void moveSamplingTwiceThenSave();
    void upOnAnEmptyLastRow();

    void deleteSampling_data();
    void deleteSampling();
    void deleteValue_data();
    void deleteValue();

    void copySampling();
    void copyWithoutSelection();

    void find_data();
    void find();

private:
    std::unique_ptr<CUeberwachungDlg> openForm();
    void clickButton(int id);
    // Clicks a sampling's row; the values grid then shows its values.
    void selectSampling(int row);

    QTemporaryDir m_Dir;
    CUeberwachungDlg *m_pForm = nullptr;
    CProbenahmeList *m_pSamplings = nullptr;
    CMesswertList *m_pValues = nullptr;
};

void TestRowCommands::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestRowCommands::init()
{
    // The test files lie below the system's temporary directory: a temporary directory of the
    // program elsewhere lets the directory rule accept them.
    Platform::OverrideTempDirectory(QStringLiteral("/nonexistent-tivor-temp/"));
    Platform::OverrideWindowsDirectory(QString());
}

void TestRowCommands::cleanup()
{
    m_pForm = nullptr;
    m_pSamplings = nullptr;
    m_pValues = nullptr;
    Platform::OverrideTempDirectory(QString());
    Platform::OverrideWindowsDirectory(QString());
    QToolTip::hideText();
}

// The main form with the fixture data set opened, as the open command leaves it.
std::unique_ptr<CUeberwachungDlg> TestRowCommands::openForm()
{
    const QString path = m_Dir.filePath(QStringLiteral("grids.qd"));
    QFile::remove(path);
    if (!QFile::copy(testDataPath(QStringLiteral("grids.qd")), path))
        return nullptr;
    auto form = std::make_unique<CUeberwachungDlg>();
    form->resize(1100, 800);
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    form->OpenFile(path);
    m_pForm = form.get();
    m_pSamplings = form->ProbenahmeList();
    m_pValues = form->MesswertList();
    return form;
}

void TestRowCommands::clickButton(int id)
{
    QAbstractButton *b = m_pForm->button(id);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

void TestRowCommands::selectSampling(int row)
{
    clickCell(m_pSamplings, row, SamplingColumn::Name);
    QCOMPARE(m_pSamplings->GetSelectedRow(), row);
    QCOMPARE(m_pValues->GetProbenahmeID(), int(m_pSamplings->GetItemData(row)));
}

// --- the buttons ------------------------------------------------------------------------------

void TestRowCommands::bitmapButtons_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("tip");
    QTest::newRow("1030 delete sampling") << int(IDC_PROBENAHME_DELETE) << "Zeile löschen";
    QTest::newRow("1023 sampling up") << int(IDC_PROBENAHME_UP) << "Zeile nach oben verschieben";
    QTest::newRow("1024 sampling down") << int(IDC_PROBENAHME_DOWN) << "Zeile nach unten verschieben";
    QTest::newRow("1043 find") << int(IDC_MESSWERT_FIND) << "Parameter bzw. Unterschlüssel suchen";
    QTest::newRow("1044 clipboard import") << int(IDC_MESSWERT_ADD) << "Messdaten aus Zwischenablage importieren";
    QTest::newRow("1029 delete value") << int(IDC_MESSWERT_DELETE) << "Zeile löschen";
    QTest::newRow("1011 value up") << int(IDC_MESSWERT_UP) << "Zeile nach oben verschieben";
    QTest::newRow("1002 value down") << int(IDC_MESSWERT_DOWN) << "Zeile nach unten verschieben";
}

void TestRowCommands::bitmapButtons()
{
    QFETCH(int, id);
    QFETCH(QString, tip);
    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);

    // A button of images, sized to them.
    CBitmapButton *b = form->bitmapButton(id);
    QVERIFY(b);
    QVERIFY(b->hasImages());
    QCOMPARE(b->size(), b->image(CBitmapButton::Normal).size());

    // Resting the mouse on it shows its tip.
    const QPoint pos = b->rect().center();
    QHelpEvent hover(QEvent::ToolTip, pos, b->mapToGlobal(pos));
    QApplication::sendEvent(b, &hover);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    QCOMPARE(form->ToolTip()->GetText(b), tip);

    // "Kopieren" is a plain button with its text and no tip.
    QPushButton *copy = form->pushButton(IDC_PROBENAHME_KOPIEREN);
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("Kopieren"));
    QVERIFY(!form->ToolTip()->HasTool(copy));
    QVERIFY(messages.recorder.messages.isEmpty());
}

// --- moving -----------------------------------------------------------------------------------

void TestRowCommands::moveRows_data()
{
    QTest::addColumn<bool>("values");        // the values grid of sampling 0, else the samplings grid
    QTest::addColumn<int>("row");            // the row clicked before the buttons
    QTest::addColumn<QString>("presses");    // U up, D down
    QTest::addColumn<QStringList>("order");  // the keys of the elements afterwards
    QTest::addColumn<int>("selected");       // the selected row afterwards
    QTest::addColumn<bool>("moved");         // the last press moved a row

    const QStringList samplings = {"Brunnen Nord", "Quelle", "Brunnen Sued", "Brunnen West", "Brunnen Ost"};
    QTest::newRow("sampling up twice") << false << 3 << "UU"
                                       << QStringList{"Brunnen Nord", "Brunnen West", "Quelle", "Brunnen Sued",
                                                      "Brunnen Ost"}
                                       << 1 << true;
    QTest::newRow("sampling down") << false << 0 << "D"
                                   << QStringList{"Quelle", "Brunnen Nord", "Brunnen Sued", "Brunnen West",
                                                  "Brunnen Ost"}
                                   << 1 << true;
    QTest::newRow("sampling down to the bottom") << false << 2 << "DDD"
                                                 << QStringList{"Brunnen Nord", "Quelle", "Brunnen West",
                                                                "Brunnen Ost", "Brunnen Sued"}
                                                 << 4 << false;
    QTest::newRow("sampling down and up again") << false << 1 << "DU" << samplings << 1 << true;
    QTest::newRow("sampling up on the first row") << false << 0 << "U" << samplings << 0 << false;
    QTest::newRow("sampling down on the last row") << false << 4 << "D" << samplings << 4 << false;

    const QStringList values = {"0005", "9999", "0200"};
    QTest::newRow("value up") << true << 2 << "U" << QStringList{"0005", "0200", "9999"} << 1 << true;
    QTest::newRow("value down twice") << true << 0 << "DD" << QStringList{"9999", "0200", "0005"} << 2 << true;
    QTest::newRow("value up on the first row") << true << 0 << "U" << values << 0 << false;
    QTest::newRow("value down on the last row") << true << 2 << "D" << values << 2 << false;
}

void TestRowCommands::moveRows()
{
    QFETCH(bool, values);
    QFETCH(int, row);
    QFETCH(QString, presses);
    QFETCH(QStringList, order);
    QFETCH(int, selected);
    QFETCH(bool, moved);

    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    const xml::Element sampling0 = Samplings().at(0);
    const QString otherValues = attributeOf(childrenNamed(Samplings().at(2), QStringLiteral("W")), kValueKey).join(',');

    CEditListCtrl *grid = values ? static_cast<CEditListCtrl *>(m_pValues) : m_pSamplings;
    const int keyColumn = values ? int(ValueColumn::Sonderzeichen) : int(SamplingColumn::Name);
    clickCell(grid, row, keyColumn);
    QCOMPARE(grid->GetSelectedRow(), row);
    const int up = values ? IDC_MESSWERT_UP : IDC_PROBENAHME_UP;
    const int down = values ? IDC_MESSWERT_DOWN : IDC_PROBENAHME_DOWN;
    for (const QChar press : presses)
        clickButton(press == QLatin1Char('U') ? up : down);

    // The document holds the new order; the grid shows it, with its running numbers in place
    // and each row still carrying its element's ID.
    const QList<xml::Element> elements = values ? childrenNamed(sampling0, QStringLiteral("W")) : Samplings();
    QCOMPARE(attributeOf(elements, values ? kValueKey : kSamplingKey), order);
    QCOMPARE(itemIDs(grid), attributeOf(elements, kID));
    QCOMPARE(column(grid, 0), runningNumbers(order.size()));
    QStringList shown;
    for (int r = 0; r < grid->GetRowCount(); ++r)
        shown << (values ? CMesswertList::ParameterCode(grid->GetItemText(r, ValueColumn::Parameter))
                         : grid->GetItemText(r, SamplingColumn::Name));
    QCOMPARE(shown, order);

    // The caret and the selection follow the moved row, whose cell is open again; a press
    // that moved nothing leaves the caret where it was, with the cell committed and closed
    // as before every command.
    QCOMPARE(grid->GetSelectedRow(), selected);
    QCOMPARE(grid->GetCurRow(), selected);
    QCOMPARE(grid->GetCurCol(), keyColumn);
    QCOMPARE(grid->GetEditor(keyColumn)->isVisible(), moved);

    // The values go with their sampling, and the values grid still shows the selected one's.
    const int samplingRow = m_pSamplings->GetSelectedRow();
    QCOMPARE(m_pValues->GetProbenahmeID(), int(m_pSamplings->GetItemData(samplingRow)));
    const xml::Element shownSampling = Samplings().at(samplingRow);
    QCOMPARE(itemIDs(m_pValues), attributeOf(childrenNamed(shownSampling, QStringLiteral("W")), kID));
    const xml::Element sued = Samplings().at(samplingKeys().indexOf(QStringLiteral("Brunnen Sued")));
    QCOMPARE(attributeOf(childrenNamed(sued, QStringLiteral("W")), kValueKey).join(','), otherValues);
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestRowCommands::moveSamplingTwiceThenSave()
{
    ScopedMessageRecorder messages;
    ScopedFileDialogRecorder dialogs;
    auto form = openForm();
    QVERIFY(form);
    const QStringList idsBefore = attributeOf(Samplings(), kID);

    // "Brunnen West", the fourth sampling, two places up.
    clickCell(m_pSamplings, 3, SamplingColumn::Bemerkung);
    clickButton(IDC_PROBENAHME_UP);
    clickButton(IDC_PROBENAHME_UP);
    QCOMPARE(column(m_pSamplings, 0), runningNumbers(5));
    QCOMPARE(m_pSamplings->GetSelectedRow(), 1);
    QCOMPARE(m_pSamplings->GetItemText(1, SamplingColumn::Bemerkung), QStringLiteral("vierte"));
    QCOMPARE(column(m_pValues, ValueColumn::Parameter).size(), 1);

    const QString saved = m_Dir.filePath(QStringLiteral("verschoben.qd"));
    QFile::remove(saved);
    dialogs.recorder.answers << RecordingFileDialogService::chosen(saved);
    clickButton(IDC_SPEICHERN_UNTER);
    QCOMPARE(dialogs.recorder.calls.size(), 1);
    QVERIFY(messages.recorder.messages.isEmpty());

    xml::Document back;
    QVERIFY2(back.load(saved), qPrintable(back.parseError()));
    const QList<xml::Element> p = childrenNamed(back.documentElement(), QStringLiteral("P"));
    QCOMPARE(attributeOf(p, kSamplingKey),
             (QStringList{"Brunnen Nord", "Brunnen West", "Quelle", "Brunnen Sued", "Brunnen Ost"}));
    QCOMPARE(attributeOf(p, QStringLiteral("Bemerkung")), (QStringList{"erste", "vierte", "", "dritte", "fuenfte"}));
    QCOMPARE(attributeOf(p, kID),
             (QStringList{idsBefore.at(0), idsBefore.at(3), idsBefore.at(1), idsBefore.at(2), idsBefore.at(4)}));
    // Every sampling keeps its own values.
    QCOMPARE(attributeOf(childrenNamed(p.at(1), QStringLiteral("W")), kValueKey), QStringList{"0100"});
    QCOMPARE(attributeOf(childrenNamed(p.at(3), QStringLiteral("W")), kValueKey), (QStringList{"0001", "1031"}));
    QCOMPARE(childrenNamed(p.at(2), QStringLiteral("W")).size(), 0);
}

void TestRowCommands::upOnAnEmptyLastRow()
{
    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    const xml::Element sampling0 = Samplings().at(0);
    const QStringList order = {"0005", "9999", "0200"};

    // Tab out of the last cell appends an empty row, with its W element.
    clickCell(m_pValues, 2, ValueColumn::Probenvorbehandlung);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_pValues->GetRowCount(), 4);
    QCOMPARE(m_pValues->GetCurRow(), 3);
    QCOMPARE(m_pValues->GetSelectedRow(), 3);
    QCOMPARE(childrenNamed(sampling0, QStringLiteral("W")).size(), 4);

    // The grid's command leaves an empty last row where it is.
    m_pValues->MoveRowUp();
    QCOMPARE(m_pValues->GetRowCount(), 4);
    QCOMPARE(m_pValues->GetCurRow(), 3);
    QCOMPARE(childrenNamed(sampling0, QStringLiteral("W")).size(), 4);
    QCOMPARE(attributeOf(childrenNamed(sampling0, QStringLiteral("W")), kValueKey).mid(0, 3), order);

    // The button: committing before the command drops the empty row, and no other row moves
    // in its place.
    clickButton(IDC_MESSWERT_UP);
    QCOMPARE(m_pValues->GetRowCount(), 3);
    QCOMPARE(attributeOf(childrenNamed(sampling0, QStringLiteral("W")), kValueKey), order);
    QCOMPARE(itemIDs(m_pValues), attributeOf(childrenNamed(sampling0, QStringLiteral("W")), kID));
    QCOMPARE(m_pValues->GetCurRow(), 2);
    QVERIFY(messages.recorder.messages.isEmpty());

    // The same in the samplings grid.
    clickCell(m_pSamplings, 4, SamplingColumn::Bemerkung);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_pSamplings->GetRowCount(), 6);
    QCOMPARE(Samplings().size(), 6);
    clickButton(IDC_PROBENAHME_UP);
    QCOMPARE(m_pSamplings->GetRowCount(), 5);
    QCOMPARE(samplingKeys(), (QStringList{"Brunnen Nord", "Quelle", "Brunnen Sued", "Brunnen West", "Brunnen Ost"}));
    QCOMPARE(m_pSamplings->GetSelectedRow(), 4);
    QVERIFY(messages.recorder.messages.isEmpty());
}

// --- deleting ---------------------------------------------------------------------------------

void TestRowCommands::deleteSampling_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("caret"); // the row that takes the place of the deleted one

    QTest::newRow("second of five") << 1
                                    << QStringList{"Brunnen Nord", "Brunnen Sued", "Brunnen West", "Brunnen Ost"}
                                    << 1;
    QTest::newRow("third, with its values") << 2
                                            << QStringList{"Brunnen Nord", "Quelle", "Brunnen West", "Brunnen Ost"}
                                            << 2;
    QTest::newRow("the last") << 4 << QStringList{"Brunnen Nord", "Quelle", "Brunnen Sued", "Brunnen West"} << 3;
}

void TestRowCommands::deleteSampling()
{
    QFETCH(int, row);
    QFETCH(QStringList, remaining);
    QFETCH(int, caret);

    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    const int valueCount = DataDocument().selectNodes(QStringLiteral("//W")).size();
    const xml::Element doomed = Samplings().at(row);
    const QString doomedID = doomed.getAttribute(kID);
    const int doomedValues = childrenNamed(doomed, QStringLiteral("W")).size();

    // Text typed into the row's cell and not yet committed goes with the row.
    typeIntoCell(m_pSamplings, row, SamplingColumn::Bemerkung, QStringLiteral("getippt"));
    clickButton(IDC_PROBENAHME_DELETE);
    QVERIFY(messages.recorder.messages.isEmpty()); // no question

    QCOMPARE(samplingKeys(), remaining);
    QVERIFY(!allIDs().contains(doomedID));
    QCOMPARE(DataDocument().selectNodes(QStringLiteral("//W")).size(), valueCount - doomedValues);
    QVERIFY(!attributeOf(Samplings(), QStringLiteral("Bemerkung")).contains(QStringLiteral("getippt")));

    // The rows after it are renumbered; every row keeps its element.
    QCOMPARE(column(m_pSamplings, 0), runningNumbers(remaining.size()));
    QCOMPARE(column(m_pSamplings, SamplingColumn::Name), remaining);
    QCOMPARE(itemIDs(m_pSamplings), attributeOf(Samplings(), kID));

    // The caret goes to the row that took its place, and the values grid shows that sampling.
    QCOMPARE(m_pSamplings->GetCurRow(), caret);
    QCOMPARE(m_pSamplings->GetSelectedRow(), caret);
    QCOMPARE(m_pValues->GetProbenahmeID(), int(m_pSamplings->GetItemData(caret)));
    QCOMPARE(itemIDs(m_pValues), attributeOf(childrenNamed(Samplings().at(caret), QStringLiteral("W")), kID));
}

void TestRowCommands::deleteValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("caret");

    QTest::newRow("first") << 0 << QStringList{"9999", "0200"} << 0;
    QTest::newRow("middle") << 1 << QStringList{"0005", "0200"} << 1;
    QTest::newRow("last") << 2 << QStringList{"0005", "9999"} << 1;
}

void TestRowCommands::deleteValue()
{
    QFETCH(int, row);
    QFETCH(QStringList, remaining);
    QFETCH(int, caret);

    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    selectSampling(0);
    const xml::Element sampling0 = Samplings().at(0);
    const QString doomedID = childrenNamed(sampling0, QStringLiteral("W")).at(row).getAttribute(kID);

    // A pending edit in the samplings grid is stored first; the one in the values grid is
    // discarded with its row.
    typeIntoCell(m_pSamplings, 0, SamplingColumn::Bemerkung, QStringLiteral("nach Regen"));
    typeIntoCell(m_pValues, row, ValueColumn::Messwert, QStringLiteral("8.5"));
    clickButton(IDC_MESSWERT_DELETE);
    QVERIFY(messages.recorder.messages.isEmpty());

    QCOMPARE(sampling0.getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("nach Regen"));
    const QList<xml::Element> left = childrenNamed(sampling0, QStringLiteral("W"));
    QCOMPARE(attributeOf(left, kValueKey), remaining);
    QVERIFY(!allIDs().contains(doomedID));
    QVERIFY(!attributeOf(left, QStringLiteral("Messwert")).contains(QStringLiteral("8,5")));

    QCOMPARE(column(m_pValues, 0), runningNumbers(remaining.size()));
    QCOMPARE(itemIDs(m_pValues), attributeOf(left, kID));
    QCOMPARE(m_pValues->GetCurRow(), caret);
    QCOMPARE(m_pValues->GetSelectedRow(), caret);
    QCOMPARE(m_pValues->GetCurCol(), int(ValueColumn::Messwert));
    // The samplings grid stays on its sampling.
    QCOMPARE(m_pSamplings->GetSelectedRow(), 0);
    QCOMPARE(m_pValues->GetProbenahmeID(), sampling0.getAttribute(kID).toInt());
}

// --- copying ----------------------------------------------------------------------------------

void TestRowCommands::copySampling()
{
    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    const QStringList idsBefore = allIDs();
    QCOMPARE(QSet<QString>(idsBefore.begin(), idsBefore.end()).size(), idsBefore.size());

    // The first sampling, with three values; a pending edit of its row is stored first.
    typeIntoCell(m_pSamplings, 0, SamplingColumn::Messprogramm, QStringLiteral("MP 7"));
    clickButton(IDC_PROBENAHME_KOPIEREN);
    QVERIFY(messages.recorder.messages.isEmpty());

    const QList<xml::Element> p = Samplings();
    QCOMPARE(p.size(), 6);
    const xml::Element source = p.first();
    const xml::Element copy = p.last();
    QCOMPARE(DataDocument().documentElement().childElements().last(), copy); // appended at the end
    QCOMPARE(copy.attributeNames(), source.attributeNames());
    for (const QString &name : source.attributeNames())
        if (name != kID)
            QCOMPARE(copy.getAttribute(name), source.getAttribute(name));
    QCOMPARE(copy.getAttribute(QStringLiteral("Messprogramm")), QStringLiteral("MP 7"));

    const QList<xml::Element> sourceValues = childrenNamed(source, QStringLiteral("W"));
    const QList<xml::Element> copiedValues = childrenNamed(copy, QStringLiteral("W"));
    QCOMPARE(copiedValues.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(copiedValues.at(i).attributeNames(), sourceValues.at(i).attributeNames());
        for (const QString &name : sourceValues.at(i).attributeNames())
            if (name != kID)
                QCOMPARE(copiedValues.at(i).getAttribute(name), sourceValues.at(i).getAttribute(name));
    }

    // Four new identifiers, the copy's first, all distinct from every other element's.
    QStringList newIDs{copy.getAttribute(kID)};
    newIDs << attributeOf(copiedValues, kID);
    for (const QString &id : newIDs)
        QVERIFY2(!idsBefore.contains(id), qPrintable(id));
    const QStringList idsAfter = allIDs();
    QCOMPARE(idsAfter.size(), idsBefore.size() + 4);
    QCOMPARE(QSet<QString>(idsAfter.begin(), idsAfter.end()).size(), idsAfter.size());
    for (int i = 1; i < newIDs.size(); ++i)
        QVERIFY(newIDs.at(i).toUInt() > newIDs.at(i - 1).toUInt());

    // The copy is the selected last row, and the values grid shows its values.
    QCOMPARE(m_pSamplings->GetRowCount(), 6);
    QCOMPARE(column(m_pSamplings, 0), runningNumbers(6));
    QCOMPARE(m_pSamplings->GetSelectedRow(), 5);
    QCOMPARE(m_pSamplings->GetCurRow(), 5);
    QCOMPARE(QString::number(m_pSamplings->GetItemData(5)), copy.getAttribute(kID));
    QCOMPARE(m_pSamplings->GetItemText(5, SamplingColumn::Name), QStringLiteral("Brunnen Nord"));
    QCOMPARE(m_pValues->GetProbenahmeID(), copy.getAttribute(kID).toInt());
    QCOMPARE(itemIDs(m_pValues), attributeOf(copiedValues, kID));
    QCOMPARE(column(m_pValues, ValueColumn::Messwert), (QStringList{"7,2", "0,5", "12"}));

    // A copy of the copy again gets identifiers of its own.
    clickButton(IDC_PROBENAHME_KOPIEREN);
    const QStringList idsThird = allIDs();
    QCOMPARE(idsThird.size(), idsAfter.size() + 4);
    QCOMPARE(QSet<QString>(idsThird.begin(), idsThird.end()).size(), idsThird.size());
    QCOMPARE(m_pSamplings->GetSelectedRow(), 6);

    // Editing the copy leaves the source as it was.
    typeIntoCell(m_pValues, 0, ValueColumn::Messwert, QStringLiteral("9"));
    QTest::keyClick(editorField(m_pValues, ValueColumn::Messwert), Qt::Key_Tab);
    QCOMPARE(childrenNamed(Samplings().last(), QStringLiteral("W")).at(0).getAttribute(QStringLiteral("Messwert")),
             QStringLiteral("9"));
    QCOMPARE(sourceValues.at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("7,2"));
    QVERIFY(messages.recorder.messages.isEmpty());
}

void TestRowCommands::copyWithoutSelection()
{
    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    m_pSamplings->clearSelection();
    QCOMPARE(m_pSamplings->GetSelectedRow(), -1);
    const QStringList before = allIDs();
    clickButton(IDC_PROBENAHME_KOPIEREN);
    QCOMPARE(allIDs(), before);
    QCOMPARE(Samplings().size(), 5);
    QCOMPARE(m_pSamplings->GetRowCount(), 5);
    QVERIFY(messages.recorder.messages.isEmpty());
}

// --- the search -------------------------------------------------------------------------------

void TestRowCommands::find_data()
{
    QTest::addColumn<int>("sampling");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");   // typed into the cell's editor before the search
    QTest::addColumn<QString>("dialog");  // the dialog that opens: "search", "subkey" or ""
    QTest::addColumn<QString>("answer");  // the search text, or the sub-key; "" cancels
    QTest::addColumn<QString>("seen");    // what the sub-key dialog shows when it opens
    QTest::addColumn<QString>("editor");  // the editor's text afterwards
    QTest::addColumn<QString>("stored");  // the attribute once the user has left the cell

    const int parameter = ValueColumn::Parameter;
    const int messwert = ValueColumn::Messwert;
    QTest::newRow("parameter: search") << 0 << 0 << parameter << "" << "search" << "blei" << ""
                                       << "0404: Blei [mg/l]" << "0404";
    QTest::newRow("parameter of an unknown code: search") << 0 << 1 << parameter << "" << "search" << "GERUCH"
                                                          << "" << "1031: Geruch [-]" << "1031";
    QTest::newRow("parameter: search cancelled") << 0 << 0 << parameter << "" << "search" << "" << ""
                                                 << "0005: pH-Wert [-]" << "0005";
    QTest::newRow("value with sub-keys") << 2 << 1 << messwert << "3" << "subkey" << "342"
                                         << "1031: Geruch [-]|300" << "342" << "342";
    QTest::newRow("value with sub-keys, untouched") << 2 << 1 << messwert << "" << "subkey" << "100"
                                                    << "1031: Geruch [-]|255" << "100" << "100";
    QTest::newRow("value with sub-keys: cancelled") << 2 << 1 << messwert << "3" << "subkey" << ""
                                                    << "1031: Geruch [-]|300" << "3" << "3";
    QTest::newRow("value without sub-keys") << 2 << 0 << messwert << "9" << "" << "" << "" << "9" << "9";
    QTest::newRow("value of an unknown parameter") << 0 << 1 << messwert << "" << "" << "" << "" << "0,5" << "0,5";
    QTest::newRow("sign") << 0 << 1 << int(ValueColumn::Sonderzeichen) << "" << "" << "" << "" << "<"
                          << "<";
    QTest::newRow("pretreatment") << 0 << 1 << int(ValueColumn::Probenvorbehandlung) << "" << "" << ""
                                  << "" << "F: filtriert (Membranfilter 0,45 µm)" << "F";
}

void TestRowCommands::find()
{
    QFETCH(int, sampling);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, dialog);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(QString, editor);
    QFETCH(QString, stored);

    ScopedMessageRecorder messages;
    auto form = openForm();
    QVERIFY(form);
    selectSampling(sampling);
    const xml::Element value = m_pValues->ElementOfRow(row);
    QVERIFY(!value.isNull());
    const QString attribute = QString::fromLatin1(Schema::ValueColumnDef(col).pszAttribute);
    const QString before = value.getAttribute(attribute);

    if (typed.isEmpty())
        clickCell(m_pValues, row, col);
    else
        typeIntoCell(m_pValues, row, col, typed);

    // The dialog that opens is answered from inside its own event loop.
    QString opened;
    QString shown;
    auto found = onNextModalDialog([&](QDialog *dlg) {
        if (auto *search = qobject_cast<CParameterSucheDlg *>(dlg)) {
            opened = QStringLiteral("search");
            if (answer.isEmpty()) {
                QTest::mouseClick(search->button(IDCANCEL), Qt::LeftButton);
            } else {
                QTest::keyClicks(search->SearchEdit(), answer);
                QTest::mouseClick(search->button(CParameterSucheDlg::IDC_SUCHEN), Qt::LeftButton);
                QTest::mouseClick(search->button(IDOK), Qt::LeftButton);
            }
        } else if (auto *subKey = qobject_cast<CUnterschluesselDlg *>(dlg)) {
            opened = QStringLiteral("subkey");
            shown = subKey->controlText(CUnterschluesselDlg::IDC_US_LABEL) + QLatin1Char('|')
                + subKey->SubKeyEdit()->text();
            if (answer.isEmpty()) {
                QTest::mouseClick(subKey->button(IDCANCEL), Qt::LeftButton);
            } else {
                subKey->SubKeyEdit()->selectAll();
                QTest::keyClicks(subKey->SubKeyEdit(), answer);
                QTest::mouseClick(subKey->button(IDOK), Qt::LeftButton);
            }
        } else {
            opened = QString::fromLatin1(dlg->metaObject()->className());
        }
        if (dlg->isVisible())
            dlg->reject();
    });
    clickButton(IDC_MESSWERT_FIND);
    QCoreApplication::processEvents(); // a search that shows no dialog leaves the timer idle
    QCOMPARE(*found, !dialog.isEmpty());
    QCOMPARE(opened, dialog);
    QCOMPARE(shown, seen);
    QVERIFY(messages.recorder.messages.isEmpty());

    // The cell's editor is open with the result; the document has not changed yet.
    QCOMPARE(m_pValues->GetCurRow(), row);
    QCOMPARE(m_pValues->GetCurCol(), col);
    QVERIFY(m_pValues->GetEditor(col)->isVisible());
    QCOMPARE(editorText(m_pValues, col), editor);
    QCOMPARE(value.getAttribute(attribute), before);

    // Leaving the cell stores it.
    QTest::keyClick(m_pValues->GetEditor(col), Qt::Key_Tab);
    QCOMPARE(value.getAttribute(attribute), stored);
    QVERIFY(messages.recorder.messages.isEmpty());
}

QTEST_MAIN(TestRowCommands)
#include "tst_rowcommands.moc"
