#pragma once
// Text limits that limit what the user types or pastes, never what the program puts into a
// field. A QLineEdit cuts every text to its maximum length, also one set with setText; a
// data set opened from a file may hold longer texts, and they must be shown and stored whole.
//
// KeepProgramTexts takes the field's current maximum length as its limit. From then on
// SetTextWhole shows a text of any length, and the user can shorten such a text but cannot
// make any text longer than the limit or, when it is longer already, than it is.

#include <QString>

class QLineEdit;

namespace TextLimit {

// Takes over the field's maximum length as the limit of user input (once per field).
void KeepProgramTexts(QLineEdit *edit);
// Puts a text into the field without cutting it.
void SetTextWhole(QLineEdit *edit, const QString &text);
// The limit of user input (0: none).
int UserLimit(const QLineEdit *edit);

} // namespace TextLimit
