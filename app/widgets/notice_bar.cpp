/*
 * Shows one notice at a time on a coloured bar over the bottom of its parent widget. The bar
 * appears through showNotice(), which resets the action, restarts the timers and places the bar;
 * showWithAction() calls it and then turns the result into a bar without a time limit. An event
 * filter on the parent keeps the bar in place when the parent changes size, and dismiss() stops
 * both timers. showInLine() and nearest() are static and need no bar of their own.
 */
#include "notice_bar.h"

#include "accessibility.h"

#include "widgets/icons.h"
#include "widgets/spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 10, 8);
    layout->setSpacing(10);
    _icon = new QLabel(this);
    _icon->setFixedSize(18, 18);
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    _text->setObjectName(QStringLiteral("noticeText"));
    _text->setWordWrap(true);
    _text->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 600;"));
    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("noticeAction"));
    _action->setCursor(Qt::PointingHandCursor);
    _action->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid rgba(255,255,255,0.7);"
                                          " border-radius: 4px; padding: 3px 10px; font-weight: 600; background: transparent; }"
                                          "QPushButton:hover { background: rgba(255,255,255,0.15); }"));
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("noticeClose"));
    _close->setIcon(Icons::icon(QStringLiteral("close"), Qt::white, 16));
    _close->setToolTip(QStringLiteral("Tutup"));
    _close->setFlat(true);
    _close->setFixedSize(24, 24);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    layout->addWidget(_icon);
    layout->addWidget(_text, 1);
    layout->addWidget(_action);
    layout->addWidget(_close);
    _hide = new QTimer(this);
    _hide->setSingleShot(true);
    _spin = new QTimer(this);
    _spin->setInterval(60);
    connect(_hide, &QTimer::timeout, this, &NoticeBar::dismiss);
    connect(_spin, &QTimer::timeout, this, &NoticeBar::spinnerStep);
    connect(_close, &QPushButton::clicked, this, &NoticeBar::dismiss);
    connect(_action, &QPushButton::clicked, this, [this] {
        if (_onAction)
            _onAction();
    });
    // The bar sets its own geometry, so it has to hear of the parent's size changes; eventFilter()
    // answers them with place().
    if (parent)
        parent->installEventFilter(this);
    hide();
}

QColor NoticeBar::colorOf(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return Theme::green;
    case Kind::Failure:
        return Theme::red;
    case Kind::Warning:
        return Theme::amber;
    case Kind::Neutral:
        break;
    }
    return Theme::purple;
}

QString NoticeBar::text() const
{
    // Depends on whether the bar itself was hidden, not on whether it is on screen: inside a
    // window that is not shown yet, the text is still returned.
    return isVisible() || !isHidden() ? _text->text() : QString();
}

void NoticeBar::showNotice(const QString& text, Kind kind, int durationMs, bool spinner)
{
    _kind = kind;
    _durationMs = durationMs;
    _spinner = spinner;
    // Clears the callback of an earlier notice; showWithAction() sets its own after this call.
    _onAction = nullptr;
    _text->setText(text);
    _action->hide();
    _close->hide();
    const char* symbol = kind == Kind::Success ? "check_circle" : kind == Kind::Failure ? "error" : "info";
    _icon->setPixmap(Icons::pixmap(QString::fromLatin1(symbol), Qt::white, 18));
    if (spinner)
        _spin->start();
    else
        _spin->stop();
    // A hidden bar ignores the parent's resizes, so its place is worked out anew before it
    // appears.
    place();
    show();
    raise();
    _hide->start(durationMs);
    update();
    Accessibility::announce(this, text);
}

void NoticeBar::showWithAction(const QString& text, Kind kind, const QString& actionText, std::function<void()> action)
{
    showNotice(text, kind, 0);
    // The call above started the timer with 0 ms; unless it is stopped here, the bar would vanish
    // as soon as the event loop runs.
    _hide->stop();
    _durationMs = 0;
    _onAction = std::move(action);
    _action->setText(actionText);
    _action->show();
    _close->show();
    // The two buttons take width from the text, which may now wrap onto more lines.
    place();
}

void NoticeBar::dismiss()
{
    _hide->stop();
    _spin->stop();
    hide();
}

void NoticeBar::setBottomMargin(int margin)
{
    _bottomMargin = margin;
    place();
}

void NoticeBar::place()
{
    if (!parentWidget())
        return;
    // A parent 1000 px wide gives min(968, 760) = 760 and a left edge at 120; one 210 px wide
    // gives 178, raised to 200, with the left edge at 5.
    const int width = qMin(parentWidget()->width() - 32, 760);
    setFixedWidth(qMax(width, 200));
    adjustSize();
    const int h = qMax(sizeHint().height(), 44);
    setGeometry((parentWidget()->width() - this->width()) / 2, parentWidget()->height() - _bottomMargin - h - 12,
                this->width(), h);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    return QFrame::eventFilter(watched, event);
}

void NoticeBar::spinnerStep()
{
    // Twelve steps of 30 degrees, one each 60 ms, make a turn in 720 ms.
    _spinAngle = (_spinAngle + 30) % 360;
    _icon->setPixmap(Spinner::pixmap(_spinAngle, Qt::white));
}

void NoticeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow is drawn first and reaches the bottom edge; the bar on top ends 2 px higher, so a
    // strip of shadow shows.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(rect().adjusted(1, 2, -1, 0), 8, 8);
    p.setBrush(colorOf(_kind));
    p.drawRoundedRect(rect().adjusted(0, 0, 0, -2), 8, 8);
}

void NoticeBar::showInLine(QLabel* line, const QString& text, Kind kind)
{
    const QColor color = colorOf(kind);
    QColor background = color;
    background.setAlpha(28);
    line->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5);"
                                       " border: 1px solid %1; border-radius: 6px; padding: 6px 10px;"
                                       " font-size: 12px; font-weight: 600; }")
                            .arg(color.darker(115).name())
                            .arg(background.red())
                            .arg(background.green())
                            .arg(background.blue())
                            .arg(background.alpha()));
    line->setText(text);
    line->show();
    Accessibility::announce(line, text);
}

NoticeBar* NoticeBar::nearest(const QWidget* from)
{
    // The search starts with `from` itself and looks only at direct children, so a bar deeper
    // inside a sibling is not found.
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* bar = w->findChild<NoticeBar*>(QString(), Qt::FindDirectChildrenOnly))
            return bar;
    return nullptr;
}
