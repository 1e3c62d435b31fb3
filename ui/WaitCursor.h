#pragma once
// CWaitCursor: shows the wait cursor for the lifetime of the object (long operations: filling
// lists, loading, saving, checking, exporting, rendering, printing). Nested wait cursors are
// counted; the normal cursor returns when the outermost ends. Message boxes shown meanwhile
// show the normal cursor.

class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;

    // How many wait cursors are alive now (tests check that an operation shows one).
    static int ActiveCount();
    // The highest count seen since the last reset (tests: "was the wait cursor shown?").
    static int PeakCount();
    static void ResetPeak();

private:
    bool m_bActive = false;
};
