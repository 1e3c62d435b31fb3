#pragma once
// The sub-key catalogue: the rows of every list `Unterschluessel` of the reference
// data, the lookups on them and the rule that decides whether a sub-key is valid.
//
// Rows are the child elements of every child of the reference root named `Unterschluessel`,
// in document order. PmtNr, Pos and Code are compared as literal strings (never as query text).
// The lookups go through an index built lazily once per CReferenceData and kept inside it;
// call InvalidateSubKeyIndex (or CReferenceData::invalidateIndexes) after changing or
// reloading the reference document directly.

#include "document/xml/Xml.h"

#include <QChar>
#include <QList>
#include <QString>

class CReferenceData;

// The catalogue has at least one row (option or label row) with this PmtNr.
bool HasSubKeys(const CReferenceData &ref, const QString &parameter);
// All rows with this PmtNr, label rows included, in document order.
QList<xml::Element> SubKeyRows(const CReferenceData &ref, const QString &parameter);
// The rows with this PmtNr whose Pos equals the decimal text of `position`, in document order.
QList<xml::Element> SubKeyOptions(const CReferenceData &ref, const QString &parameter, int position);
// The first row with this PmtNr, this Pos and Code equal to `character`, or null.
xml::Element FindSubKeyOption(const CReferenceData &ref, const QString &parameter, int position,
                              QChar character);
// Valid when the sub-key has at most 10 characters, is not shorter than the parameter's
// positions, every character is an option of its position, and, for 1026, 1031, 1042 and
// 1052, it also passes that parameter's built-in patterns.
bool ValidateSubKey(const CReferenceData &ref, const QString &parameter, const QString &subKey);
// The number of positions: the highest Pos among the parameter's rows, each Pos read as an
// integer like atoi (text that is no number counts as 0); 0 when it has no rows.
int SubKeyPositionCount(const CReferenceData &ref, const QString &parameter);

// What a sub-key means, in one line: the sub-key, ": " and the texts of its characters' options
// joined by " / " ("430: faulig / deutlich"); a character without an option is left out. ""
// when the parameter has no sub-keys, the sub-key is empty, or none of its characters has an
// option.
QString SubKeyMeaning(const CReferenceData &ref, const QString &parameter, const QString &subKey);

// The same lookups on the process-wide reference data (ReferenceData(), document/Documents.h).
bool HasSubKeys(const QString &parameter);
QList<xml::Element> SubKeyRows(const QString &parameter);
QList<xml::Element> SubKeyOptions(const QString &parameter, int position);
xml::Element FindSubKeyOption(const QString &parameter, int position, QChar character);
bool ValidateSubKey(const QString &parameter, const QString &subKey);
int SubKeyPositionCount(const QString &parameter);

// True when the parameter, read as a decimal number (like atoi), is 1026, 1031, 1042 or 1052:
// the parameters with built-in sub-key patterns, whose later positions the sub-key dialog
// fixes when the first character is 0 or 1.
bool HasBuiltInSubKeyRule(const QString &parameter);

// Forgets the sub-key index of one reference data object, or of the process-wide one.
// CReferenceData drops it with its other indexes and when it goes.
void InvalidateSubKeyIndex(const CReferenceData *ref);
void InvalidateSubKeyIndex();
