#pragma once
// What assistive technology and keyboard-only users need from the dialogs: accessible names
// taken from the labels of the templates (a label is its field's buddy, so its mnemonic moves
// the focus), the spoken form of the mandatory mark, a way out of the grids by keyboard, and
// the contrast arithmetic the colour checks use.

#include <QColor>
#include <QString>

class QAbstractItemView;
class QLabel;
class QWidget;

// The word read for the mandatory mark " *" at the end of a label.
QString MandatoryWord();

// A label's text as a screen reader should read it: mnemonic marks removed ("&&" stays one
// "&"), the lines joined (after a "/" without a blank), a trailing " *" read as
// ", Pflichtfeld".
QString SpokenLabelText(const QString &labelText);

// Makes `label` the buddy of `control` and names the control (and the label) after the
// label's text. The control keeps following the label when its text changes through
// SetLabelText.
void LabelControl(QLabel *label, QWidget *control);

// Sets a label's text and renames the control it labels (and the label itself).
void SetLabelText(QLabel *label, const QString &text);

// Combo boxes speak their accessible name (their label) as name and the chosen or typed text
// as value (once per process).
void InstallComboBoxAccessibility();

// The label whose buddy `control` is, or null.
QLabel *LabelOf(const QWidget *control);

// Ctrl+Tab and Ctrl+Shift+Tab move the focus from a list or grid (which use Tab themselves) to
// the next or previous control of `window` outside it. Keys the list leaves to the window are
// examined after the list had its turn, so the list's own Ctrl+Tab behaviour runs first.
void EnableLeavingListsByKeyboard(QWidget *window);

// For a table that moves between its cells with Tab: Ctrl+Tab and Ctrl+Shift+Tab leave it
// (the table would take them as Tab), and so do Tab on its last cell and Shift+Tab on its
// first, instead of wrapping around.
void LeaveTableAtItsEnds(QAbstractItemView *view);

// Gives a list's selected row in an inactive window the colours of the active one, so that the
// selection stays visible when the focus is elsewhere; the highlight is darkened (or lightened)
// where needed so that the selected row's text keeps a contrast of 4.5 : 1.
void KeepSelectionVisibleWhenInactive(QAbstractItemView *view);

// Relative luminance of an sRGB colour (0 black … 1 white).
double RelativeLuminance(const QColor &colour);
// Contrast ratio of two colours, from 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);
