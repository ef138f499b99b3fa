/*
 * A scrolling preview that stacks a prepared report's pages top to bottom on a canvas and finds
 * text in them. The canvas paints every page that meets the area to repaint, plus the search
 * highlight, and takes each page's place from pageRect, which follows the zoom kept here. Zooming,
 * resizing and scrolling recompute the current page. While m_holdPageStart is set, they also pull
 * the view sideways to the page start, the rightmost scroll position. find keeps a page, item and
 * offset between calls, so each call continues after the last hit.
 */
#include "report/ReportPreview.h"

#include "core/TextFolding.h"
#include "report/Renderer.h"
#include "report/Zoom.h"

#include <cmath>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace Report {

namespace {
// Pixels between pages and around them, also left above a page that is scrolled to.
constexpr int kGap = 12;
}

class PageCanvas : public QWidget
{
public:
    explicit PageCanvas(ReportPreview *preview) : QWidget(preview), m_preview(preview)
    {
        setObjectName(QStringLiteral("pages"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(128, 128, 128));
        const Prepared &report = m_preview->m_report;
        for (int i = 0; i < report.pages.size(); ++i) {
            const QRect rect = m_preview->pageRect(i);
            if (!rect.intersects(event->rect()))
                continue;
            // A shadow three pixels down and right, which is why the canvas is four pixels wider
            // and taller than the last page.
            painter.fillRect(rect.translated(3, 3), QColor(90, 90, 90));
            renderPage(painter, report.pages.at(i), rect);
            // The highlight is kept in millimetres on the page and scaled here, so it follows zoom
            // changes without a new search.
            if (i == m_preview->m_highlightPage && !m_preview->m_highlight.isNull()) {
                const double scale = m_preview->pixelsPerMm();
                const QRectF mark(rect.left() + m_preview->m_highlight.left() * scale,
                                  rect.top() + m_preview->m_highlight.top() * scale,
                                  m_preview->m_highlight.width() * scale,
                                  m_preview->m_highlight.height() * scale);
                painter.fillRect(mark, QColor(255, 200, 0, 90));
                painter.setPen(QPen(QColor(230, 120, 0), 1.5));
                painter.drawRect(mark);
            }
        }
    }

private:
    ReportPreview *m_preview;
};

ReportPreview::ReportPreview(QWidget *parent) : QScrollArea(parent), m_canvas(new PageCanvas(this))
{
    setObjectName(QStringLiteral("Preview1"));
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    viewport()->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
    // Every way the user moves the view sideways (bar, keys, wheel) goes through an action.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_holdPageStart = false; });
}

double ReportPreview::pixelsPerMm() const
{
    // At zoom 1 a millimetre is about 3.78 pixels, so a 210 mm wide page is 794 pixels wide.
    return 96.0 / 25.4 * m_zoom;
}

QRect ReportPreview::pageRect(int index) const
{
    const double scale = pixelsPerMm();
    const int width = int(std::lround(m_report.pageWidth * scale));
    const int height = int(std::lround(m_report.pageHeight * scale));
    // All pages share the report's page size, so no page needs measuring: at 297 mm and zoom 1 a
    // page is 1123 pixels high, and index 1 starts at 12 + 1135 = 1147.
    return QRect(kGap, kGap + index * (height + kGap), width, height);
}

void ReportPreview::setReport(const Prepared &report)
{
    m_report = report;
    // A new report drops the previous search, highlight and zoom.
    m_highlight = QRectF();
    m_highlightPage = -1;
    m_searchPage = 0;
    m_searchItem = -1;
    m_searchAt = -1;
    m_foundInPass = false;
    m_mode = ZoomMode::Factor;
    m_zoom = 1.0;
    m_currentPage = 0;
    // The canvas is resized first, so the scroll bars below are set against the new size.
    relayout();
    verticalScrollBar()->setValue(0);
    updateCurrentPage();
    showPageStart();
}

void ReportPreview::showPageStart()
{
    // Stays set until the user moves sideways, so later layouts and resizes pull the view back to
    // the start as well.
    m_holdPageStart = true;
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->maximum());
}

void ReportPreview::relayout()
{
    // Fit modes recompute the zoom from the viewport each time; a fixed factor keeps it.
    if (m_mode != ZoomMode::Factor)
        m_zoom = fittedZoom(m_mode);
    const int pages = pageCount();
    const QRect last = pageRect(std::max(0, pages - 1));
    // With no pages the canvas is only a gap high.
    m_canvas->resize(last.right() + kGap + 4, pages ? last.bottom() + kGap + 4 : kGap);
    m_canvas->update();
}

