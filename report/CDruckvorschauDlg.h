#pragma once
// CDruckvorschauDlg: the print preview of a report, shown from the report's PDF. Pages are
// rendered when they come into view, at screen resolution, and only a few rendered pages are
// kept, so memory stays the same whatever the number of pages.
//
// A tool bar as users know it from print previews: first, previous, page number "n von N",
// next and last page; zoom out, a zoom choice (page width, whole page, percentages), zoom in;
// "Drucken..." (asks the view that opened the preview to print) and "Schließen".
//
// A preview may start with the first pages of a report while the rest is still being made
// (SetComplete(false)): the page count then reads "von …", printing is not offered and the
// busy cursor shows, until ReplaceDocument() brings the whole document.

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QSpinBox;

class CDruckvorschauDlg : public QDialog
{
    Q_OBJECT
public:
    // Shows the PDF file at `pdfPath`; `title` is the window title.
    CDruckvorschauDlg(const QString &pdfPath, const QString &title, QWidget *parent = nullptr);
    ~CDruckvorschauDlg() override;

    QPdfDocument *Document() const { return m_pDocument; }
    QPdfView *View() const { return m_pView; }
    QSpinBox *PageBox() const { return m_pPageBox; }
    QComboBox *ZoomBox() const { return m_pZoomBox; }
    // The page shown at the top of the view, 0-based.
    int CurrentPage() const;

    // Whether the document shown is the whole report.
    bool IsComplete() const { return m_bComplete; }
    void SetComplete(bool bComplete);
    // Shows the PDF file at `pdfPath` instead, at the page being read with the same zoom, and
    // marks the preview complete.
    void ReplaceDocument(const QString &pdfPath);
    // The text after the page number ("von N").
    QString PageCountText() const;

    // Navigation and zoom, as the tool bar does them.
    void GoToPage(int page);
    void ZoomIn();
    void ZoomOut();

signals:
    // "Drucken..." was chosen.
    void PrintRequested();

private:
    void SyncPageBox(int page);
    void UpdatePageCount();
    void ApplyZoomChoice(int index);
    void SetZoomFactor(qreal factor);

    QPdfDocument *m_pDocument = nullptr;
    QPdfView *m_pView = nullptr;
    QSpinBox *m_pPageBox = nullptr;
    QLabel *m_pPageCount = nullptr;
    QComboBox *m_pZoomBox = nullptr;
    QAction *m_pPrintAction = nullptr;
    bool m_bComplete = true;
};
