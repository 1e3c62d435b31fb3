#include "ui/DocumentUndo.h"

#include "document/Messages.h"

#include <QMetaObject>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One step: the changes of the document between two checkpoints. They are made already when
// the step is pushed, so its first redo does nothing.
class CDocumentChangeCommand : public QUndoCommand
{
public:
    enum { kId = 0x7d0c };

    CDocumentChangeCommand(xml::ChangeSet &&changes, const QStringList &silent)
        : m_Changes(std::move(changes)), m_Silent(silent)
    {
        setText(LoadString(9680));
    }

    int id() const override { return kId; }

    void undo() override { m_Changes.undo(); }
    void redo() override
    {
        if (m_bDone) {
            m_bDone = false;
            return;
        }
        m_Changes.redo();
    }

    // A step that only moves the date stamp joins the step before it; so does a step that
    // drops again an empty row the step before it opened (both leave nothing of their own).
    bool mergeWith(const QUndoCommand *other) override
    {
        auto *later = const_cast<CDocumentChangeCommand *>(static_cast<const CDocumentChangeCommand *>(other));
        if (!m_Changes.joinStep(later->m_Changes, m_Silent))
            return false;
        setObsolete(m_Changes.isEmpty());
        return true;
    }

    std::size_t byteSize() const { return m_Changes.byteSize(); }

private:
    xml::ChangeSet m_Changes;
    QStringList m_Silent;
    bool m_bDone = true;
};

} // namespace

CDocumentUndo::CDocumentUndo(xml::Document &doc, QObject *parent)
    : QObject(parent), m_Doc(doc), m_pStack(new QUndoStack(this))
{
    m_pStack->setUndoLimit(kUndoLimit);
    connect(m_pStack, &QUndoStack::cleanChanged, this, &CDocumentUndo::savedChanged);
    m_Journal.onFirstChange = [this] { OnFirstChange(); };
    m_Journal.onCleared = [this] { OnCleared(); };
    m_Journal.attach(&m_Doc);
}

CDocumentUndo::~CDocumentUndo()
{
    m_Journal.onFirstChange = nullptr;
    m_Journal.onCleared = nullptr;
    m_Journal.attach(nullptr);
}

void CDocumentUndo::OnFirstChange()
{
    // The step ends when the event loop is free again (or with the group around a command).
    if (m_bCheckpointQueued)
        return;
    m_bCheckpointQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bCheckpointQueued = false;
            if (m_nGroupDepth == 0)
                checkpoint();
        },
        Qt::QueuedConnection);
}

void CDocumentUndo::OnCleared()
{
    // The steps refer to nodes that are freed now.
    m_bFresh = true;
    m_pStack->clear();
}

void CDocumentUndo::checkpoint()
{
    if (m_bFresh) {
        // Building the new data set is no step (the stack was emptied when it was cleared).
        m_bFresh = false;
        m_Journal.discard();
        return;
    }
    if (!m_Journal.hasChanges())
        return;
    xml::ChangeSet changes = m_Journal.take();
    // A date stamp alone with nothing before it to join stays a step: it is a change.
    m_pStack->push(new CDocumentChangeCommand(std::move(changes), m_SilentAttributes));
}

void CDocumentUndo::endGroup()
{
    if (m_nGroupDepth > 0 && --m_nGroupDepth == 0)
        checkpoint();
}

bool CDocumentUndo::canUndo() const
{
    return m_pStack->canUndo() || (!m_bFresh && m_Journal.hasChanges());
}

bool CDocumentUndo::canRedo() const
{
    return m_pStack->canRedo();
}

void CDocumentUndo::TakeSilentChanges()
{
    // A renewed date stamp alone would end the steps to redo; the steps set the stamp's
    // value themselves, so it may stay unrecorded.
    if (m_bFresh || !m_Journal.hasChanges())
        return;
    xml::ChangeSet pending = m_Journal.take();
    if (!m_SilentAttributes.isEmpty() && pending.onlyAttributes(m_SilentAttributes))
        return;
    m_pStack->push(new CDocumentChangeCommand(std::move(pending), m_SilentAttributes));
}

void CDocumentUndo::undo()
{
    TakeSilentChanges();
    checkpoint();
    if (!m_pStack->canUndo())
        return;
    m_pStack->undo();
    emit restored();
}

void CDocumentUndo::redo()
{
    TakeSilentChanges();
    checkpoint();
    if (!m_pStack->canRedo())
        return;
    m_pStack->redo();
    emit restored();
}

void CDocumentUndo::reset()
{
    m_bFresh = false;
    m_Journal.discard();
    m_pStack->clear();
}

void CDocumentUndo::setSaved()
{
    checkpoint();
    m_pStack->setClean();
}

void CDocumentUndo::setUnsaved()
{
    m_pStack->resetClean();
}

bool CDocumentUndo::isSaved() const
{
    return m_pStack->isClean() && (m_bFresh || !m_Journal.hasChanges());
}

std::size_t CDocumentUndo::byteSize() const
{
    std::size_t n = 0;
    for (int i = 0; i < m_pStack->count(); ++i)
        if (auto *c = dynamic_cast<const CDocumentChangeCommand *>(m_pStack->command(i)))
            n += c->byteSize();
    return n;
}