double ReportPreview::fittedZoom(ZoomMode mode) const
{
    // Without a page size the zoom stays as it is, which also avoids dividing by zero.
    if (m_report.pageWidth <= 0)
        return m_zoom;
    const double width = std::max(1, viewport()->width() - 2 * kGap - 4) / (m_report.pageWidth * 96.0 / 25.4);
    const double height =
        std::max(1, viewport()->height() - 2 * kGap - 4) / (m_report.pageHeight * 96.0 / 25.4);
    const double fitted = mode == ZoomMode::PageWidth ? width : std::min(width, height);
    return std::max(Zoom::Minimum, fitted);
}

void ReportPreview::setZoom(double factor)
{
    m_mode = ZoomMode::Factor;
    m_zoom = std::max(Zoom::Minimum, factor);
    relayout();
    updateCurrentPage();
    showPageStart();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
    updateCurrentPage();
    showPageStart();
}

void ReportPreview::showPage(int page)
{
    // Pages are numbered from 1 here; numbers outside the report are ignored.
    if (page < 1 || page > pageCount())
        return;
    verticalScrollBar()->setValue(pageRect(page - 1).top() - kGap);
    updateCurrentPage();
    showPageStart();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Factor)
        relayout();
    updateCurrentPage();
    // The page's size in the view is known only once the view is laid out.
    if (m_holdPageStart)
        showPageStart();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_holdPageStart)
        showPageStart();
}

void ReportPreview::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        m_wheelTurn = 0;
        QScrollArea::wheelEvent(event);
        return;
    }
    // Deltas add up across events: two turns of 60 make one step of 120 with nothing left over. A
    // turn without Control discards any part turn.
    m_wheelTurn += event->angleDelta().y();
    const int steps = m_wheelTurn / QWheelEvent::DefaultDeltasPerStep;
    m_wheelTurn -= steps * QWheelEvent::DefaultDeltasPerStep;
    event->accept();
    if (steps != 0)
        Q_EMIT zoomStepsAsked(steps);
}

void ReportPreview::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    updateCurrentPage();
}

void ReportPreview::updateCurrentPage()
{
    // Page numbers start at 1; 0 means the report has no pages.
    int page = 0;
    if (pageCount() > 0) {
        // The page that holds the middle of the view's top third.
        const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
        page = 1;
        for (int i = 0; i < pageCount(); ++i) {
            // Pages are stacked in order, so the last one whose top, less the gap, is above the
            // probe wins.
            if (pageRect(i).top() - kGap <= probe)
                page = i + 1;
        }
    }
    if (page != m_currentPage) {
        m_currentPage = page;
        Q_EMIT pageChanged(page);
        showPageStart();
    }
}

ReportPreview::Search ReportPreview::find(const QString &text, bool fromStart)
{
    if (text.isEmpty())
        return Search::NotFound;
    if (fromStart) {
        m_searchPage = 0;
        m_searchItem = -1;
        m_searchAt = -1;
        m_foundInPass = false;
    }
    // Pages keep the letters as the invoice file has them, whatever keyboard typed the search.
    const QString wanted = foldForSearch(text);
    for (int page = m_searchPage; page < pageCount(); ++page) {
        const QList<TextItem> &items = m_report.pages.at(page).texts;
        // On the page of the last hit the search restarts at that item; later pages start at their
        // first item.
        const int firstItem = page == m_searchPage ? std::max(0, m_searchItem) : 0;
        for (int item = firstItem; item < items.size(); ++item) {
            const bool lastHitHere = page == m_searchPage && item == m_searchItem;
            const qsizetype at = foldForSearch(searchText(items.at(item)))
                                     .indexOf(wanted, lastHitHere ? m_searchAt + 1 : 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            m_searchPage = page;
            m_searchItem = item;
            m_searchAt = at;
            m_foundInPass = true;
            m_highlight = textSpan(items.at(item), at, wanted.size());
            m_highlightPage = page;
            bringIntoView(page, m_highlight);
            m_canvas->update();
            return Search::Found;
        }
    }
    // Reaching the end resets the position, so the next call starts at the first page again.
    // PastLast tells the caller this pass had found something.
    const bool found = m_foundInPass;
    m_searchPage = 0;
    m_searchItem = -1;
    m_searchAt = -1;
    m_foundInPass = false;
    return found ? Search::PastLast : Search::NotFound;
}

void ReportPreview::bringIntoView(int page, const QRectF &area)
{
    const QRect rect = pageRect(page);
    const double scale = pixelsPerMm();
    const int x = int(rect.left() + area.center().x() * scale);
    const int y = int(rect.top() + area.center().y() * scale);
    ensureVisible(x, y, 50, 80);
    // Another page that came into view has turned the view to its start: sideways again.
    ensureVisible(x, y, 50, 80);
    updateCurrentPage();
    // The view keeps returning to the page start only if the hit left it there.
    m_holdPageStart = horizontalScrollBar()->value() == horizontalScrollBar()->maximum();
}

} // namespace Report
