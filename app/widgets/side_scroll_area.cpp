/*
 * Keeps a sideways-scrolling strip just as tall as its content needs. Resizes and layout requests
 * of the area, and layout requests of the content seen through the event filter, all lead to
 * fitHeight(), which works out the height afresh.
 */
#include "side_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

SideScrollArea::SideScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // a click on the strip's blank part leaves the focus where it is
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
}

void SideScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    content->installEventFilter(this);
    fitHeight();
}

bool SideScrollArea::event(QEvent* event)
{
    const bool done = QScrollArea::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        fitHeight();
    return done;
}

bool SideScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QScrollArea::eventFilter(watched, event);
}

void SideScrollArea::fitHeight()
{
    if (!widget())
        return;
    // A content hint of 30 and a bar of 10 give 40 while the content's minimum width exceeds the
    // area's.
    const bool scrolls = widget()->minimumSizeHint().width() > width();
    const int height = widget()->sizeHint().height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
    // The new height causes a resize that comes back here; the comparison ends that round.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}
