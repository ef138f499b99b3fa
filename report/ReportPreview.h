#pragma once

#include "report/PreparedReport.h"

#include <QScrollArea>

namespace Report {

class PageCanvas;

// The preview of a prepared report: its pages one under another at a zoom factor, in an
// explicit-factor, page-width or whole-page mode. It follows the page at the top of the
// view and finds texts on the pages. A page wider than the view shows its right edge, where
// a Persian page starts: when the report is set, at every zoom and when another page comes
// into view, until the user scrolls sideways.
class ReportPreview : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Factor, PageWidth, WholePage };

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(const Prepared &report);
    const Prepared &report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_currentPage; } // from 1; 0 without pages
    void showPage(int page);

    double zoom() const { return m_zoom; }
    void setZoom(double factor); // explicit-factor mode; never below 0.25
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

    // Finds the next place that holds text, from the last match on (or from the start): every
    // occurrence, also several in one text and one across a line break, ignoring case and the
    // Persian or Arabic form of yeh, kaf and digits. It is highlighted and brought into view.
    // Past the last one the next search starts over from the first page.
    enum class Search { Found, PastLast, NotFound };
    Search find(const QString &text, bool fromStart = false);
    QRectF highlighted() const { return m_highlight; }
    int highlightedPage() const { return m_highlightPage; }

    // Page rectangle in canvas pixels.
    QRect pageRect(int index) const;

Q_SIGNALS:
    void pageChanged(int page);
    // The wheel turned with Ctrl held: steps in (above 0) or out (below 0).
    void zoomStepsAsked(int steps);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class PageCanvas;
    void relayout();
    double fittedZoom(ZoomMode mode) const;
    void updateCurrentPage();
    double pixelsPerMm() const;
    void showPageStart();
    void bringIntoView(int page, const QRectF &area);

    Prepared m_report;
    PageCanvas *m_canvas;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::Factor;
    int m_currentPage = 0;
    QRectF m_highlight;
    int m_highlightPage = -1;
    int m_searchPage = 0;
    int m_searchItem = -1;
    qsizetype m_searchAt = -1; // in the item's search text
    bool m_foundInPass = false;
    // Sideways, the view stays at the page's start until the user scrolls away from it.
    bool m_holdPageStart = true;
    int m_wheelTurn = 0; // of a high-resolution wheel, short of a step
};

} // namespace Report
