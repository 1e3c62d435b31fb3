/*
 * Sets Qt's override cursor in the constructor and restores it in the destructor, while two
 * globals count the living objects and their peak. Without a QApplication only the counts change.
 */
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace {
int g_nActive = 0;
int g_nPeak = 0;
}

CWaitCursor::CWaitCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bActive = true;
    ++g_nActive;
    if (g_nActive > g_nPeak)
        g_nPeak = g_nActive;
}

CWaitCursor::~CWaitCursor()
{
    if (!m_bActive)
        return;
    --g_nActive;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

int CWaitCursor::ActiveCount()
{
    return g_nActive;
}

int CWaitCursor::PeakCount()
{
    return g_nPeak;
}

void CWaitCursor::ResetPeak()
{
    // Starts from the living objects, so the peak is not below the current count.
    g_nPeak = g_nActive;
}
