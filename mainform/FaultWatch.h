#pragma once
// CFaultWatch: keeps the marks of the main form's faults in step with the data set. A short
// while after each edit (a committed cell, a header field left, a list entry chosen) it runs the
// full plausibility check on a copy of the data document, so that the check's normalisation of
// dates and times never touches the user's data set, and marks every header field and grid cell
// at fault (CFieldMark, CGridMarks). The check runs on the idle loop once the edits pause, never
// while a key is being typed.
//
// Until the user checks the data set (F9, Shift+F9) only the faults of a value's format are
// marked: an invalid date, time, Kennzahl or parameter. After a check every fault is.

#include "document/PlausibilityCheck.h"

#include <QList>
#include <QObject>

class CUeberwachungDlg;
class QTimer;

class CFaultWatch : public QObject
{
    Q_OBJECT
public:
    explicit CFaultWatch(CUeberwachungDlg *form);

    // Every fault, or only the format faults (before the first check).
    void SetEveryFault(bool bEvery) { m_bEveryFault = bEvery; }
    bool EveryFault() const { return m_bEveryFault; }

    // Runs the check again once the edits pause.
    void Schedule();
    bool IsScheduled() const;
    // Runs the check now and marks its faults.
    void RunNow();
    // The faults marked now.
    const QList<CheckResult> &Faults() const { return m_Faults; }

    // The message numbers of the format faults.
    static bool IsFormatFault(int nMessage);
    // A fault's text as its mark shows it: the message without the question that follows the
    // unknown parameter, or the description of an error of the XML services.
    static QString MarkText(const Outcome &outcome);

signals:
    void faultsChanged(const QList<CheckResult> &faults);

private:
    void Apply();

    CUeberwachungDlg *m_pForm;
    QTimer *m_pTimer;
    bool m_bEveryFault = false;
    QList<CheckResult> m_Faults;
};
