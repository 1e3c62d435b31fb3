/*
 * Builds the preview window around one QPdfDocument and one QPdfView and keeps the page box, page
 * count and zoom box in step with the view. Tool bar buttons and the page box move through
 * GoToPage, which clamps the page; scrolling comes back through currentPageChanged to SyncPageBox.
 * Pages are 0-based in the code and 1-based in the box. Zoom steps and percentages end in
 * SetZoomFactor, while the two fit modes are set on the view directly. m_bComplete decides the
 * page count text and whether printing is enabled.
 */
#include "report/CDruckvorschauDlg.h"

#include "document/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The zoom choices after "Seitenbreite" and "Ganze Seite", in percent.
constexpr int kZoomPercents[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// These two indices must match the order in which the constructor fills the zoom box; the
// percentages start at index 2.
constexpr int kFitWidthIndex = 0;
constexpr int kFitPageIndex = 1;
// From 100 % one step gives 125 %, which is in the list; the next gives 156.25 %, which is not and
// is shown as "156 %".
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;

// Names of the page number, the pages and the zoom buttons.
constexpr int kStrSeite = 9351;
constexpr int kStrSeitenansicht = 9352;
constexpr int kStrVerkleinern = 9353;
constexpr int kStrVergroessern = 9354;

} // namespace

