// The two measurement grids, CProbenahmeList (samplings) and CMesswertList (measured values),
// driven with real key and mouse events in a window that wires them as the main form does:
// every selection change of the samplings grid loads the selected sampling's values. Each test
// checks the cells and the data document: columns and lists, loading, appending and dropping
// rows, the conversions of committed cells, renumbering, column 8 and errors of the XML services.

#include "GuiTestSupport.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"

#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Records every message; errors of the XML services arrive through showError.
class RecordingMessages : public IMessageService
{
public:
    // Both lists must be empty when cleanup runs, so a test that provokes a message has to check
    // it and then call clear.
    QStringList texts;
    QStringList errors;
    // Answers Ok at once without opening a dialog, so no modal event loop can block a test. The
    // buttons and the icon are not recorded.
    MsgAnswer show(const QString &text, MsgButtons, MsgIcon) override
    {
        texts << text;
        return MsgAnswer::Ok;
    }
    void showError(const QString &description) override { errors << description; }
    // init calls this before the reference data is loaded, so messages left by a failed test do
    // not count against the next one.
    void clear()
    {
        texts.clear();
        errors.clear();
    }
};

// The description the XML services give for an access to a missing element.
QString missingElementError()
{
    // A default constructed element stands for the missing one. The expected text comes from the
    // services themselves, so a change of their wording does not break the comparison in the error
    // test.
    try {
        xml::Element().getAttribute(QStringLiteral("Code"));
    } catch (const xml::Error &e) {
        return e.description();
    }
    // Reached only if the access throws no xml::Error. The empty text is then what the error test
    // compares with the recorded one.
    return QString();
}

// Returns the P children of the root in document order. The list is a snapshot: a P appended or
// removed later shows up only in a new call. The elements in it are handles, though, so attributes
// changed later can be read through a list fetched earlier.
QList<xml::Element> samplings()
{
    return childrenNamed(DataDocument().documentElement(), QStringLiteral("P"));
}

// The attribute names in the order a newly appended P must have them. ID has to stay first,
// because the append test skips it with mid(1) when it checks that the other ten are empty.
const QStringList &samplingAttributes()
{
    // Built on the first call and kept until the program ends, so returning a reference is valid.
    static const QStringList names = {
        QStringLiteral("ID"),
        QStringLiteral("Mess_und_Probenahmestelle"),
        QStringLiteral("Name_der_Mess_und_Probenahmestelle"),
        QStringLiteral("Probenahme_Datum"),
        QStringLiteral("Probenahme_Uhrzeit"),
        QStringLiteral("Proben_ID_des_Labors"),
        QStringLiteral("Medium"),
        QStringLiteral("Probengewinnung"),
        QStringLiteral("Name_der_Wassergewinnungsanlage"),
        QStringLiteral("Messprogramm"),
        QStringLiteral("Bemerkung")};
    return names;
}

