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

// Tells assistive technology that the grid's current cell changed: a focus event for that cell
// while the focus is in the grid, and names the open editor after the cell's column and row.
void AnnounceCurrentCell(CEditListCtrl *pGrid);
