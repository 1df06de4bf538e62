#include "accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace Accessibility {

namespace {

class IconButtonNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::ToolTipChange)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->text().isEmpty() || button->toolTip().isEmpty())
            return false;
        // A name set on purpose stays; one taken from an earlier tooltip follows the new one.
        const QString taken = button->property(kTakenName).toString();
        if (!button->accessibleName().isEmpty() && button->accessibleName() != taken)
            return false;
        QString name = button->toolTip();
        name.remove(QLatin1Char('&'));
        button->setAccessibleName(name);
        button->setProperty(kTakenName, name);
        return false;
    }

private:
    static constexpr char kTakenName[] = "tarvoNameFromTooltip";
};

} // namespace

void announce(QWidget* source, const QString& text)
{
    if (!source)
        return;
    source->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent nameChanged(source, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void nameIconButtonsFromTooltips()
{
    static QPointer<IconButtonNamer> installed;
    auto* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new IconButtonNamer(app);
    app->installEventFilter(installed);
}

} // namespace Accessibility
