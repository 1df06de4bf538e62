/*
 * Builds the shared button styles and a confirmation dialog with a scrolling text between its
 * title and its buttons. The constructor lays everything out and decides which button Enter
 * presses; options may be added after that. The height is fitted on the first showing, so options
 * have to be in place before the dialog opens. Confirming closes the dialog and then runs the
 * stored action, while cancelling just closes it.
 */
#include "confirm_dialog.h"

#include "widgets/dialog_keys.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace DialogStyle {

QString filledButton(const QColor& color)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 8px 16px; font-weight: 600; }"
                          "QPushButton:hover { background: %2; }")
        .arg(color.name(), color.darker(115).name());
}

QString outlinedButton(const QColor& color)
{
    // The padding of 7px and the border of 1px add up to the 8px of the filled button, so both
    // kinds are equally tall side by side.
    return QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 6px;"
                          " padding: 7px 14px; font-weight: 600; }"
                          "QPushButton:hover { background: %2; }")
        .arg(color.name(), color.lighter(190).name());
}

QString textButton()
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 8px 14px;"
                          " font-weight: 600; }"
                          "QPushButton:hover { background: #F1F5F9; border-radius: 6px; }")
        .arg(Theme::grey.name());
}

QString dialogSheet()
{
    return QStringLiteral("QDialog { background: white; } QLabel { color: %1; }").arg(Theme::text.name());
}

} // namespace DialogStyle

ConfirmDialog::ConfirmDialog(const Spec& spec, std::function<void()> onConfirm, QWidget* parent) : QDialog(parent)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setStyleSheet(DialogStyle::dialogSheet());
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(spec.titleIcon, spec.titleIconColor, 24));
    auto* title = new QLabel(spec.title, this);
    // Plain text, here and in the body, so a name or title containing "<b>" is shown as written
    // and not taken as markup.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* body = new QLabel(spec.lines.join(QLatin1Char('\n')), this);
    body->setTextFormat(Qt::PlainText);
    body->setObjectName(QStringLiteral("dialogBody"));
    body->setWordWrap(true);
    body->setMaximumWidth(520);
    body->setStyleSheet(QStringLiteral("font-size: 13px; line-height: 140%;"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long text (the parts of a document that do not fit, a long title) scrolls; the buttons stay in view.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("dialogBodyArea"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    auto* bodyBox = new QWidget(_scroll);
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    body->setParent(bodyBox);
    bodyLayout->addWidget(body);
    _scroll->setWidget(bodyBox);
    layout->addWidget(_scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new QPushButton(spec.cancelText, this);
    _cancel->setObjectName(QStringLiteral("dialogCancel"));
    _cancel->setStyleSheet(DialogStyle::textButton());
    _confirm = new QPushButton(spec.confirmText, this);
    _confirm->setObjectName(QStringLiteral("dialogConfirm"));
    _confirm->setStyleSheet(DialogStyle::filledButton(spec.confirmColor));
    if (!spec.confirmIcon.isEmpty())
        _confirm->setIcon(Icons::icon(spec.confirmIcon, Qt::white, 16));
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    // For a destructive action Enter and the first focus go to cancel. Otherwise both go to
    // confirm, and the focus has to be set here because setMainButton() leaves it alone.
    if (spec.destructive)
        DialogKeys::setSafeButton(this, _cancel);
    else {
        DialogKeys::setMainButton(this, _confirm);
        _confirm->setFocus(Qt::OtherFocusReason);
    }

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
        // Closing comes first, so the action can open another dialog without this one in the way.
        // A dialog deleted on close goes only when control is back in the event loop, so the
        // action can still read its widgets.
        accept();
        if (onConfirm)
            onConfirm();
    });
}

void ConfirmDialog::addOption(QWidget* option)
{
    // Relies on the constructor's box layout with the button row as its last item. Title, text and
    // buttons count 3, so the first option goes in at 2, and a second at 3, below the first.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(box->count() - 1, option);
}

void ConfirmDialog::setVisible(bool visible)
{
    // Fitted before the base class shows the window, so it appears at its final size. A later
    // showing keeps the size it has.
    if (visible && !_fitted) {
        _fitted = true;
        DialogKeys::fitHeight(this, _scroll);
    }
    QDialog::setVisible(visible);
}

ConfirmDialog* ConfirmDialog::ask(const Spec& spec, std::function<void()> onConfirm, QWidget* parent)
{
    // Returns while the dialog is still open. The dialog deletes itself on closing, so a caller
    // that keeps the pointer longer needs a QPointer.
    auto* dialog = new ConfirmDialog(spec, std::move(onConfirm), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}
