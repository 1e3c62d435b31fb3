// The change journal under random edit sequences: a few thousand fixed seeds, each a sequence
// of steps of every edit the XML services offer, joined as the undo stack joins them. Undo of
// every step gives back the original bytes, redo the edited ones, and so does every part of
// the way (see JournalScenario.h, which the journal's fuzz target shares).
#include "JournalScenario.h"

#include <QtTest>

class TestJournalProperty : public QObject
{
    Q_OBJECT

private slots:
    void randomSequences_data();
    void randomSequences();
};

void TestJournalProperty::randomSequences_data()
{
    QTest::addColumn<unsigned>("firstSeed");
    QTest::addColumn<unsigned>("count");
    for (unsigned block = 0; block < 6; ++block)
        QTest::addRow("seeds %u-%u", block * 500, block * 500 + 499) << block * 500 << 500u;
}

void TestJournalProperty::randomSequences()
{
    QFETCH(unsigned, firstSeed);
    QFETCH(unsigned, count);
    for (unsigned seed = firstSeed; seed < firstSeed + count; ++seed) {
        journalscenario::SeededChoices choices(seed);
        const QString failure = journalscenario::Scenario(choices).run();
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(failure)));
    }
}

QTEST_GUILESS_MAIN(TestJournalProperty)
#include "tst_journalproperty.moc"
