#pragma once
// The plausibility check: decides whether a data set is complete and consistent enough to be
// handed on. Two stages, always in this order: the header check over the texts of the main
// form's header controls, then the samplings check over the data document. Each stage stops at
// the first fault and returns its message and its place (the header control, or the cell of the
// samplings grid and, for a measured value, the cell of the values grid); the main form turns
// the place into focus or an opened cell, the batch tool into words (DescribeCheckPlace).
// The engine shows nothing itself; the one question (an unknown parameter) goes to a callback.
// The same rules also run as the full check, which goes on after a fault and lists every fault
// of the data set (CheckPlausibilityAll).

#include "document/DataSchema.h"
#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QString>
#include <QList>

#include <functional>

class CReferenceData;

// The texts of the header controls as the form shows them. The check removes trailing white
// space itself.
struct HeaderCheckInput
{
    QString sUeberwachungsdatum; // 1007
    QString sLabor;              // 1008, the text of the selected entry ("" without selection)
    int nArtIndex = -1;          // 1017, selected index of "Art" (-1: none)
    QString sName;               // 1018
    QString sKennzahl;           // 1019
    QString sBetreiber;          // 1013
    QString sEmpfaenger;         // 1020
    QString sBetreff;            // 1016
};

// Where a fault lies. Rows count from 0, in document order of the P elements and, within
// the sampling, of its W elements; they are the rows of the two grids.
struct CheckPlace
{
    enum class Kind { None, Header, Sampling, Value };
    Kind kind = Kind::None;
    int nControl = 0;         // Header: id of the control
    int nSamplingRow = -1;    // Sampling, Value: row of the samplings grid
    int nSamplingColumn = -1; // Sampling: the faulty column; Value: the column to go to first (1)
    int nValueRow = -1;       // Value: row of the values grid
    int nValueColumn = -1;    // Value: the faulty column

    static CheckPlace header(int control);
    static CheckPlace sampling(int row, int column);
    static CheckPlace value(int samplingRow, int valueRow, int valueColumn);
    bool operator==(const CheckPlace &o) const;
};

struct CheckResult
{
    // ok when the stage passed; otherwise the message to show (silent when the user declined
    // an unknown parameter: the question was the message), or an XML-services error.
    Outcome outcome;
    CheckPlace place;

    bool passed() const { return outcome.ok(); }
    // The fault is an unknown parameter (message 1206): the check that stops at the first fault
    // asks it as a question, the full check lists it and goes on as after Yes.
    bool isUnknownParameter() const { return outcome.nMessage == 1206; }
};

// Asked for a measured value whose parameter the Parameter list lacks (question 1206), with the
// trimmed parameter and the place of its value (sampling row, value row, the Parameter
// column): the main form opens that cell before it asks, so that the user sees which value
// the question is about. true (Yes) accepts it and the check goes on; false (No) ends the
// check as failed. An empty function counts as No.
using AcceptUnknownParameter = std::function<bool(const QString &parameter, const CheckPlace &place)>;

// Asks question 1206 through the message service (Messages()), with Yes and No and the
// question icon; true for Yes. The answer the check command and the export use; the place is
// not part of the question.
bool AskAcceptUnknownParameter(const QString &parameter, const CheckPlace &place = CheckPlace());

// Header check. Faults: 1008, 1000, 1007, 1005, 1006, 1009, 1001 (with "\n\n=> " and the
// reason), 1002, 1003, 1004.
CheckResult CheckHeader(const HeaderCheckInput &input, const CReferenceData &ref);

// Samplings check over the data set in `doc`; `sUeberwachungsdatum` is the text of control
// 1007 as shown. Writes the normalised form of a valid sampling date or time into the
// document when the stored text differs from it; changes nothing else.
CheckResult CheckSamplings(xml::Document &doc, const QString &sUeberwachungsdatum,
                           const CReferenceData &ref, const AcceptUnknownParameter &acceptUnknown);

// Both stages as the check command and the export run them: the samplings check only when the
// header check passed.
CheckResult CheckPlausibility(const HeaderCheckInput &input, xml::Document &doc,
                              const CReferenceData &ref, const AcceptUnknownParameter &acceptUnknown);

// The full check: the same rules, run on after a fault, so that one run names every fault of
// the data set. The faults come in the order the check above would meet them: every fault of
// the header, then per sampling its own faults followed by those of its values. A rule whose
// fault would only follow from an earlier fault of the same field, sampling or value is not
// run (no second message on a date that is already invalid, no duplicate test of a sampling
// whose measuring point, date or time is invalid, no test of a value against an invalid
// parameter; no test against the monitoring date while that date is at fault). An unknown
// parameter is listed as message 1206 and the check goes on as after Yes. An error of the XML
// services ends the list with its description. Empty when the data set passes. Like the
// samplings check it writes the normalised form of valid sampling dates and times into the
// document. The first entry is always what the check above reports (or asks) first.
QList<CheckResult> CheckPlausibilityAll(const HeaderCheckInput &input, xml::Document &doc,
                                        const CReferenceData &ref);

// The header inputs as the main form shows the data set's Kopf (ShownHeaderFromKopf, the same
// function the form's Show header uses): the ObjArt entry with the stored code (else the last
// entry), the Labor entry with the stored code (else the first), the Kennzahl in its shown
// form when valid. For running the check without the form.
HeaderCheckInput HeaderCheckInputFromKopf(const xml::Document &doc, const CReferenceData &ref);

// The place in words: "Feld Überwachungsdatum *", "Probenahme 2, Spalte Datum *",
// "Probenahme 2, Messwert 3, Spalte Parameter *" (numbers from 1); "" for no place.
QString DescribeCheckPlace(const CheckPlace &place);
// The label of a header control in one line ("" for an unknown id).
QString HeaderControlLabel(int control);
// The captions of the columns of the samplings grid (0-10) and of the values grid (0-4), as
// the grids show them; "" for a column outside the grid.
QString SamplingColumnCaption(int column);
QString ValueColumnCaption(int column);