CDruckvorschauDlg::CDruckvorschauDlg(const QString &pdfPath, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    m_pDocument = new QPdfDocument(this);
    m_pDocument->load(pdfPath);

    m_pView = new QPdfView(this);
    m_pView->setObjectName(QStringLiteral("pdfView"));
    m_pView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pView->setPageSpacing(8);
    m_pView->setDocument(m_pDocument);
    m_pView->setBackgroundRole(QPalette::Dark);
    m_pView->setAccessibleName(LoadString(kStrSeitenansicht));
    m_pView->setFocusPolicy(Qt::StrongFocus);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle *st = style();

    QAction *first = bar->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward), LoadString(9657));
    QAction *previous = bar->addAction(st->standardIcon(QStyle::SP_ArrowUp), LoadString(9658));
    m_pPageBox = new QSpinBox(bar);
    m_pPageBox->setObjectName(QStringLiteral("pageBox"));
    m_pPageBox->setToolTip(LoadString(kStrSeite));
    // valueChanged then waits until the entry is finished, so typing 12 does not jump to page 1 on
    // the way.
    m_pPageBox->setKeyboardTracking(false);
    m_pPageBox->setAccessibleName(LoadString(kStrSeite));
    bar->addWidget(m_pPageBox);
    m_pPageCount = new QLabel(bar);
    m_pPageCount->setObjectName(QStringLiteral("pageCount"));
    bar->addWidget(m_pPageCount);
    // Room for five-digit page numbers from the start, so the tool bar does not shift when the
    // whole document replaces its first pages.
    m_pPageBox->setRange(1, 99999);
    // Measured while the range still reaches 99999; UpdatePageCount() below narrows the range, but
    // the minimum width stays.
    m_pPageBox->setMinimumWidth(m_pPageBox->sizeHint().width());
    m_pPageCount->setMinimumWidth(m_pPageCount->fontMetrics().horizontalAdvance(FormatMessage(9659, {QStringLiteral("99999")})));
    UpdatePageCount();
    QAction *next = bar->addAction(st->standardIcon(QStyle::SP_ArrowDown), LoadString(9660));
    QAction *last = bar->addAction(st->standardIcon(QStyle::SP_MediaSkipForward), LoadString(9661));
    bar->addSeparator();

    QAction *zoomOut = bar->addAction(QStringLiteral("−"));
    zoomOut->setToolTip(LoadString(kStrVerkleinern));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_pZoomBox = new QComboBox(bar);
    m_pZoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_pZoomBox->setToolTip(QStringLiteral("Zoom"));
    m_pZoomBox->setAccessibleName(m_pZoomBox->toolTip());
    // The first two entries carry no item data, so findData() with a percentage does not match
    // them.
    m_pZoomBox->addItem(LoadString(9662));
    m_pZoomBox->addItem(LoadString(9663));
    for (int percent : kZoomPercents)
        m_pZoomBox->addItem(QStringLiteral("%1 %").arg(percent), percent);
    bar->addWidget(m_pZoomBox);
    QAction *zoomIn = bar->addAction(QStringLiteral("+"));
    zoomIn->setToolTip(LoadString(kStrVergroessern));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    bar->addSeparator();

    QAction *print = bar->addAction(st->standardIcon(QStyle::SP_DialogSaveButton), LoadString(9664));
    m_pPrintAction = print;
    print->setObjectName(QStringLiteral("printAction"));
    print->setShortcut(QKeySequence::Print);
    bar->addAction(st->standardIcon(QStyle::SP_DialogCloseButton), LoadString(9665), this,
                   &QDialog::reject);

    // Every button of the tool bar is reached with Tab and says what it does: "−" and "+" are
    // read by their meaning, not their symbols.
    const auto actions = bar->actions();
    // The page box, the zoom box and the separators are no tool buttons; the cast leaves them out.
    for (QAction *action : actions)
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            button->setFocusPolicy(Qt::TabFocus);
    if (QWidget *button = bar->widgetForAction(zoomOut))
        button->setAccessibleName(LoadString(kStrVerkleinern));
    if (QWidget *button = bar->widgetForAction(zoomIn))
        button->setAccessibleName(LoadString(kStrVergroessern));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pView, 1);

    QPdfPageNavigator *nav = m_pView->pageNavigator();
    connect(first, &QAction::triggered, this, [this] { GoToPage(0); });
    connect(previous, &QAction::triggered, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { GoToPage(CurrentPage() + 1); });
    // The page count is read at the click, so the button also works after the document was
    // replaced.
    connect(last, &QAction::triggered, this, [this] { GoToPage(m_pDocument->pageCount() - 1); });
    connect(m_pPageBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (value - 1 != CurrentPage())
            GoToPage(value - 1);
    });
    // The view and its navigator stay the same when the document is replaced, so this connection
    // is needed only once.
    connect(nav, &QPdfPageNavigator::currentPageChanged, this, &CDruckvorschauDlg::SyncPageBox);
    // activated() comes only from the user's choice. The setCurrentIndex() in SetZoomFactor()
    // therefore does not lead back here.
    connect(m_pZoomBox, qOverload<int>(&QComboBox::activated), this, &CDruckvorschauDlg::ApplyZoomChoice);
    connect(zoomIn, &QAction::triggered, this, &CDruckvorschauDlg::ZoomIn);
    connect(zoomOut, &QAction::triggered, this, &CDruckvorschauDlg::ZoomOut);
    connect(print, &QAction::triggered, this, &CDruckvorschauDlg::PrintRequested);

    resize(800, 900);
}

// Both are child objects of the dialog and are deleted only after this body has run, so they can
// still be used here.
CDruckvorschauDlg::~CDruckvorschauDlg()
{
    // The view lets go of the document before the document goes.
    m_pView->setDocument(nullptr);
}

void CDruckvorschauDlg::UpdatePageCount()
{
    const int nPages = m_pDocument->pageCount();
    // Without pages the range is 1 to 1 rather than 1 to 0. Narrowing the range can change the
    // box's value and so trigger a page jump.
    m_pPageBox->setRange(1, qMax(1, nPages));
    m_pPageCount->setText(m_bComplete ? FormatMessage(9659, {QString::number(nPages)}) : FormatMessage(9659, {QStringLiteral("…")}));
    m_pPageCount->setToolTip(m_bComplete ? QString()
                                         : LoadString(9666));
}

QString CDruckvorschauDlg::PageCountText() const
{
    return m_pPageCount->text().trimmed();
}

