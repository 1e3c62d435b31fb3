#pragma once
// Pure string functions for the fields that have a grammar: dates, times, Kennzahlen,
// parameter numbers and measured values. They show no messages and touch no document.

#include <QString>

// Reads "D.M.Y"; on success replaces text by "DD.MM.YYYY" (or "YYYY.MM.DD" when bSortable).
bool ValidateDate(QString &text, bool bSortable = false);
// 1 when a is later than b, 0 when equal, -1 when a is earlier.
int CompareDates(const QString &a, const QString &b);
// Trims text; "" is valid; on success replaces text by "HH:MM".
bool ValidateTime(QString &text);
// 13 digits with or without "/"; on failure *reason receives the text of 1010-1013.
bool ValidateKennzahl(const QString &text, QString *reason = nullptr);
// On success replaces text by the 4/4/5 form with slashes.
bool FormatKennzahl(QString &text);
// Trims text; "" is valid; digits only, replaced by the value padded to at least 4 digits.
bool NormalizeParameterNumber(QString &text);
// Every "." becomes ",".
void ToDecimalComma(QString &text);
// At most 10 characters: optional leading "-", digits, at most one "," not at the start.
bool ValidateMesswert(const QString &text);