// Keys written as letters: D Down, U Up, T Tab, B Shift+Tab, E Enter, X Escape.
struct KeyStroke
{
    Qt::Key nKey;
    Qt::KeyboardModifiers modifiers;
};
// Turns a key string of the data tables into strokes, in order: "UUET" gives Up, Up, Enter, Tab. A
// letter outside the set adds no stroke.
QList<KeyStroke> parseKeys(const QString &strKeys)
{
    QList<KeyStroke> keys;
    for (const QChar ch : strKeys) {
        switch (ch.unicode()) {
        case 'D': keys.append({Qt::Key_Down, Qt::NoModifier}); break;
        case 'U': keys.append({Qt::Key_Up, Qt::NoModifier}); break;
        case 'T': keys.append({Qt::Key_Tab, Qt::NoModifier}); break;
        // Shift+Tab is sent as Key_Tab with the Shift modifier, the same pair the other tests pass
        // to key(), and not as Key_Backtab.
        case 'B': keys.append({Qt::Key_Tab, Qt::ShiftModifier}); break;
        case 'E': keys.append({Qt::Key_Return, Qt::NoModifier}); break;
        case 'X': keys.append({Qt::Key_Escape, Qt::NoModifier}); break;
        default: break;
        }
    }
    return keys;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows. init reloads
// the reference data, builds a new window and opens the fixture; cleanup destroys the window and
// checks that no message is left over. A test may therefore change the document, the grids and the
// reference lists without restoring them.
class TestGrids : public QObject
{
    Q_OBJECT

private:
    // SetMessageService receives the address of this member, so cleanupTestCase has to unset the
    // service before the test object is destroyed.
    RecordingMessages m_messages;
    // Owns the two grids as well, through their Qt parent. The raw pointers below dangle as soon
    // as this is reset, which is why cleanup sets them to null.
    std::unique_ptr<QWidget> m_pWindow;
    CProbenahmeList *m_pSamplings = nullptr;
    CMesswertList *m_pValues = nullptr;
    int m_nLoadValuesCalls = 0;

    // --- the window ----------------------------------------------------------------------

    // Builds the window with both grids and attaches them while the data document is still
    // empty, as the main form does; then opens the fixture data set and loads it.
    void buildWindow()
    {
        // The old window goes first, so that none of its grids is alive while the document under
        // it is emptied. This matters when a test calls buildWindow a second time, after init has
        // already loaded the fixture.
        m_pWindow.reset();
        DataDocument().clear();
        m_pWindow = std::make_unique<QWidget>();
        // The layout installs itself in the window, and addWidget makes the window the parent of
        // the grids, which are created without one. From then on the window deletes them.
        auto *pLayout = new QVBoxLayout(m_pWindow.get());
        m_pSamplings = new CProbenahmeList;
        m_pValues = new CMesswertList;
        pLayout->addWidget(m_pSamplings);
        pLayout->addWidget(m_pValues);
        // Both grids are attached before the selection signal is connected, so selection changes
        // during Attach load no values.
        m_pSamplings->Attach();
        m_pValues->Attach();
        // The main form's handling of the samplings grid's item changes.
        m_nLoadValuesCalls = 0;
        // The window is the context object of the connection, so the connection ends with it and
        // cannot outlive the grids the lambda uses.
        connect(m_pSamplings->selectionModel(), &QItemSelectionModel::selectionChanged,
                m_pWindow.get(), [this] {
                    // The item data of a samplings row is the ID of its P element, and LoadValues
                    // finds the sampling by that ID. Without force it leaves the grid alone when
                    // this sampling is already shown, so a repeated selection signal does not
                    // refill it.
                    const int nRow = m_pSamplings->GetSelectedRow();
                    if (nRow >= 0) {
                        ++m_nLoadValuesCalls;
                        m_pValues->LoadValues(int(m_pSamplings->GetItemData(nRow)), false);
                    } else {
                        // The pending edit has to be committed before ResetRows, which sets the
                        // shown sampling to 0. In the other order there would be no sampling left
                        // to store the value in.
                        m_pValues->CommitAndDropEmptyRow(true);
                        m_pValues->ResetRows();
                    }
                });
        // The size must leave free space under the last row of both grids, because clickBelowRows
        // clicks there and fails when its point lies outside the viewport.
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        // Without an active window QApplication::focusWidget returns null, and keyTarget would
        // send the keys to the grid instead of the open editor.
        QApplication::setActiveWindow(m_pWindow.get());
        // In a helper a failed QVERIFY records the failure and returns from the helper only, so
        // the calling test function runs on.
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    }

    void openFixture()
    {
        // Needs the grids and the selection connection of buildWindow. LoadSamplings selects row
        // 0, and that selection change fills the values grid without a call from here.
        const Outcome o = ExchangeDocument::OpenDataSet(DataDocument(), testDataPath(QStringLiteral("grids.qd")));
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QVERIFY(m_pSamplings->LoadSamplings());
    }

    void newDocument()
    {
        // A new data set has no P element. LoadSamplings still succeeds and leaves the samplings
        // grid with 0 rows, even if Attach had opened an empty one.
        ExchangeDocument::NewDataSet(DataDocument());
        QVERIFY(m_pSamplings->LoadSamplings());
    }

    // --- keys and clicks -----------------------------------------------------------------

    // Where the platform delivers a key: the open popup's focus widget, else the focus widget.
    QWidget *keyTarget(CEditListCtrl *pGrid) const
    {
        // The popup is asked first because Qt delivers keys to an open popup whatever widget has
        // the focus. This is how the second Down of a test moves inside the drop-down list instead
        // of reaching the cell's editor.
        if (QWidget *pPopup = QApplication::activePopupWidget())
            return pPopup->focusWidget() ? pPopup->focusWidget() : pPopup;
        // While a cell is edited this is its editor, so the key takes the same way as a key of the
        // user, including what the grid does with keys typed in an editor.
        if (QWidget *pFocus = QApplication::focusWidget())
            return pFocus;
        return pGrid;
    }
    void key(CEditListCtrl *pGrid, Qt::Key nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up again for each key, since the key before may have opened a list
        // or moved the caret to another cell's editor.
        QTest::keyClick(keyTarget(pGrid), nKey, modifiers);
    }
    void type(CEditListCtrl *pGrid, const QString &strText)
    {
        // The target is looked up once for the whole text, so all characters go to the widget that
        // has the focus at the start.
        QTest::keyClicks(keyTarget(pGrid), strText);
    }
    QPoint cellCenter(CEditListCtrl *pGrid, int r, int c) const
    {
        // The rectangle is in viewport coordinates, as click expects them. The cell has to be
        // scrolled into view for the point to be hit.
        return pGrid->visualRect(pGrid->model()->index(r, c)).center();
    }
    void click(CEditListCtrl *pGrid, const QPoint &pt)
    {
        // Item views take their mouse events through the viewport, so the click is sent there and
        // not to the grid itself.
        QTest::mouseClick(pGrid->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    }
    void clickCell(CEditListCtrl *pGrid, int r, int c) { click(pGrid, cellCenter(pGrid, r, c)); }
    void clickBelowRows(CEditListCtrl *pGrid)
    {
        // With no rows the click goes to y = 10. Otherwise it goes 10 pixels under the last row: a
        // row at 100 with a height of 20 gives 130.
        int y = 10;
        if (pGrid->GetRowCount() > 0) {
            const int nLast = pGrid->GetRowCount() - 1;
            y = pGrid->rowViewportPosition(nLast) + pGrid->rowHeight(nLast) + 10;
        }
        // A point outside the viewport would not reach the empty area. The helper then returns
        // without clicking, and the failure is recorded here.
        QVERIFY(y < pGrid->viewport()->height());
        click(pGrid, QPoint(60, y));
    }

    // --- state ---------------------------------------------------------------------------

    static QPoint cur(const CEditListCtrl *pGrid) { return QPoint(pGrid->GetCurCol(), pGrid->GetCurRow()); }
    // isHidden reports the editor's own state and does not depend on whether its parents are
    // visible. A column without an editor, such as column 0, counts as not shown.
    static bool shown(const CEditListCtrl *pGrid, int nCol)
    {
        const QWidget *pEditor = pGrid->GetEditor(nCol);
        return pEditor && !pEditor->isHidden();
    }
    // The texts run from the first row to the last, so comparing them with an expected list checks
    // the number of rows as well.
    static QStringList column(const CEditListCtrl *pGrid, int nCol)
    {
        QStringList texts;
        for (int r = 0; r < pGrid->GetRowCount(); ++r)
            texts << pGrid->GetItemText(r, nCol);
        return texts;
    }
    static QStringList comboEntries(const QComboBox *pCombo)
    {
        QStringList entries;
        for (int i = 0; i < pCombo->count(); ++i)
            entries << pCombo->itemText(i);
        return entries;
    }
    // The element whose ID is the grid row's item data, among all elements of that name.
    static xml::Element elementWithID(const QString &strName, quint32 nID)
    {
        // The search covers the whole document and not just the expected parent. A null result
        // therefore proves that an element is gone and was not merely moved elsewhere.
        for (const xml::Node &node : DataDocument().selectNodes(QStringLiteral("//") + strName)) {
            const xml::Element e(node);
            // The attribute is text, so the number is converted to decimal text for the
            // comparison.
            if (e.getAttribute(QStringLiteral("ID")) == QString::number(nID))
                return e;
        }
        // A null element, on which the tests call isNull to confirm a deletion.
        return {};
    }
    xml::Element samplingOfRow(int nRow) const
    {
        // Depends on the row's item data at the time of the call. Tests whose keys may add, drop
        // or reload rows fetch the element first and keep the handle.
        return elementWithID(QStringLiteral("P"), m_pSamplings->GetItemData(nRow));
    }
    xml::Element valueOfRow(int nRow) const
    {
        return elementWithID(QStringLiteral("W"), m_pValues->GetItemData(nRow));
    }
    // With "//W" this counts the values of all samplings together, so a value stored under the
    // wrong sampling is noticed, too.
    static int countOf(const QString &strXPath) { return DataDocument().selectNodes(strXPath).size(); }

    // Selects a sampling as the user does: a click on its running number.
    void selectSampling(int nRow)
    {
        // Column 0 has no editor, so the click selects the row without opening one. The selection
        // change then commits what is pending in the values grid and loads the sampling's values.
        clickCell(m_pSamplings, nRow, 0);
        QCOMPARE(m_pSamplings->GetSelectedRow(), nRow);
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init, so that errors from loading the test data are already
        // recorded instead of shown.
        InstallPlatformNoteFilter();
        SetMessageService(&m_messages);
    }
    void cleanupTestCase()
    {
        // Unset here, while m_messages still exists.
        SetMessageService(nullptr);
        RemovePlatformNoteFilter();
    }

    void init()
    {
        m_messages.clear();
        // Loaded anew for each test because the test of the XML errors removes entries from the
        // lists. It must come before buildWindow, since the new grids offer the entries of these
        // lists.
        const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
        QVERIFY2(o.ok(), qPrintable(o.text()));
        buildWindow();
        openFixture();
    }
    void cleanup()
    {
        m_pWindow.reset(); // the grids go before the reference data they hold is reloaded
        m_pSamplings = nullptr;
        m_pValues = nullptr;
        // Makes the absence of messages part of each test. If something did arrive, the failure
        // text lists the messages and errors separated by a bar.
        QVERIFY2(m_messages.texts.isEmpty() && m_messages.errors.isEmpty(),
                 qPrintable((m_messages.texts + m_messages.errors).join(QLatin1Char('|'))));
    }

    // =====================================================================================
    // columns, editors and lists
    // =====================================================================================

    void samplingsColumns_data()
    {
        QTest::addColumn<int>("nCol");
        QTest::addColumn<QString>("strHeader");
        QTest::addColumn<QString>("strAttribute");
        QTest::addColumn<QString>("strEditor"); // none, edit or list
        // Compared for plain edit fields only; the 0 of the other columns is a filler.
        QTest::addColumn<int>("nMaxChars");
        // The running number has neither an attribute nor an editor. It comes from the row's
        // position and is not stored in the document.
        QTest::newRow("0") << 0 << "lfd.Nr." << "" << "none" << 0;
        // 15 characters are just enough for the form with slashes: 4110/0123/00001 has 4 + 4 + 5
        // digits and two slashes.
        QTest::newRow("1") << 1 << "Kennzahl *" << "Mess_und_Probenahmestelle" << "edit" << 15;
        QTest::newRow("2") << 2 << "Name der Mess-/Probenahmestelle" << "Name_der_Mess_und_Probenahmestelle" << "edit" << 50;
        // 10 characters hold a full date such as 01.02.2004; the 5 of the next column hold 08:05.
        QTest::newRow("3") << 3 << "Datum *" << "Probenahme_Datum" << "edit" << 10;
        QTest::newRow("4") << 4 << "Uhrzeit *" << "Probenahme_Uhrzeit" << "edit" << 5;
        QTest::newRow("5") << 5 << "Probennummer" << "Proben_ID_des_Labors" << "edit" << 30;
        QTest::newRow("6") << 6 << "Medium *" << "Medium" << "list" << 0;
        QTest::newRow("7") << 7 << "Probengewinnung *" << "Probengewinnung" << "list" << 0;
        QTest::newRow("8") << 8 << "Name der Wassergewinnungsanlage" << "Name_der_Wassergewinnungsanlage" << "edit" << 50;
        QTest::newRow("9") << 9 << "Messprogramm" << "Messprogramm" << "edit" << 50;
        QTest::newRow("10") << 10 << "Bemerkung" << "Bemerkung" << "edit" << 70;
    }
    void samplingsColumns()
    {
        QFETCH(int, nCol);
        QFETCH(QString, strHeader);
        QFETCH(QString, strAttribute);
        QFETCH(QString, strEditor);
        QFETCH(int, nMaxChars);
        // Each data row checks one column twice, in the grid's header and in the schema
        // definition, so that the two cannot drift apart unnoticed.
        QCOMPARE(m_pSamplings->GetColumnCount(), int(SamplingColumn::Count));
        QCOMPARE(m_pSamplings->horizontalHeaderItem(nCol)->text(), strHeader);
        QCOMPARE(Schema::SamplingColumnDef(nCol).caption(), strHeader);
        QCOMPARE(QString::fromLatin1(Schema::SamplingColumnDef(nCol).pszAttribute), strAttribute);
        // Column 7 shows the code in front of the text, as in "S: Stichprobe". Medium is a list
        // too, but shows the bare text: the cell reads "Abwasser" while the document holds AW.
        QCOMPARE(Schema::SamplingColumnDef(nCol).bShowCode, nCol == 7);
        QVERIFY(m_pSamplings->horizontalHeaderItem(nCol)->textAlignment() & Qt::AlignLeft);
        if (strEditor == QLatin1String("none")) {
            QVERIFY(!m_pSamplings->GetEditor(nCol));
        } else if (strEditor == QLatin1String("edit")) {
            QVERIFY(m_pSamplings->GetEditCtrl(nCol));
            QCOMPARE(m_pSamplings->GetEditCtrl(nCol)->maxLength(), nMaxChars);
        } else {
            QComboBox *pCombo = m_pSamplings->GetComboCtrl(nCol);
            QVERIFY(pCombo);
            // A list of this style takes no free text, so the user can only pick an entry. The
            // cast gives both sides of QCOMPARE the same type.
            QCOMPARE(CEditListCtrl::GetComboStyle(pCombo), unsigned(CEditListCtrl::CBS_DROPDOWNLIST));
        }
    }

    void samplingsLists()
    {
        // The key data's own Medium list wins over the internal one.
        QComboBox *pMedium = m_pSamplings->GetComboCtrl(SamplingColumn::Medium);
        // The order matters beyond this test: the drop-down tests count key strokes from entry to
        // entry and rely on Quellwasser being the last one.
        QCOMPARE(comboEntries(pMedium), (QStringList{QStringLiteral("Abwasser"), QStringLiteral("Quellwasser")}));
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pMedium), 190);
        QComboBox *pKind = m_pSamplings->GetComboCtrl(SamplingColumn::Probengewinnung);
        // Entries of a column that shows codes are built as code, colon, blank and text. The first
        // letter is what gets stored.
        QCOMPARE(comboEntries(pKind),
                 (QStringList{QStringLiteral("S: Stichprobe"),
                              QStringLiteral("Z: 24-Stunden-Mischprobe, zeitproportional"),
                              QStringLiteral("P: Pumpprobe")}));
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pKind), 370);
    }

    void valuesColumnsAndLists()
    {
        const QStringList headers = {QStringLiteral("lfd.Nr."), QStringLiteral("Parameter *"),
                                     QStringLiteral("Sonderzeichen"), QStringLiteral("Messwert"),
                                     QStringLiteral("Probenvorbehandlung")};
        // The empty first entry belongs to the running number. A null and an empty QString compare
        // equal, so it does not matter which of the two the conversion of pszAttribute gives.
        const QStringList attributes = {QString(), QStringLiteral("Parameter"), QStringLiteral("Sonderzeichen"),
                                        QStringLiteral("Messwert"), QStringLiteral("Probenvorbehandlung")};
        QCOMPARE(m_pValues->GetColumnCount(), int(ValueColumn::Count));
        for (int c = 0; c < ValueColumn::Count; ++c) {
            QCOMPARE(m_pValues->horizontalHeaderItem(c)->text(), headers.at(c));
            QCOMPARE(QString::fromLatin1(Schema::ValueColumnDef(c).pszAttribute), attributes.at(c));
            // Parameter and Probenvorbehandlung show the code before the text; the sign in column
            // 2 is shown as it is stored.
            QCOMPARE(Schema::ValueColumnDef(c).bShowCode, c == 1 || c == 4);
        }
        QVERIFY(!m_pValues->GetEditor(0));

        QComboBox *pParameter = m_pValues->GetComboCtrl(ValueColumn::Parameter);
        QVERIFY(pParameter);
        // Unlike the other lists this one has a line edit, because a parameter number may be typed
        // even if the list lacks it.
        QCOMPARE(CEditListCtrl::GetComboStyle(pParameter), unsigned(CEditListCtrl::CBS_DROPDOWN));
        QCOMPARE(pParameter->count(), 12);
        // Index 1 is the parameter of the first fixture value, index 11 the last entry. The
        // drop-down and error tests depend on both positions.
        QCOMPARE(pParameter->itemText(1), QStringLiteral("0005: pH-Wert [-]"));
        QCOMPARE(pParameter->itemText(11), QStringLiteral("1202: Escherichia coli [KBE/100 ml]"));
        // The default limit is read from a fresh QLineEdit instead of being written down as a
        // number.
        QCOMPARE(pParameter->lineEdit()->maxLength(), QLineEdit().maxLength()); // no limit
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pParameter), 300);

        QComboBox *pSign = m_pValues->GetComboCtrl(ValueColumn::Sonderzeichen);
        QVERIFY(pSign);
        QCOMPARE(CEditListCtrl::GetComboStyle(pSign), unsigned(CEditListCtrl::CBS_DROPDOWNLIST));
        // The first entry is a single blank that stands for no sign. When it is committed, cell
        // and attribute become empty, as dropDownChoice checks.
        QCOMPARE(comboEntries(pSign), (QStringList{QStringLiteral(" "), QStringLiteral("B"), QStringLiteral("N"),
                                                   QStringLiteral("<"), QStringLiteral(">")}));
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pSign), 1);

        QVERIFY(m_pValues->GetEditCtrl(ValueColumn::Messwert));
        QCOMPARE(m_pValues->GetEditCtrl(ValueColumn::Messwert)->maxLength(), 10);

        QComboBox *pPretreatment = m_pValues->GetComboCtrl(ValueColumn::Probenvorbehandlung);
        QVERIFY(pPretreatment);
        QCOMPARE(CEditListCtrl::GetComboStyle(pPretreatment), unsigned(CEditListCtrl::CBS_DROPDOWNLIST));
        // The first entry has no code, so it appears without a prefix even though this column
        // shows codes. Choosing it stores an empty attribute.
        QCOMPARE(comboEntries(pPretreatment),
                 (QStringList{QStringLiteral("ohne Vorbehandlung"),
                              QString::fromUtf8("F: filtriert (Membranfilter 0,45 \xC2\xB5m)"),
                              QString::fromUtf8("K: K\xC3\xB6nigswasseraufschluss")}));
        QCOMPARE(CEditListCtrl::GetDroppedWidth(pPretreatment), 250);
    }

    // Attached while the data document is still empty: the samplings grid opens an empty row
    // that has no element; loading a new data set replaces it by an empty grid.
    void attachedBeforeAnyDataSet()
    {
        // init has already opened the fixture, so the window is built again to get back to grids
        // attached to an empty document.
        buildWindow();
        QCOMPARE(m_pSamplings->GetRowCount(), 1);
        QCOMPARE(m_pSamplings->GetItemText(0, 0), QStringLiteral("1"));
        QVERIFY(shown(m_pSamplings, 1));
        // There is not even a root element, so the row the grid has just opened exists in the grid
        // alone.
        QVERIFY(DataDocument().documentElement().isNull());
        QCOMPARE(m_pValues->GetRowCount(), 0);

        newDocument();
        // The row opened by Attach must go without leaving an element in the new data set, and its
        // editor must close with it.
        QCOMPARE(m_pSamplings->GetRowCount(), 0);
        QCOMPARE(samplings().size(), 0);
        QVERIFY(!shown(m_pSamplings, 1));
    }

    // =====================================================================================
    // loading
    // =====================================================================================

    void loadSamplingsShowsTheElements()
    {
        QCOMPARE(m_pSamplings->GetRowCount(), 5);
        // The running numbers count the rows from 1 and are independent of the elements' IDs.
        QCOMPARE(column(m_pSamplings, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
        const QList<xml::Element> ps = samplings();
        // Fixes the two rules the other tests build on: rows follow the document order, and the
        // item data of a row is the ID of its element.
        for (int r = 0; r < 5; ++r)
            QCOMPARE(QString::number(m_pSamplings->GetItemData(r)), ps.at(r).getAttribute(QStringLiteral("ID")));

        QStringList row0;
        for (int c = 0; c < SamplingColumn::Count; ++c)
            row0 << m_pSamplings->GetItemText(0, c);
        QCOMPARE(row0, (QStringList{QStringLiteral("1"), QStringLiteral("4110/0123/00001"), QStringLiteral("Brunnen Nord"),
                                    QStringLiteral("01.02.2004"), QStringLiteral("08:05"), QStringLiteral("L-1"),
                                    QStringLiteral("Abwasser"), QStringLiteral("S: Stichprobe"), QStringLiteral("Wasserwerk Ost"),
                                    QStringLiteral("MP 1"), QStringLiteral("erste")}));
        // Values the lists lack and an invalid identifier are shown as they are stored.
        QCOMPARE(m_pSamplings->GetItemText(1, 1), QStringLiteral("12345"));
        // The 30th of February does not exist, so the text is neither normalised nor emptied.
        QCOMPARE(m_pSamplings->GetItemText(1, 3), QStringLiteral("30.2.2004"));
        QCOMPARE(m_pSamplings->GetItemText(1, 6), QStringLiteral("XX"));
        // Q is not among the codes S, Z and P, so there is no text to add and the bare code is
        // shown.
        QCOMPARE(m_pSamplings->GetItemText(1, 7), QStringLiteral("Q"));
        QCOMPARE(m_pSamplings->GetItemText(2, 6), QStringLiteral("Quellwasser"));
        QCOMPARE(m_pSamplings->GetItemText(2, 7), QStringLiteral("Z: 24-Stunden-Mischprobe, zeitproportional"));

        // Row 0 is selected without an editor, and the values grid shows its values.
        QCOMPARE(m_pSamplings->GetSelectedRow(), 0);
        // The points returned by cur hold the column as x and the row as y.
        QCOMPARE(cur(m_pSamplings), QPoint(0, 0));
        for (int c = 1; c < SamplingColumn::Count; ++c)
            QVERIFY(!shown(m_pSamplings, c));
        // No test code has loaded these values: LoadSamplings selected row 0, and the connected
        // lambda did the rest.
        QCOMPARE(m_pValues->GetProbenahmeID(), int(m_pSamplings->GetItemData(0)));
        QCOMPARE(m_pValues->GetRowCount(), 3);
    }

    void loadSamplingsSkipsElementsWithoutID()
    {
        // The element is a handle into the document, so removing the attribute here changes what
        // the next LoadSamplings reads.
        xml::Element p1 = samplings().at(1);
        p1.removeAttribute(QStringLiteral("ID"));
        QVERIFY(m_pSamplings->LoadSamplings());
        QCOMPARE(m_pSamplings->GetRowCount(), 4);
        QCOMPARE(column(m_pSamplings, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        // Row 1 now shows the sampling that was third. The numbers above close up, so no gap marks
        // the skipped element.
        QCOMPARE(m_pSamplings->GetItemText(1, 2), QStringLiteral("Brunnen Sued"));
    }

    void loadValuesShowsTheElements()
    {
        QCOMPARE(column(m_pValues, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // 9999 is not in the parameter list and is shown as the bare number, while known numbers
        // get their name and unit.
        QCOMPARE(column(m_pValues, 1), (QStringList{QStringLiteral("0005: pH-Wert [-]"), QStringLiteral("9999"),
                                                    QStringLiteral("0200: Chlorid [mg/l]")}));
        QCOMPARE(column(m_pValues, 2), (QStringList{QString(), QStringLiteral("<"), QString()}));
        QCOMPARE(column(m_pValues, 3), (QStringList{QStringLiteral("7,2"), QStringLiteral("0,5"), QStringLiteral("12")}));
        QCOMPARE(column(m_pValues, 4),
                 (QStringList{QString(), QString::fromUtf8("F: filtriert (Membranfilter 0,45 \xC2\xB5m)"),
                              QString::fromUtf8("K: K\xC3\xB6nigswasseraufschluss")}));
        const QList<xml::Element> ws = childrenNamed(samplings().at(0), QStringLiteral("W"));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(QString::number(m_pValues->GetItemData(r)), ws.at(r).getAttribute(QStringLiteral("ID")));
        // No cell is current and no editor is open.
        QCOMPARE(cur(m_pValues), QPoint(0, 0));
        for (int c = 1; c < ValueColumn::Count; ++c)
            QVERIFY(!shown(m_pValues, c));

        // From here on the values change through the click alone, by way of the selection signal.
        selectSampling(2);
        QCOMPARE(m_pValues->GetProbenahmeID(), int(m_pSamplings->GetItemData(2)));
        // The string literal is split before the C because C is a hexadecimal digit: written in
        // one piece, the escape for the degree sign would take it in.
        QCOMPARE(column(m_pValues, 1), (QStringList{QString::fromUtf8("0001: Temperatur Wasser [\xC2\xB0" "C]"),
                                                    QStringLiteral("1031: Geruch [-]")}));
        // The second sampling of the fixture has no values; several tests use it for this reason.
        selectSampling(1);
        QCOMPARE(m_pValues->GetRowCount(), 0);
    }

    void loadValuesForceAndFailure_data()
    {
        QTest::addColumn<QString>("strWhich"); // shown, zero, unknown, empty
        QTest::addColumn<bool>("bForce");
        QTest::addColumn<bool>("bResult");
        QTest::addColumn<int>("nRows");        // -1: unchanged
        // A result of false does not have to mean an error: here the sampling is already shown and
        // nothing is done. The value -1 stands for a grid left as it was, 0 for a grid that was
        // emptied.
        QTest::newRow("the shown sampling, not forced") << "shown" << false << false << -1;
        QTest::newRow("the shown sampling, forced") << "shown" << true << true << 3;
        QTest::newRow("no sampling, not forced") << "zero" << false << false << -1;
        // With force the grid is emptied and the shown ID becomes 0, yet the result is false
        // because there is no sampling to load.
        QTest::newRow("no sampling, forced") << "zero" << true << false << 0;
        QTest::newRow("unknown sampling") << "unknown" << false << false << 0;
        // An existing sampling without values counts as loaded, so the result is true with 0 rows.
        // This sets it apart from the unknown sampling.
        QTest::newRow("sampling without values") << "empty" << false << true << 0;
    }
    void loadValuesForceAndFailure()
    {
        QFETCH(QString, strWhich);
        QFETCH(bool, bForce);
        QFETCH(bool, bResult);
        QFETCH(int, nRows);
        const int nShown = m_pValues->GetProbenahmeID();
        QVERIFY(nShown != 0);
        // The marker is written to the cell only. The document keeps 7,2, and that value comes
        // back if the rows are really read again.
        m_pValues->SetItemText(0, 3, QStringLiteral("marker")); // gone when the grid is refilled
        int nID = nShown;
        if (strWhich == QLatin1String("zero"))
            nID = 0;
        else if (strWhich == QLatin1String("unknown"))
            nID = int(g_nNextElementID) + 1000;
        else if (strWhich == QLatin1String("empty"))
            nID = int(m_pSamplings->GetItemData(1));

        QCOMPARE(m_pValues->LoadValues(nID, bForce), bResult);
        if (nRows < 0) {
            QCOMPARE(m_pValues->GetItemText(0, 3), QStringLiteral("marker"));
            QCOMPARE(m_pValues->GetProbenahmeID(), nShown);
        } else {
            QCOMPARE(m_pValues->GetRowCount(), nRows);
            // The requested ID is taken over even when no such sampling exists and the result is
            // false.
            QCOMPARE(m_pValues->GetProbenahmeID(), nID);
            if (nRows > 0)
                QCOMPARE(m_pValues->GetItemText(0, 3), QStringLiteral("7,2"));
        }
    }

    // Another sampling is selected: the pending edit of the values grid goes into the sampling
    // shown so far, and its empty current row is dropped with its element.
    void switchingSamplingStoresPendingValueEdit()
    {
        // Fetched before the switch, because afterwards the values grid holds the rows of another
        // sampling.
        const xml::Element p0 = samplings().at(0);
        // GoToCell with true opens the cell's editor with its text selected, so the typed text
        // replaces the old value.
        m_pValues->GoToCell(0, ValueColumn::Messwert, true);
        type(m_pValues, QStringLiteral("9.9"));
        selectSampling(2);
        // Nothing but the change of selection committed the edit. The decimal point was turned
        // into a comma on the way, as for any commit in this column.
        QCOMPARE(childrenNamed(p0, QStringLiteral("W")).at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("9,9"));
        QCOMPARE(m_pValues->GetRowCount(), 2);

        // An empty row appended in the values grid of sampling 3 goes when sampling 1 is chosen.
        const xml::Element p2 = samplings().at(2);
        // The third sampling has two values, so row 1 is the last one. Tab in its last column
        // appends row 2.
        m_pValues->GoToCell(1, ValueColumn::Probenvorbehandlung, true);
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(m_pValues->GetRowCount(), 3);
        // The W element is created together with the row and not at the first commit. This is why
        // leaving the empty row must remove it from the document again.
        QCOMPARE(childrenNamed(p2, QStringLiteral("W")).size(), 3);
        selectSampling(0);
        QCOMPARE(childrenNamed(p2, QStringLiteral("W")).size(), 2);
        QCOMPARE(m_pValues->GetRowCount(), 3);
        QCOMPARE(m_pValues->GetItemText(0, 3), QStringLiteral("9,9"));
    }

    // =====================================================================================
    // appending and dropping rows
    // =====================================================================================

    void appendSamplingToNewDocument_data()
    {
        QTest::addColumn<QString>("strHow");
        QTest::newRow("tab") << "tab";
        QTest::newRow("enter") << "enter";
        QTest::newRow("click below") << "click";
    }
    void appendSamplingToNewDocument()
    {
        QFETCH(QString, strHow);
        newDocument();
        QCOMPARE(m_pSamplings->GetRowCount(), 0);
        // An empty grid has no open editor to hold the focus, so the grid itself needs it to
        // receive the key.
        m_pSamplings->setFocus();
        // Read before the row is appended: the new element must get exactly this ID, and the row
        // must carry it as item data.
        const unsigned nID = g_nNextElementID;
        if (strHow == QLatin1String("tab"))
            key(m_pSamplings, Qt::Key_Tab);
        else if (strHow == QLatin1String("enter"))
            key(m_pSamplings, Qt::Key_Return);
        else
            clickBelowRows(m_pSamplings);

        QCOMPARE(m_pSamplings->GetRowCount(), 1);
        QCOMPARE(m_pSamplings->GetItemText(0, 0), QStringLiteral("1"));
        QCOMPARE(m_pSamplings->GetItemData(0), quint32(nID));
        QCOMPARE(cur(m_pSamplings), QPoint(1, 0));
        QVERIFY(shown(m_pSamplings, 1));
        const QList<xml::Element> ps = samplings();
        QCOMPARE(ps.size(), 1);
        // An appended P has all its attributes from the start, in this order, even though they are
        // still empty.
        QCOMPARE(ps.at(0).attributeNames(), samplingAttributes());
        QCOMPARE(ps.at(0).getAttribute(QStringLiteral("ID")), QString::number(nID));
        for (const QString &name : samplingAttributes().mid(1))
            QCOMPARE(ps.at(0).getAttribute(name), QString());

        // Typing goes into the new element at once.
        type(m_pSamplings, QStringLiteral("4110012300009"));
        key(m_pSamplings, Qt::Key_Tab);
        // Read through the list fetched before typing, which works because its elements refer to
        // the document.
        QCOMPARE(ps.at(0).getAttribute(QStringLiteral("Mess_und_Probenahmestelle")), QStringLiteral("4110012300009"));
        QCOMPARE(m_pSamplings->GetItemText(0, 1), QStringLiteral("4110/0123/00009"));
        // The values grid follows the new row.
        QCOMPARE(m_pValues->GetProbenahmeID(), int(nID));
    }

    void tabAfterLastRowAppendsElementAtTheEnd()
    {
        // Row 4 is the last of the five, and Bemerkung is its last column, so Tab has no cell left
        // to go to.
        m_pSamplings->GoToCell(4, SamplingColumn::Bemerkung, true);
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(m_pSamplings->GetRowCount(), 6);
        QCOMPARE(m_pSamplings->GetItemText(5, 0), QStringLiteral("6"));
        QCOMPARE(cur(m_pSamplings), QPoint(1, 5));
        // The new P is the root's last child (after the assessment, too).
        const QList<xml::Element> all = DataDocument().documentElement().childElements();
        // Looks at all child elements and not at samplings(), since a list of P elements would not
        // show whether another element follows.
        QCOMPARE(all.last().tagName(), QStringLiteral("P"));
        QCOMPARE(all.last().getAttribute(QStringLiteral("ID")), QString::number(m_pSamplings->GetItemData(5)));
        QCOMPARE(samplings().size(), 6);
        // Tab through the empty row goes back to its start and appends nothing.
        m_pSamplings->GoToCell(5, SamplingColumn::Bemerkung, true);
        // The row is still empty, so Tab does not append another one. Otherwise repeated Tab would
        // fill the document with empty samplings.
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(m_pSamplings->GetRowCount(), 6);
        QCOMPARE(samplings().size(), 6);
    }

    void dropEmptySampling_data()
    {
        QTest::addColumn<QString>("strHow");
        QTest::newRow("up") << "up";
        QTest::newRow("shift+tab") << "backtab";
        QTest::newRow("click on another row") << "click";
    }
    void dropEmptySampling()
    {
        QFETCH(QString, strHow);
        m_pSamplings->GoToCell(4, SamplingColumn::Bemerkung, true);
        key(m_pSamplings, Qt::Key_Tab);
        // Remembered now, because the row and its item data are gone once the caret leaves it.
        const quint32 nNewID = m_pSamplings->GetItemData(5);
        QVERIFY(!elementWithID(QStringLiteral("P"), nNewID).isNull());

        if (strHow == QLatin1String("up"))
            key(m_pSamplings, Qt::Key_Up);
        else if (strHow == QLatin1String("backtab"))
            key(m_pSamplings, Qt::Key_Tab, Qt::ShiftModifier);
        else
            clickCell(m_pSamplings, 1, SamplingColumn::Name);

        QCOMPARE(m_pSamplings->GetRowCount(), 5);
        QVERIFY(elementWithID(QStringLiteral("P"), nNewID).isNull());
        QCOMPARE(samplings().size(), 5);
        // Up keeps column 1, Shift+Tab goes to the last column of the row above, and the click
        // goes to the clicked cell. All three targets lie above the dropped row, so their row
        // numbers do not shift.
        const QPoint expected = strHow == QLatin1String("up") ? QPoint(1, 4)
            : strHow == QLatin1String("backtab")              ? QPoint(SamplingColumn::Bemerkung, 4)
                                                              : QPoint(SamplingColumn::Name, 1);
        QCOMPARE(cur(m_pSamplings), expected);
    }

    void appendAndDropValues_data()
    {
        QTest::addColumn<QString>("strAppend");
        QTest::addColumn<QString>("strDrop");
        // The caret lands in the Parameter combo box, where Up would open its list.
        QTest::newRow("tab, then ctrl+up") << "tab" << "ctrlup";
        QTest::newRow("click below, then shift+tab") << "click" << "backtab";
        QTest::newRow("enter, then click on row") << "enter" << "click";
    }
    void appendAndDropValues()
    {
        QFETCH(QString, strAppend);
        QFETCH(QString, strDrop);
        const xml::Element p0 = samplings().at(0);
        // The ID the new W must get; at the end the same number proves that the element is gone.
        const unsigned nID = g_nNextElementID;
        if (strAppend == QLatin1String("tab")) {
            m_pValues->GoToCell(2, ValueColumn::Probenvorbehandlung, true);
            key(m_pValues, Qt::Key_Tab);
        } else if (strAppend == QLatin1String("enter")) {
            // Enter goes on to the next row even from the middle of a row, so in the last row it
            // appends one. Tab above has to start in the last column.
            m_pValues->GoToCell(2, ValueColumn::Messwert, true);
            key(m_pValues, Qt::Key_Return);
        } else {
            clickBelowRows(m_pValues);
        }
        QCOMPARE(m_pValues->GetRowCount(), 4);
        QCOMPARE(m_pValues->GetItemText(3, 0), QStringLiteral("4"));
        QCOMPARE(m_pValues->GetItemData(3), quint32(nID));
        QCOMPARE(cur(m_pValues), QPoint(1, 3));
        QVERIFY(shown(m_pValues, 1));
        const QList<xml::Element> ws = childrenNamed(p0, QStringLiteral("W"));
        QCOMPARE(ws.size(), 4);
        // The order of the attributes is part of the check, as it is for a new P.
        QCOMPARE(ws.at(3).attributeNames(),
                 (QStringList{QStringLiteral("ID"), QStringLiteral("Parameter"), QStringLiteral("Sonderzeichen"),
                              QStringLiteral("Messwert"), QStringLiteral("Probenvorbehandlung")}));
        QCOMPARE(ws.at(3).getAttribute(QStringLiteral("ID")), QString::number(nID));

        // Control is needed here because the Parameter combo box would use Up alone to open its
        // list.
        if (strDrop == QLatin1String("ctrlup"))
            key(m_pValues, Qt::Key_Up, Qt::ControlModifier);
        else if (strDrop == QLatin1String("backtab"))
            key(m_pValues, Qt::Key_Tab, Qt::ShiftModifier);
        else
            clickCell(m_pValues, 0, ValueColumn::Messwert);
        QCOMPARE(m_pValues->GetRowCount(), 3);
        QCOMPARE(childrenNamed(p0, QStringLiteral("W")).size(), 3);
        QVERIFY(elementWithID(QStringLiteral("W"), nID).isNull());
    }

    void firstValueOfSamplingWithoutValues()
    {
        // The click leaves the focus with the samplings grid, hence the setFocus before the first
        // key.
        selectSampling(1);
        const xml::Element p1 = samplings().at(1);
        QCOMPARE(m_pValues->GetRowCount(), 0);
        m_pValues->setFocus();
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(m_pValues->GetRowCount(), 1);
        QCOMPARE(cur(m_pValues), QPoint(1, 0));
        QVERIFY(shown(m_pValues, 1));
        const QList<xml::Element> ws = childrenNamed(p1, QStringLiteral("W"));
        QCOMPARE(ws.size(), 1);
        QCOMPARE(ws.at(0).getAttribute(QStringLiteral("ID")), QString::number(m_pValues->GetItemData(0)));
        for (const QString &name : {QStringLiteral("Parameter"), QStringLiteral("Sonderzeichen"),
                                    QStringLiteral("Messwert"), QStringLiteral("Probenvorbehandlung")}) {
            // hasAttribute is asked separately, so that an attribute that is present but empty is
            // told apart from one that was not created.
            QVERIFY(ws.at(0).hasAttribute(name));
            QCOMPARE(ws.at(0).getAttribute(name), QString());
        }
    }

    // Without a shown sampling the values grid still takes rows, but stores nothing.
    void valuesWithoutSamplingStoreNothing()
    {
        // Sets the shown sampling to 0, the same state the window reaches when no sampling is
        // selected.
        m_pValues->ResetRows();
        QCOMPARE(m_pValues->GetProbenahmeID(), 0);
        const int nValues = countOf(QStringLiteral("//W"));
        // Without a sampling the grid takes no input: no row, no editor, and says why.
        QVERIFY(!m_pValues->TakesInput());
        QCOMPARE(m_pValues->EmptyAreaText(), CMesswertList::NoSamplingText());
        m_pValues->setFocus();
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(m_pValues->GetRowCount(), 0);
        // There is no editor to take the digits, and the Tab that follows must neither commit them
        // nor open a row.
        type(m_pValues, QStringLiteral("77"));
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(m_pValues->GetRowCount(), 0);
        for (int c = 1; c < ValueColumn::Count; ++c)
            QVERIFY(!m_pValues->GetEditor(c) || m_pValues->GetEditor(c)->isHidden());
        QCOMPARE(countOf(QStringLiteral("//W")), nValues);
        // The commit of a parameter pads 77 to 0077, so both forms are searched for in case the
        // digits did get through.
        QCOMPARE(countOf(QStringLiteral("//W[@Parameter='77' or @Parameter='0077']")), 0);
    }

    // =====================================================================================
    // deleting and renumbering
    // =====================================================================================

    void ctrlDeleteRemovesSamplingWithItsValues()
    {
        // The third sampling, with two values, goes with a name typed but not committed.
        const quint32 nDeleted = m_pSamplings->GetItemData(2);
        // The sampling after the deleted one moves up to row 2; its ID tells later whether the
        // values grid followed it.
        const quint32 nNext = m_pSamplings->GetItemData(3);
        const int nValuesBefore = countOf(QStringLiteral("//W"));
        m_pSamplings->GoToCell(2, SamplingColumn::Name, true);
        type(m_pSamplings, QStringLiteral("verworfen"));
        // Sent to the open editor that holds the uncommitted name. With Control the key deletes
        // the row and not a character.
        key(m_pSamplings, Qt::Key_Delete, Qt::ControlModifier);

        QCOMPARE(m_pSamplings->GetRowCount(), 4);
        QCOMPARE(column(m_pSamplings, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(column(m_pSamplings, 2), (QStringList{QStringLiteral("Brunnen Nord"), QStringLiteral("Quelle"),
                                                       QStringLiteral("Brunnen West"), QStringLiteral("Brunnen Ost")}));
        QVERIFY(elementWithID(QStringLiteral("P"), nDeleted).isNull());
        // The two values of the third sampling go with their parent. Counting over the whole
        // document shows that no other sampling lost any.
        QCOMPARE(countOf(QStringLiteral("//W")), nValuesBefore - 2);
        QCOMPARE(samplings().size(), 4);
        // The typed name must be dropped before the next row moves up, or it would be stored in
        // that sampling.
        QCOMPARE(countOf(QStringLiteral("//P[@Name_der_Mess_und_Probenahmestelle='verworfen']")), 0);
        // The caret stays in the row that took its place, and the values grid follows it.
        QCOMPARE(cur(m_pSamplings), QPoint(SamplingColumn::Name, 2));
        // The row number is 2 as before, but the sampling behind it is another one, so the values
        // must be loaded again.
        QCOMPARE(m_pSamplings->GetSelectedRow(), 2);
        QCOMPARE(m_pValues->GetProbenahmeID(), int(nNext));
        QCOMPARE(m_pValues->GetRowCount(), 1);
    }

    void deleteRenumbersSamplings_data()
    {
        QTest::addColumn<int>("nRow");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("second of five") << 1
            << QStringList{QStringLiteral("Brunnen Nord"), QStringLiteral("Brunnen Sued"), QStringLiteral("Brunnen West"), QStringLiteral("Brunnen Ost")};
        QTest::newRow("first") << 0
            << QStringList{QStringLiteral("Quelle"), QStringLiteral("Brunnen Sued"), QStringLiteral("Brunnen West"), QStringLiteral("Brunnen Ost")};
        QTest::newRow("last") << 4
            << QStringList{QStringLiteral("Brunnen Nord"), QStringLiteral("Quelle"), QStringLiteral("Brunnen Sued"), QStringLiteral("Brunnen West")};
    }
    void deleteRenumbersSamplings()
    {
        QFETCH(int, nRow);
        QFETCH(QStringList, names);
        m_pSamplings->GoToCell(nRow, SamplingColumn::Kennzahl, true);
        // Calls the method directly, so these cases check the renumbering apart from the handling
        // of the key.
        m_pSamplings->DeleteCurrentRow();
        QCOMPARE(column(m_pSamplings, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(column(m_pSamplings, 2), names);
        QStringList documentNames;
        // The document is compared in the same order as the grid, which shows that the matching
        // element was removed and not just the row.
        for (const xml::Element &p : samplings())
            documentNames << p.getAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle"));
        QCOMPARE(documentNames, names);
    }

    void ctrlDeleteRemovesValueAndRenumbers()
    {
        const xml::Element p0 = samplings().at(0);
        // Taken before the deletion, since afterwards row 0 carries the ID of the former second
        // value.
        const quint32 nDeleted = m_pValues->GetItemData(0);
        m_pValues->GoToCell(0, ValueColumn::Messwert, true);
        key(m_pValues, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(column(m_pValues, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(column(m_pValues, 3), (QStringList{QStringLiteral("0,5"), QStringLiteral("12")}));
        const QList<xml::Element> ws = childrenNamed(p0, QStringLiteral("W"));
        QCOMPARE(ws.size(), 2);
        QVERIFY(elementWithID(QStringLiteral("W"), nDeleted).isNull());
        // The second value has become the first in the document as it has in the grid.
        QCOMPARE(ws.at(0).getAttribute(QStringLiteral("Messwert")), QStringLiteral("0,5"));
        QCOMPARE(cur(m_pValues), QPoint(ValueColumn::Messwert, 0));
    }

    // =====================================================================================
    // keys
    // =====================================================================================

    void escapeUndoesTyping()
    {
        m_pSamplings->GoToCell(0, SamplingColumn::Name, true);
        type(m_pSamplings, QStringLiteral("Falsch"));
        // The typed text stands alone because the old one was selected when the editor opened.
        QCOMPARE(m_pSamplings->GetEditCtrl(SamplingColumn::Name)->text(), QStringLiteral("Falsch"));
        // Escape restores the text of the cell and leaves the editor open, so the Tab that follows
        // commits the restored value.
        key(m_pSamplings, Qt::Key_Escape);
        QCOMPARE(m_pSamplings->GetEditCtrl(SamplingColumn::Name)->text(), QStringLiteral("Brunnen Nord"));
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(m_pSamplings->GetItemText(0, SamplingColumn::Name), QStringLiteral("Brunnen Nord"));
        QCOMPARE(samplings().at(0).getAttribute(QStringLiteral("Name_der_Mess_und_Probenahmestelle")),
                 QStringLiteral("Brunnen Nord"));

        // 9999 is not in the list, so Escape has to restore a free text and cannot simply select
        // an entry again.
        m_pValues->GoToCell(1, ValueColumn::Parameter, true);
        type(m_pValues, QStringLiteral("12"));
        key(m_pValues, Qt::Key_Escape);
        QCOMPARE(m_pValues->GetComboCtrl(ValueColumn::Parameter)->currentText(), QStringLiteral("9999"));
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(childrenNamed(samplings().at(0), QStringLiteral("W")).at(1).getAttribute(QStringLiteral("Parameter")),
                 QStringLiteral("9999"));
    }

    void homeAndEnd_data()
    {
        QTest::addColumn<bool>("bValues");
        QTest::addColumn<int>("nLastCol");
        QTest::newRow("samplings") << false << int(SamplingColumn::Bemerkung);
        QTest::newRow("values") << true << int(ValueColumn::Probenvorbehandlung);
    }
    void homeAndEnd()
    {
        QFETCH(bool, bValues);
        QFETCH(int, nLastCol);
        // The cast on one branch gives both branches the common type CEditListCtrl pointer.
        CEditListCtrl *pGrid = bValues ? static_cast<CEditListCtrl *>(m_pValues) : m_pSamplings;
        // Row 1 and column 3 exist in both grids and lie inside them, so each of the four keys has
        // to move the caret.
        pGrid->GoToCell(1, 3, true);
        key(pGrid, Qt::Key_End);
        QCOMPARE(cur(pGrid), QPoint(nLastCol, 1));
        QVERIFY(shown(pGrid, nLastCol));
        key(pGrid, Qt::Key_Home);
        // Home stops at column 1, because the running number in column 0 cannot be edited.
        QCOMPARE(cur(pGrid), QPoint(1, 1));
        key(pGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(cur(pGrid), QPoint(nLastCol, pGrid->GetRowCount() - 1));
        key(pGrid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(cur(pGrid), QPoint(1, 0));
        QVERIFY(shown(pGrid, 1));
    }

    // Up or Down opens a drop-down list; once open they move in it; the key that leaves the
    // cell commits the highlighted entry.
    void dropDownChoice_data()
    {
        QTest::addColumn<bool>("bValues");
        QTest::addColumn<int>("nRow");
        QTest::addColumn<int>("nCol");
        QTest::addColumn<QString>("strKeys"); // the first key opens the list
        QTest::addColumn<QString>("strCell");
        QTest::addColumn<QString>("strStored");
        // The cell starts at Abwasser, entry 0. The first Down opens the list, the second moves to
        // Quellwasser, and Tab commits it as QW.
        QTest::newRow("Medium by Down") << false << 0 << 6 << "DDT" << "Quellwasser" << "QW";
        // Here Enter chooses the entry in the open list, and the Tab after it leaves the cell.
        QTest::newRow("Medium by Up, chosen with Enter") << false << 2 << 6 << "UUET" << "Abwasser" << "AW";
        // Starts at entry 0: one Down opens the list, two more reach entry 2.
        QTest::newRow("Probengewinnung") << false << 0 << 7 << "DDDT"
                                         << "P: Pumpprobe" << "P";
        // The stored XX has no entry, so the box has nothing selected. Passing through the cell
        // with Tab alone is enough to commit an empty value.
        QTest::newRow("Medium code not in the list is emptied") << false << 1 << 6 << "T" << "" << "";
        QTest::newRow("Parameter by Down") << true << 0 << 1 << "DDT" << "0010: Elektrische Leitf\u00e4higkeit bei 25 \u00b0C [\u00b5S/cm]" << "0010";
        QTest::newRow("sign chosen") << true << 1 << 2 << "DDT" << ">" << ">";
        // Starts at the sign < with index 3. The first Up opens the list and three more reach
        // index 0, the blank, which is stored as an empty text.
        QTest::newRow("blank sign stores nothing") << true << 1 << 2 << "UUUUT" << "" << "";
        QTest::newRow("pretreatment with a code") << true << 2 << 4 << "UUT"
                                                  << QString::fromUtf8("F: filtriert (Membranfilter 0,45 \xC2\xB5m)") << "F";
        QTest::newRow("pretreatment without a code") << true << 1 << 4 << "UUT" << "" << "";
    }
    void dropDownChoice()
    {
        QFETCH(bool, bValues);
        QFETCH(int, nRow);
        QFETCH(int, nCol);
        QFETCH(QString, strKeys);
        QFETCH(QString, strCell);
        QFETCH(QString, strStored);
        CEditListCtrl *pGrid = bValues ? static_cast<CEditListCtrl *>(m_pValues) : m_pSamplings;
        // Fetched before the keys, so that the stored value is read from the element that was
        // edited.
        const xml::Element element = bValues ? valueOfRow(nRow) : samplingOfRow(nRow);
        const QString strAttribute = QString::fromLatin1(
            bValues ? Schema::ValueColumnDef(nCol).pszAttribute : Schema::SamplingColumnDef(nCol).pszAttribute);
        QVERIFY(pGrid->GoToCell(nRow, nCol, true));
        QComboBox *pCombo = pGrid->GetComboCtrl(nCol);
        QVERIFY(!CEditListCtrl::IsDroppedDown(pCombo));

        const QList<KeyStroke> keys = parseKeys(strKeys);
        for (int i = 0; i < keys.size(); ++i) {
            key(pGrid, keys.at(i).nKey, keys.at(i).modifiers);
            // A case with one key does not open the list. For the others the test waits, because
            // the popup needs the event loop to appear, and the next key would otherwise go to the
            // wrong widget.
            if (i == 0 && keys.size() > 1)
                QTRY_VERIFY(CEditListCtrl::IsDroppedDown(pCombo));
        }
        QVERIFY(!CEditListCtrl::IsDroppedDown(pCombo));
        QCOMPARE(pGrid->GetItemText(nRow, nCol), strCell);
        QCOMPARE(element.getAttribute(strAttribute), strStored);
    }

    // =====================================================================================
    // what a committed cell becomes
    // =====================================================================================

    void samplingCellConversions_data()
    {
        QTest::addColumn<int>("nCol");
        QTest::addColumn<QString>("strTyped");
        QTest::addColumn<QString>("strCell");
        QTest::addColumn<QString>("strStored");
        // The slashes belong to the display: three groups are shown, thirteen digits are stored.
        QTest::newRow("Kennzahl with slashes") << 1 << "4110/0123/00002" << "4110/0123/00002" << "4110012300002";
        QTest::newRow("Kennzahl as digits") << 1 << "4110012300002" << "4110/0123/00002" << "4110012300002";
        // The slashes are removed before the digits are checked, so it does not matter where they
        // were typed or that one is lacking.
        QTest::newRow("Kennzahl with one slash") << 1 << "41100123/00002" << "4110/0123/00002" << "4110012300002";
        // This number is not accepted as a valid identifier, so the cell shows the bare digits
        // without groups. The digits are stored all the same.
        QTest::newRow("Kennzahl with a bad object kind") << 1 << "0110/0123/00002" << "0110012300002" << "0110012300002";
        QTest::newRow("Kennzahl too short") << 1 << "12/34" << "1234" << "1234";
        QTest::newRow("date normalised") << 3 << "1.2.2004" << "01.02.2004" << "01.02.2004";
        // 2004 is a leap year, so the date is valid and gets its leading zero. The blank in front
        // is dropped.
        QTest::newRow("leap day") << 3 << " 29.2.2004" << "29.02.2004" << "29.02.2004";
        // An invalid date is stored as typed and not refused; the same holds for the time 24:00
        // below.
        QTest::newRow("invalid date as typed") << 3 << "30.2.2004" << "30.2.2004" << "30.2.2004";
        QTest::newRow("time normalised") << 4 << "8:5" << "08:05" << "08:05";
        QTest::newRow("time with blanks") << 4 << " 7:30" << "07:30" << "07:30";
        QTest::newRow("invalid time as typed") << 4 << "24:00" << "24:00" << "24:00";
        QTest::newRow("empty time") << 4 << "" << "" << "";
        QTest::newRow("name trimmed") << 2 << "  Quelle am Hang  " << "Quelle am Hang" << "Quelle am Hang";
        QTest::newRow("sample number") << 5 << "L-2004/17" << "L-2004/17" << "L-2004/17";
        QTest::newRow("remark") << 10 << "Probe: trueb" << "Probe: trueb" << "Probe: trueb";
    }
    void samplingCellConversions()
    {
        QFETCH(int, nCol);
        QFETCH(QString, strTyped);
        QFETCH(QString, strCell);
        QFETCH(QString, strStored);
        // Row 1 holds the fixture's invalid entries, so the identifier and date cases also show a
        // bad stored value being replaced.
        const xml::Element p = samplingOfRow(1);
        QVERIFY(m_pSamplings->GoToCell(1, nCol, true));
        key(m_pSamplings, Qt::Key_Delete); // the selected text goes; Delete alone is passed on
        type(m_pSamplings, strTyped);
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(m_pSamplings->GetItemText(1, nCol), strCell);
        QCOMPARE(p.getAttribute(QString::fromLatin1(Schema::SamplingColumnDef(nCol).pszAttribute)), strStored);
        // Loaded again, the cell looks the same.
        QVERIFY(m_pSamplings->LoadSamplings());
        QCOMPARE(m_pSamplings->GetItemText(1, nCol), strCell);
    }

    void parameterCell_data()
    {
        QTest::addColumn<QString>("strTyped");
        QTest::addColumn<QString>("strCell");
        QTest::addColumn<QString>("strStored");
        // The typed text is first compared with the beginnings of the entries, and 12 leads to the
        // entry of 1202.
        QTest::newRow("prefix of an entry chooses it") << "12" << "1202: Escherichia coli [KBE/100 ml]" << "1202";
        QTest::newRow("prefix ignores case") << "1202: ESCH" << "1202: Escherichia coli [KBE/100 ml]" << "1202";
        // No entry begins with 5, so the number is padded to four digits, and 0005 is then found
        // in the list.
        QTest::newRow("number padded, in the list") << "5" << "0005: pH-Wert [-]" << "0005";
        QTest::newRow("number padded, not in the list") << "77" << "0077" << "0077";
        // 000077 is read as the number 77 and written again with four digits.
        QTest::newRow("leading zeros dropped") << "000077" << "0077" << "0077";
        // With a letter in it the text is no number, so it is neither padded nor looked up and is
        // kept as typed.
        QTest::newRow("not a number") << "7x" << "7x" << "7x";
        QTest::newRow("nothing") << "" << "" << "";
    }
    void parameterCell()
    {
        QFETCH(QString, strTyped);
        QFETCH(QString, strCell);
        QFETCH(QString, strStored);
        const xml::Element w = valueOfRow(0);
        QVERIFY(m_pValues->GoToCell(0, ValueColumn::Parameter, true));
        // Empties the selected text, which makes the last case, where nothing is typed, a real
        // change from 0005 to an empty value.
        key(m_pValues, Qt::Key_Delete);
        type(m_pValues, strTyped);
        key(m_pValues, Qt::Key_Tab);
        QCOMPARE(m_pValues->GetItemText(0, 1), strCell);
        QCOMPARE(w.getAttribute(QStringLiteral("Parameter")), strStored);
        QCOMPARE(cur(m_pValues), QPoint(2, 0));
    }

    void messwertCell_data()
    {
        QTest::addColumn<QString>("strTyped");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("decimal point") << "7.5" << "7,5";
        QTest::newRow("negative") << "-0.25" << "-0,25";
        QTest::newRow("trimmed") << " 12 " << "12";
        QTest::newRow("sub-key kept") << "255" << "255";
        // The conversion replaces each point by a comma and does not ask whether the result is a
        // number.
        QTest::newRow("not checked here") << "1.2.3" << "1,2,3";
    }
    void messwertCell()
    {
        QFETCH(QString, strTyped);
        QFETCH(QString, strStored);
        const xml::Element w = valueOfRow(2);
        QVERIFY(m_pValues->GoToCell(2, ValueColumn::Messwert, true));
        type(m_pValues, strTyped);
        // Row 2 is the last one, so Enter also appends an empty row below. The checks address the
        // edited row and its element and are not affected.
        key(m_pValues, Qt::Key_Return);
        QCOMPARE(m_pValues->GetItemText(2, 3), strStored);
        QCOMPARE(w.getAttribute(QStringLiteral("Messwert")), strStored);
    }

    // =====================================================================================
    // column 8
    // =====================================================================================

    void hidingPlantNameErasesIt()
    {
        QVERIFY(m_pSamplings->IsPlantNameShown());
        QVERIFY(m_pSamplings->columnWidth(8) > 0);
        // Two samplings have a plant name at the start, so the erasing below has something to
        // remove.
        QCOMPARE(countOf(QStringLiteral("//P[@Name_der_Wassergewinnungsanlage!='']")), 2);
        m_pSamplings->ShowPlantNameColumn(false);
        QVERIFY(!m_pSamplings->IsPlantNameShown());
        QCOMPARE(m_pSamplings->columnWidth(8), 0);
        QCOMPARE(column(m_pSamplings, 8), QStringList(5, QString()));
        // The condition matches an attribute that is present but empty, so hiding the column
        // empties the attributes and does not remove them.
        QCOMPARE(countOf(QStringLiteral("//P[@Name_der_Wassergewinnungsanlage='']")), 5);

        // Navigation passes over the hidden column.
        m_pSamplings->GoToCell(0, 7, true);
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(cur(m_pSamplings), QPoint(9, 0));
        key(m_pSamplings, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(cur(m_pSamplings), QPoint(7, 0));
        // A hidden column is refused as a target, so no caller can open an editor in it.
        QVERIFY(!m_pSamplings->GoToCell(0, 8, true));

        // A name put into the document meanwhile is erased again when the grid is loaded.
        xml::Element p3 = samplings().at(3);
        // Set in the document directly, past the grid, as when a data set with plant names is
        // opened while the column is hidden.
        p3.setAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage"), QStringLiteral("neu"));
        QVERIFY(m_pSamplings->LoadSamplings());
        QCOMPARE(m_pSamplings->columnWidth(8), 0);
        QCOMPARE(countOf(QStringLiteral("//P[@Name_der_Wassergewinnungsanlage='']")), 5);

        // Shown again: fitted to its header, empty, and editable.
        m_pSamplings->ShowPlantNameColumn(true);
        // Hiding set the width to 0, so showing the column again has to give it a new one: at
        // least what the header text needs.
        QVERIFY(m_pSamplings->columnWidth(8) >= m_pSamplings->horizontalHeader()->sectionSizeHint(8));
        QCOMPARE(column(m_pSamplings, 8), QStringList(5, QString()));
        m_pSamplings->GoToCell(0, 7, true);
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(cur(m_pSamplings), QPoint(8, 0));
        type(m_pSamplings, QStringLiteral("Werk Nord"));
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(samplingOfRow(0).getAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage")), QStringLiteral("Werk Nord"));
    }

    void hidingPlantNameDropsItsPendingEdit()
    {
        m_pSamplings->GoToCell(1, 8, true);
        // The text stays in the open editor without being committed when the column is hidden.
        type(m_pSamplings, QStringLiteral("Werk"));
        m_pSamplings->ShowPlantNameColumn(false);
        QVERIFY(!shown(m_pSamplings, 8));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pSamplings)); // keys still come to the grid
        // A commit at this point must not find the dropped text, or the name would return to a
        // column that is erased while hidden.
        m_pSamplings->CommitAndDropEmptyRow(false);
        QCOMPARE(samplingOfRow(1).getAttribute(QStringLiteral("Name_der_Wassergewinnungsanlage")), QString());
        QCOMPARE(m_pSamplings->GetItemText(1, 8), QString());
        // The caret still stands in row 1 at the hidden column, and Tab goes on from there to
        // column 9.
        key(m_pSamplings, Qt::Key_Tab);
        QCOMPARE(cur(m_pSamplings), QPoint(9, 1));
    }

    // While hidden, its border can be neither dragged nor double-clicked open.
    void hiddenPlantNameBorderStaysShut_data()
    {
        QTest::addColumn<bool>("bDoubleClick");
        QTest::newRow("drag") << false;
        QTest::newRow("double click") << true;
    }
    void hiddenPlantNameBorderStaysShut()
    {
        QFETCH(bool, bDoubleClick);
        m_pSamplings->ShowPlantNameColumn(false);
        m_pSamplings->GoToCell(0, 9, true); // the border in view
        QHeaderView *pHeader = m_pSamplings->horizontalHeader();
        // Column 8 has width 0, so its right border coincides with the left edge of column 9. One
        // pixel further is still within reach of the border for the mouse.
        const int x = pHeader->sectionViewportPosition(9) + 1; // the border of 8, on 9's left edge
        const int y = pHeader->height() / 2;
        QList<int> resized; // sections that the mouse resized
        // The receiver is the test object, which outlives this function, and the lambda refers to
        // a local list. The connection therefore has to be cut before the function ends.
        const QMetaObject::Connection connection = connect(
            pHeader, &QHeaderView::sectionResized, this, [&resized](int nLogical, int, int) { resized << nLogical; });
        if (bDoubleClick) {
            QTest::mouseDClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        } else {
            QTest::mousePress(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            QTest::mouseMove(pHeader->viewport(), QPoint(x + 60, y));
            QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 60, y));
            // The signal is checked besides the final width, because a section that opens during
            // the drag and is closed again would end at 0, too.
            QVERIFY2(!resized.contains(8), "the drag of the hidden column's border was not refused");
        }
        disconnect(connection);
        QCOMPARE(pHeader->sectionSize(8), 0);

        // Shown, the same drag widens it.
        m_pSamplings->ShowPlantNameColumn(true);
        m_pSamplings->GoToCell(0, 8, true);
        const int nOld = pHeader->sectionSize(8);
        // The last pixel of column 8, where its own right border can be gripped now that the
        // column has a width.
        const int x2 = pHeader->sectionViewportPosition(8) + nOld - 1;
        QTest::mousePress(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x2, y));
        QTest::mouseMove(pHeader->viewport(), QPoint(x2 + 30, y));
        QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x2 + 30, y));
        // The width follows the mouse exactly: a drag of 30 pixels adds 30. This also proves that
        // the simulated drag works, so the refusal above is not due to a missed border.
        QCOMPARE(pHeader->sectionSize(8), nOld + 30);
    }

    // =====================================================================================
    // errors of the XML services
    // =====================================================================================

    // A drop-down entry whose reference entry has gone: the access to the missing element is
    // reported, the cell keeps the chosen text, nothing is stored, and the grid goes on.
    void xmlErrorInCommitIsShownAndGridGoesOn_data()
    {
        QTest::addColumn<bool>("bValues");
        QTest::newRow("samplings") << false;
        QTest::newRow("values") << true;
    }
    void xmlErrorInCommitIsShownAndGridGoesOn()
    {
        QFETCH(bool, bValues);
        const QString strList = bValues ? QStringLiteral("Parameter") : QStringLiteral("Medium");
        xml::Element list = ReferenceData().ReferenceList(strList);
        // The combo boxes were filled when the window was built and still offer the entry that is
        // removed from the reference data here.
        list.removeChild(list.childElements().last());
        // The indexes would otherwise still find the removed entry, and the commit would succeed.
        ReferenceData().invalidateIndexes();

        CEditListCtrl *pGrid = bValues ? static_cast<CEditListCtrl *>(m_pValues) : m_pSamplings;
        const int nCol = bValues ? int(ValueColumn::Parameter) : int(SamplingColumn::Medium);
        const xml::Element element = bValues ? valueOfRow(0) : samplingOfRow(0);
        const QString strAttribute = bValues ? QStringLiteral("Parameter") : QStringLiteral("Medium");
        const QString strBefore = element.getAttribute(strAttribute);
        pGrid->GoToCell(0, nCol, true);
        if (bValues) {
            key(pGrid, Qt::Key_Delete);
            // The typed 12 matches the beginning of the last combo entry, so the commit looks up
            // the reference entry that was just removed.
            type(pGrid, QStringLiteral("12")); // the last entry, 1202
        } else {
            key(pGrid, Qt::Key_Down);
            QTRY_VERIFY(CEditListCtrl::IsDroppedDown(pGrid->GetComboCtrl(nCol)));
            key(pGrid, Qt::Key_Down); // Quellwasser, the last entry
        }
        key(pGrid, Qt::Key_Tab);

        // Exactly one error is expected, so a commit that is tried twice would be noticed.
        QCOMPARE(m_messages.errors, QStringList{missingElementError()});
        QVERIFY(m_messages.texts.isEmpty());
        // The expected error has been checked; left in the list, it would make cleanup fail.
        m_messages.clear();
        QCOMPARE(element.getAttribute(strAttribute), strBefore);
        // In the values grid the cell keeps the 12 as typed, since the commit broke off before the
        // full entry text was put in.
        QCOMPARE(pGrid->GetItemText(0, nCol), bValues ? QStringLiteral("12") : QStringLiteral("Quellwasser"));
        // The caret has moved on in spite of the error, so the failed commit does not hold the
        // user in the cell.
        QCOMPARE(cur(pGrid), QPoint(nCol + 1, 0));

        // The next cell is edited and stored as usual.
        key(pGrid, Qt::Key_End);
        // End has moved to the last column. In the values grid this is a list without free text,
        // where typing F selects the entry that begins with it.
        type(pGrid, bValues ? QStringLiteral("F") : QStringLiteral("danach"));
        key(pGrid, Qt::Key_Return);
        if (bValues)
            QCOMPARE(element.getAttribute(QStringLiteral("Probenvorbehandlung")), QStringLiteral("F"));
        else
            QCOMPARE(element.getAttribute(QStringLiteral("Bemerkung")), QStringLiteral("danach"));
        // Enter has gone to the first editable cell of the next row, as after any other commit.
        QCOMPARE(cur(pGrid), QPoint(1, 1));
    }
};

// Creates the QApplication and runs the private slots. The class is declared in a source file, so
// the generated moc code has to be included below it.
QTEST_MAIN(TestGrids)
#include "tst_grids.moc"