void CDruckvorschauDlg::SetComplete(bool bComplete)
{
    // Set first, because UpdatePageCount() below reads it to choose between the number and "…".
    m_bComplete = bComplete;
    m_pPrintAction->setEnabled(bComplete);
    if (bComplete)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
    UpdatePageCount();
}

void CDruckvorschauDlg::ReplaceDocument(const QString &pdfPath)
{
    // Page and zoom are taken before load(), so nothing that loading does to the view can lose
    // them.
    const int page = CurrentPage();
    const QPdfView::ZoomMode mode = m_pView->zoomMode();
    const qreal factor = m_pView->zoomFactor();
    m_pDocument->load(pdfPath);
    m_pView->setZoomMode(mode);
    // The factor counts only in Custom mode; in the fit modes the view works out its scale from
    // the window.
    if (mode == QPdfView::ZoomMode::Custom)
        m_pView->setZoomFactor(factor);
    SetComplete(true);
    // Comes after loading, as it clamps to the new page count: page 9 in a document of 6 pages
    // becomes page 5.
    GoToPage(page);
}

int CDruckvorschauDlg::CurrentPage() const
{
    return m_pView->pageNavigator()->currentPage();
}

void CDruckvorschauDlg::GoToPage(int page)
{
    // With no pages the upper bound below would be -1, under the lower one.
    if (m_pDocument->pageCount() <= 0)
        return;
    // Callers need no check of their own: "previous" on page 0 asks for -1 and gets 0, "next" on
    // the last of 3 pages asks for 3 and gets 2.
    page = qBound(0, page, m_pDocument->pageCount() - 1);
    m_pView->pageNavigator()->jump(page, QPointF(), m_pView->pageNavigator()->currentZoom());
    // A jump to the page already shown need not report a change, so the box is set here as well;
    // this also corrects a clamped number.
    SyncPageBox(page);
}

void CDruckvorschauDlg::SyncPageBox(int page)
{
    // The box only follows the view here; its valueChanged must not start another jump.
    const QSignalBlocker block(m_pPageBox);
    m_pPageBox->setValue(page + 1);
}

// Index 5, for example, holds 100 and gives the factor 1.0. A negative index changes nothing.
void CDruckvorschauDlg::ApplyZoomChoice(int index)
{
    if (index == kFitWidthIndex)
        m_pView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    else if (index == kFitPageIndex)
        m_pView->setZoomMode(QPdfView::ZoomMode::FitInView);
    else if (index > kFitPageIndex)
        SetZoomFactor(m_pZoomBox->itemData(index).toInt() / 100.0);
}

void CDruckvorschauDlg::SetZoomFactor(qreal factor)
{
    // A new scale can leave the view at another place in the document, so the page is remembered
    // and shown again at the end.
    const int page = CurrentPage();
    m_pView->setZoomMode(QPdfView::ZoomMode::Custom);
    m_pView->setZoomFactor(qBound(kMinZoom, factor, kMaxZoom));
    // Read back from the view, so the box shows the factor after clamping: 150 % enlarged once is
    // 187.5 % and reads "188 %".
    const int percent = qRound(m_pView->zoomFactor() * 100);
    const int index = m_pZoomBox->findData(percent);
    if (index >= 0) {
        m_pZoomBox->setCurrentIndex(index);
    } else {
        // No entry matches, so none is selected and the placeholder shows the percentage; a later
        // match selects its entry again.
        m_pZoomBox->setEditable(false);
        m_pZoomBox->setCurrentIndex(-1);
        m_pZoomBox->setPlaceholderText(QStringLiteral("%1 %").arg(percent));
    }
    GoToPage(page);
}

void CDruckvorschauDlg::ZoomIn()
{
    SetZoomFactor(m_pView->zoomFactor() * kZoomStep);
}

// Undoes one ZoomIn() unless a limit cut it short: 700 % enlarges to 800 %, not 875 %, and then
// shrinks to 640 %.
void CDruckvorschauDlg::ZoomOut()
{
    SetZoomFactor(m_pView->zoomFactor() / kZoomStep);
}
