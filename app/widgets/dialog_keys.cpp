/*
 * Helpers that settle how dialogs answer Enter, Tab and clicks, and how they fit the screen. The
 * key helpers change default buttons, focus policies and the focus chain of widgets that already
 * exist, so they are called once the widgets are built. The size helpers share one height limit,
 * taken from the screen of the parent window, and end by moving a visible dialog back into view.
 * No state is kept between calls.
 */
#include "dialog_keys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace DialogKeys {

namespace {

// Room for the window frame and title bar the window system adds around the dialog.
constexpr int kFrameAllowance = 40;
// The least a scrolling body keeps, so a field and a half stay visible on the smallest screen.
constexpr int kLeastBody = 120;

void onlyDefault(QDialog* dialog, QPushButton* keep)
{
    // Push buttons in a dialog are auto-default from the start, so whichever has the focus would
    // take Enter. Buttons added after this call are not covered.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b == keep)
            continue;
        b->setDefault(false);
        b->setAutoDefault(false);
    }
    keep->setAutoDefault(true);
    keep->setDefault(true);
}

const QScreen* screenOf(const QWidget* dialog)
{
    // The parent's screen comes first, because a dialog that has not been shown yet need not know
    // the screen it will open on.
    if (const QWidget* parent = dialog->parentWidget())
        if (const QScreen* s = parent->window()->screen())
            return s;
    if (const QScreen* s = dialog->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

void setMainButton(QDialog* dialog, QPushButton* main)
{
    onlyDefault(dialog, main);
}

void setSafeButton(QDialog* dialog, QPushButton* safe)
{
    onlyDefault(dialog, safe);
    // Set before the dialog is shown, so the window's first focus goes there.
    safe->setFocus(Qt::OtherFocusReason);
}

void keepFocusOnClick(QAbstractButton* button)
{
    // Tab still reaches the button, but a click leaves the focus, and so the cursor, in the field
    // being edited.
    button->setFocusPolicy(Qt::TabFocus);
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

void keepFocusOnClick(std::initializer_list<QAbstractButton*> buttons)
{
    for (QAbstractButton* b : buttons)
        keepFocusOnClick(b);
}

void noFocusOnBlank(QWidget* area)
{
    area->setFocusPolicy(Qt::NoFocus);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area))
        scroll->viewport()->setFocusPolicy(Qt::NoFocus);
}

void setTabOrder(std::initializer_list<QWidget*> chain)
{
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void placeLatePart(QWidget* owner, QWidget* part)
{
    // With Tab order a, p1, b, p2, where p1 and p2 belong to the part, the anchor ends as b and
    // the result is a, b, p1, p2. The widgets are collected first because setTabOrder() rewires
    // the very chain being walked.
    const auto inPart = [part](QWidget* w) { return w == part || part->isAncestorOf(w); };
    QWidget* anchor = nullptr;
    QList<QWidget*> moved;
    // Once round the whole chain: the owner's last widget that Tab reaches, and the part's in their order.
    for (QWidget* w = owner->nextInFocusChain(); w != owner; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !owner->isAncestorOf(w))
            continue;
        if (inPart(w))
            moved << w;
        else
            anchor = w;
    }
    if (!anchor)
        return;
    for (QWidget* w : std::as_const(moved)) {
        QWidget::setTabOrder(anchor, w);
        anchor = w;
    }
}

int availableHeight(const QWidget* dialog)
{
    const QScreen* screen = screenOf(dialog);
    // Without any screen 720 is assumed, which gives a limit of 680.
    const int screenHeight = screen ? screen->availableGeometry().height() : 720;
    return screenHeight - kFrameAllowance;
}

void fitHeight(QDialog* dialog, QScrollArea* area)
{
    noFocusOnBlank(area);
    QWidget* content = area->widget();
    // A body of wrapped text is as tall as it is at the width it will have: the dialog's width less its
    // margins and, to be safe, a scroll bar.
    const bool fixedWidth = dialog->minimumWidth() == dialog->maximumWidth();
    const int width = fixedWidth ? dialog->maximumWidth() : std::max(dialog->minimumWidth(), dialog->sizeHint().width());
    const QMargins margins = dialog->layout()->contentsMargins();
    const int innerWidth =
        std::max(0, width - margins.left() - margins.right() - area->verticalScrollBar()->sizeHint().width());
    const int bodyHeight = content->hasHeightForWidth() ? content->heightForWidth(innerWidth)
                                                        : content->sizeHint().height();
    // With the body squeezed to nothing, the layout's size hint is the height of all the rest:
    // title, options, buttons and margins. The layout has to be activated first, or it may answer
    // with the old size.
    area->setFixedHeight(0);
    dialog->layout()->activate();
    const int chrome = dialog->layout()->sizeHint().height();
    int limit = availableHeight(dialog);
    if (const QWidget* parent = dialog->parentWidget())
        limit = std::min(limit, std::max(parent->window()->height() - kFrameAllowance, kLeastBody + chrome));
    // With 150 for the rest, a body of 900 and a parent window 700 high on a large screen, the
    // limit is 660 and the body gets min(902, 510) = 510, so it scrolls in a dialog of 660. A body
    // of 200 gets 202 and needs no scrolling.
    const int shown = std::min(bodyHeight + 2, std::max(kLeastBody, limit - chrome));
    area->setMinimumHeight(shown);
    // Lifts the zero height set for measuring, so the body can grow when the dialog is enlarged.
    area->setMaximumHeight(QWIDGETSIZE_MAX);
    dialog->setMaximumHeight(std::max(chrome + kLeastBody, limit));
    dialog->resize(fixedWidth ? width : std::max(dialog->minimumWidth(), dialog->sizeHint().width()), chrome + shown);
    dialog->layout()->activate();
    keepOnScreen(dialog);
}

void keepOnScreen(QWidget* dialog)
{
    if (!dialog->isVisible())
        return; // placed by the dialog itself when it opens
    const QScreen* screen = screenOf(dialog);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = dialog->geometry();
    const QRect outer = dialog->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect wanted = inner.marginsAdded(frame);
    QPoint shift;
    if (wanted.bottom() > area.bottom())
        shift.ry() = area.bottom() - wanted.bottom();
    // Checked after the bottom edge, so the top wins when the dialog is taller than the screen. On
    // a screen from 0 to 999, a dialog from 50 to 1249 is first shifted by -250, which puts its
    // top at -200; the shift then becomes -50 and the title bar stays reachable.
    if (wanted.top() + shift.y() < area.top())
        shift.ry() = area.top() - wanted.top();
    if (wanted.right() > area.right())
        shift.rx() = area.right() - wanted.right();
    if (wanted.left() + shift.x() < area.left())
        shift.rx() = area.left() - wanted.left();
    if (!shift.isNull())
        dialog->move(dialog->pos() + shift);
}

void capHeight(QDialog* dialog)
{
    const int limit = availableHeight(dialog);
    dialog->setMaximumHeight(limit);
    // Shrinks a dialog that is too tall and leaves a shorter one alone. The move comes last
    // because it depends on the final size.
    if (dialog->height() > limit)
        dialog->resize(dialog->width(), limit);
    keepOnScreen(dialog);
}

} // namespace DialogKeys
