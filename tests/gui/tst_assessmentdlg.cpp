// The assessment dialog driven through its real widgets: the lines of the data set shown in the
// edit, typed lines taken back line by line (empty ones included), the cut of long lines, the
// new Beurteilung at the end of the root, and Abbrechen leaving the document as it was.

#include "GuiTestSupport.h"

#include "dialogs/CBeurteilungDlg.h"
#include "document/xml/Xml.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace {

// Start state without a Beurteilung, so OK has to create one. The IDs give the later order check
// its labels: Kopf and P read as "Kopf2" and "P3".
const char *const kWithoutAssessment =
    "<Datenaustausch ID='1'><Kopf ID='2'/><P ID='3'><W ID='4'/></P></Datenaustausch>";
// The Beurteilung stands between two P elements, so writing it back in place would differ from
// putting it last: after OK the order must be Kopf2, P3, P8, Beurteilung. The empty second Z and
// the leading blanks of the third would be lost if lines were skipped or trimmed.
const char *const kAssessmentBetweenSamplings =
    "<Datenaustausch ID='1'><Kopf ID='2'/><P ID='3'/>"
    "<Beurteilung ID='4'><Z ID='5' Text='erste Zeile'/><Z ID='6' Text=''/><Z ID='7' Text='  dritte'/></Beurteilung>"
    "<P ID='8'/></Datenaustausch>";

QString LongLineDocument()
{
    // The short second line shows that the length limit applies to each line by itself and not to
    // the text as a whole.
    return QStringLiteral("<Datenaustausch><Kopf/><Beurteilung><Z Text='%1'/><Z Text='kurz'/></Beurteilung>"
                          "<P/></Datenaustausch>")
        .arg(QString(10000, QLatin1Char('x')));
}

} // namespace

class TestAssessmentDlg : public QObject
{
    Q_OBJECT

private slots:
    void editAssessment_data();
    void editAssessment();
    void noRootOpensNoDialog();
};

void TestAssessmentDlg::editAssessment_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("shown");   // the edit's text when the dialog opens
    QTest::addColumn<QString>("typed");   // typed at the end of the text; "\n" is the Enter key
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("lines"); // the Z texts after OK (Abbrechen: document unchanged)

    // The expected list holds one empty string, which is not the same as the empty list in the
    // Abbrechen rows.
    QTest::newRow("empty edit gives one empty line")
        << QString::fromLatin1(kWithoutAssessment) << QString() << QString() << int(ids::IDOK)
        << QStringList{QString()};
    // Three line breaks separate four lines, hence the empty fourth entry.
    QTest::newRow("final Enter gives an empty last line")
        << QString::fromLatin1(kWithoutAssessment) << QString() << QStringLiteral("eins\nzwei\ndrei\n")
        << int(ids::IDOK) << QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei"), QString()};
    QTest::newRow("unchanged OK keeps the lines")
        << QString::fromLatin1(kAssessmentBetweenSamplings) << QStringLiteral("erste Zeile\n\n  dritte")
        << QString() << int(ids::IDOK)
        << QStringList{QStringLiteral("erste Zeile"), QString(), QStringLiteral("  dritte")};
    QTest::newRow("typed after the last line")
        << QString::fromLatin1(kAssessmentBetweenSamplings) << QStringLiteral("erste Zeile\n\n  dritte")
        << QStringLiteral(" Ende\n\nneu") << int(ids::IDOK)
        << QStringList{QStringLiteral("erste Zeile"), QString(), QStringLiteral("  dritte Ende"), QString(),
                       QStringLiteral("neu")};
    // The edit must show all 10000 characters; only the text written by OK is shortened.
    QTest::newRow("long line cut to 9997 characters")
        << LongLineDocument() << QString(10000, QLatin1Char('x')) + QStringLiteral("\nkurz") << QString()
        << int(ids::IDOK) << QStringList{QString(9997, QLatin1Char('x')), QStringLiteral("kurz")};
    // The typed text makes the edit differ from the document, so an unchanged document proves that
    // the input was dropped.
    QTest::newRow("Abbrechen after editing")
        << QString::fromLatin1(kAssessmentBetweenSamplings) << QStringLiteral("erste Zeile\n\n  dritte")
        << QStringLiteral("anders\n") << int(ids::IDCANCEL) << QStringList{};
    QTest::newRow("Abbrechen without assessment")
        << QString::fromLatin1(kWithoutAssessment) << QString() << QStringLiteral("Text") << int(ids::IDCANCEL)
        << QStringList{};
}

