#pragma once
// What the sources of CEditListCtrl share (CEditListCtrl.cpp, EditListEditors.cpp,
// EditListKeyboard.cpp, EditListClipboard.cpp) and nobody else includes: the property names
// an editor carries and small helpers.

#include "document/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace EditListPrivate {

inline constexpr char kEditorIdProperty[] = "tivorEditorID";
inline constexpr char kComboStyleProperty[] = "tivorComboStyle";
inline constexpr char kDroppedWidthProperty[] = "tivorDroppedWidth";
inline constexpr char kTextLimitProperty[] = "tivorCellTextLimit";

// The text limit of an editor limits what the user types; a cell's text that is longer (read
// from a file) is loaded whole, so that committing the cell does not cut it.
inline void FitLimitTo(QLineEdit *pEdit, const QString &strText)
{
    const int nLimit = pEdit->property(kTextLimitProperty).toInt();
    if (nLimit > 0)
        pEdit->setMaxLength(std::max(nLimit, int(strText.size())));
}

// Width in pixels of the frame that marks the caret's cell while the grid has the focus.
constexpr int kFocusMarkWidth = 2;

inline bool FocusInsideGrid(const QWidget *pGrid)
{
    const QWidget *pFocus = QApplication::focusWidget();
    return pFocus && (pFocus == pGrid || pGrid->isAncestorOf(pFocus));
}

// Height in pixels of a combo box's drop-down list.
constexpr int kDropDownHeight = 300;

inline void ShowCreateError(int nMessage)
{
    Messages().message(nMessage, {}, MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace EditListPrivate
