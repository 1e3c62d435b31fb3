// The form's status line: after a command that wrote a file, one short line at the bottom of the
// form says what was written where and when, without a box to click away.

#include "mainform/CUeberwachungDlg.h"

#include "document/Messages.h"
#include "ui/StatusNoteService.h"

#include <QLabel>

namespace {
// Height of the strip: one line of text and its margins.
int StripHeight(const QWidget *w)
{
    return w->fontMetrics().height() + 8;
}
} // namespace

void CUeberwachungDlg::SetupStatusLine()
{
    if (m_pStatusLine)
        return;
    m_pStatusLine = new QLabel(this);
    m_pStatusLine->setObjectName(QStringLiteral("statusLine"));
    m_pStatusLine->setAccessibleName(LoadString(9691));
    m_pStatusLine->setTextFormat(Qt::PlainText);
    m_pStatusLine->setFrameShape(QFrame::StyledPanel);
    m_pStatusLine->setFrameShadow(QFrame::Sunken);
    m_pStatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pStatusLine->setFixedHeight(StripHeight(this));
    // The template's controls keep their places: the form grows by the strip.
    resize(width(), height() + m_pStatusLine->height());
    m_pStatusLine->setGeometry(StatusLineRect());
    m_pStatusLine->show();
    // Notes of the windows the form opens (the view's "Print to file").
    connect(&CStatusNotes::Instance(), &CStatusNotes::Posted, this, &CUeberwachungDlg::ShowStatusNote);
}

QRect CUeberwachungDlg::StatusLineRect() const
{
    const int h = m_pStatusLine ? m_pStatusLine->height() : 0;
    return QRect(4, height() - h - 2, qMax(0, width() - 8), h);
}

void CUeberwachungDlg::ShowStatusNote(const QString &note)
{
    if (!m_pStatusLine)
        return;
    m_pStatusLine->setText(note);
    m_pStatusLine->setToolTip(note);
    m_pStatusLine->setAccessibleDescription(note);
}

void CUeberwachungDlg::NoteWritten(int nMessage, const QString &path)
{
    ShowStatusNote(CStatusNotes::WrittenNote(nMessage, path));
}
