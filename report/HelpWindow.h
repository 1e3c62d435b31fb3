#pragma once
// The help page in a window of the program's own: a plain window with the embedded browser of
// the view/print dialog, so the help shows on every installation, with or without a desktop
// program for web pages. The main form reaches it only through ShowHelpPage.

class QString;
class QWidget;

// Shows the HTML file at `path` in the help window, a window of its own that belongs to
// `parent` (so a modal parent does not block it). There is one help window at a time: a
// second call shows the page in it again and brings it to the front. False when the file
// cannot be read; *pError then holds the system error code.
bool ShowHelpPage(const QString &path, QWidget *parent, int *pError = nullptr);