void TestAssessmentDlg::editAssessment()
{
    QFETCH(QString, xml);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(QStringList, lines);

    ScopedMessageRecorder messages;
    xml::Document doc;
    QVERIFY(doc.loadXML(xml));
    const QString before = doc.xml();

    QString shownText;
    bool openAfterTyping = false;
    // EditAssessment blocks while its dialog is open, so the handler has to be in place before the
    // call. It only stores what it sees in locals, because a failing QVERIFY inside the lambda
    // would return from the lambda and not from the test.
    auto found = onNextModalDialog([&](QDialog *dlg) {
        auto *d = qobject_cast<CBeurteilungDlg *>(dlg);
        QPlainTextEdit *edit = d ? d->multiLineEdit(CBeurteilungDlg::IDC_TEXT) : nullptr;
        // Whatever dialog came up must be closed, otherwise EditAssessment would not return.
        // openAfterTyping then stays false and fails the test.
        if (!edit) {
            dlg->reject();
            return;
        }
        shownText = edit->toPlainText();
        edit->moveCursor(QTextCursor::End);
        // Enter is sent as a real key because a dialog may take it for its default button. "
        // Ende\n\nneu" splits into " Ende", "" and "neu", which gives two Enter keys; an empty
        // string gives one empty piece and no key at all.
        const QStringList pieces = typed.split(QLatin1Char('\n'));
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, pieces.at(i));
        }
        // Read before the click below, which closes the dialog in any case.
        openAfterTyping = d->isVisible();
        QTest::mouseClick(d->button(button), Qt::LeftButton);
    });

    const bool changed = CBeurteilungDlg::EditAssessment(doc);
    QVERIFY(*found);
    QCOMPARE(shownText, shown);
    QVERIFY(openAfterTyping); // Enter breaks the line, it does not close the dialog
    QVERIFY(messages.recorder.messages.isEmpty());

    if (button == ids::IDCANCEL) {
        QVERIFY(!changed);
        QCOMPARE(doc.xml(), before);
        return;
    }
    QVERIFY(changed);
    const xml::Element root = doc.documentElement();
    const QList<xml::Element> children = root.childElements();
    int count = 0;
    // The comparison adds 0 or 1. A total of 1 shows that the old element was replaced and no
    // second one added.
    for (const xml::Element &c : children)
        count += c.tagName() == QLatin1String("Beurteilung");
    QCOMPARE(count, 1);
    // The new element stands at the end of the root, behind the samplings.
    const xml::Element beurteilung = children.last();
    QCOMPARE(beurteilung.tagName(), QStringLiteral("Beurteilung"));
    // The old Beurteilung had an ID; the new one must have none, and its Z elements carry nothing
    // but Text.
    QVERIFY(beurteilung.attributeNames().isEmpty());
    QStringList texts;
    for (const xml::Element &z : beurteilung.childElements()) {
        QCOMPARE(z.tagName(), QStringLiteral("Z"));
        QCOMPARE(z.attributeNames(), QStringList{QStringLiteral("Text")});
        texts << z.getAttribute(QStringLiteral("Text"));
    }
    QCOMPARE(texts, lines);
    // The samplings are untouched and keep their order.
    QStringList others;
    for (const xml::Element &c : children.mid(0, children.size() - 1))
        others << c.tagName() + c.getAttribute(QStringLiteral("ID"));
    QStringList expectedOthers;
    // The source is parsed again because `doc` has been changed by now.
    xml::Document original;
    QVERIFY(original.loadXML(xml));
    for (const xml::Element &c : original.documentElement().childElements())
        if (c.tagName() != QLatin1String("Beurteilung"))
            expectedOthers << c.tagName() + c.getAttribute(QStringLiteral("ID"));
    QCOMPARE(others, expectedOthers);
}

void TestAssessmentDlg::noRootOpensNoDialog()
{
    ScopedMessageRecorder messages;
    xml::Document doc;
    bool opened = false;
    // Should a dialog open after all, it is closed at once so that the test fails instead of
    // blocking.
    auto found = onNextModalDialog([&](QDialog *dlg) {
        opened = true;
        dlg->reject();
    });
    QVERIFY(!CBeurteilungDlg::EditAssessment(doc));
    QCoreApplication::processEvents(); // let the pending check run
    QVERIFY(!*found);
    QVERIFY(!opened);
    // The refused call must not have created a root on its way.
    QVERIFY(doc.isEmpty());
    // Said with the XML services' error, not passed over in silence.
    QCOMPARE(messages.recorder.texts(), QStringList{QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element.")});
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
}

QTEST_MAIN(TestAssessmentDlg)
#include "tst_assessmentdlg.moc"
