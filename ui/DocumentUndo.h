#pragma once
// Undo and redo of the changes of a data set (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z).
//
// CDocumentUndo attaches a change journal to the document: every change made through the
// XML services is recorded, whoever makes it (committed cells, rows added, removed, moved or
// copied by the grids, the header transfer, the assessment, the clipboard import, the
// normalisations of the check). A checkpoint turns the changes recorded since the last one
// into one command of a QUndoStack. Checkpoints come at the end of each user command (the
// form opens a group around it) and otherwise as soon as the event loop is free again after
// a change, so that each key press or click that commits a cell becomes one step.
//
// A command keeps only what changed (attribute values before and after, places of nodes),
// never a copy of the document, so recording stays cheap on large data sets; the stack keeps
// at most kUndoLimit steps.
//
// Clearing or reloading the document (New, Open, Import) starts afresh: the stack is emptied
// (and counts as saved until told otherwise) and what is recorded until the next checkpoint
// belongs to the new data set, not to a step. The saved state is the stack's clean state, so
// undoing back to it makes the data set unmodified again (savedChanged).
// A step that changes nothing but "silent" attributes (the date stamp of the header transfer)
// joins the step before it, so that Ctrl+Z never seems to do nothing.
//
// Undo and redo change the document only; the form shows the result when restored() is
// emitted.

#include "document/xml/Xml.h"

#include <QObject>
#include <QStringList>

class QUndoStack;

class CDocumentUndo : public QObject
{
    Q_OBJECT
public:
    enum { kUndoLimit = 1000 };

    explicit CDocumentUndo(xml::Document &doc, QObject *parent = nullptr);
    ~CDocumentUndo() override;

    QUndoStack *stack() const { return m_pStack; }
    xml::Document &document() const { return m_Doc; }

    // Attributes whose change alone makes no step of its own.
    void setSilentAttributes(const QStringList &names) { m_SilentAttributes = names; }

    // Turns the changes recorded since the last checkpoint into one step (none when nothing
    // changed).
    void checkpoint();

    // A group of changes (a user command): the checkpoint that follows a change when the
    // event loop is free again waits for its end, which makes one.
    void beginGroup() { ++m_nGroupDepth; }
    void endGroup();

    bool canUndo() const;
    bool canRedo() const;
    // Checkpoint, then take the last step back / make the next one again; restored() follows
    // when something changed.
    void undo();
    void redo();

    // Empties the stack and forgets what was recorded; the data set counts as saved.
    void reset();
    // The data set as it is now was saved (the clean state of the stack).
    void setSaved();
    // The data set is kept in no file (imported, recovered): no state of it counts as saved.
    void setUnsaved();
    bool isSaved() const;

    // Approximate memory the steps take, in bytes.
    std::size_t byteSize() const;

signals:
    // The document was changed by undo or redo.
    void restored();
    // The data set became saved or unsaved (the stack's clean state changed).
    void savedChanged(bool bSaved);

private:
    void OnFirstChange();
    void OnCleared();
    void TakeSilentChanges();

    xml::Document &m_Doc;
    xml::ChangeJournal m_Journal;
    QUndoStack *m_pStack = nullptr;
    QStringList m_SilentAttributes;
    int m_nGroupDepth = 0;
    bool m_bCheckpointQueued = false;
    bool m_bFresh = false; // the document was cleared: what follows belongs to the new data set
};
