#pragma once
// The grids as a screen reader sees them: a table with rows, columns, header cells and the
// current cell (the cell of the caret), whose text is the open editor's text while the cell is
// being edited. The grid announces its current cell when the caret moves.

class CEditListCtrl;
class QAccessibleEvent;

// Receives every accessibility event a grid sends, besides the platform (which passes events
// on only while assistive technology listens). Null: none.
using GridEventSink = void (*)(QAccessibleEvent *event);
void SetGridEventSink(GridEventSink sink);

// Registers the accessibility interface of CEditListCtrl (once per process).
void InstallGridAccessibility();

// Names the editor of the grid's current cell after the cell's column and row; runs before the
// editor takes the focus, so that the focus event speaks of the new cell.
void NameCurrentEditor(CEditListCtrl *pGrid);

// Tells assistive technology that the grid's current cell changed, while the focus is in the
// grid: the cell becomes the table's active descendant, and with `bFocusEvent` (the focus did
// not move during the movement, so the toolkit announced nothing) one focus event tells of
// the new cell, from the editor that kept the focus or from the cell itself.
void AnnounceCurrentCell(CEditListCtrl *pGrid, bool bFocusEvent);
