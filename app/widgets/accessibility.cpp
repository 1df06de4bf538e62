/*
 * Gives widgets names a screen reader can speak. A filter on the application object reacts when a
 * button is polished or its tooltip changes, and copies the tooltip, or failing that a name from
 * the surrounding line edit, to a button without text. The given name is also recorded in a
 * dynamic property, which later tells it from one set on purpose. Announcing a notice works
 * without the filter.
 */
#include "accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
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
        if (!button || !button->text().isEmpty())
            return false;
        // A name set on purpose stays; one taken from an earlier tooltip follows the new one.
        const QString taken = button->property(kTakenName).toString();
        // With tooltip "Simpan" the name and the record are both "Simpan"; a later tooltip "Tutup"
        // finds them equal and renames the button. A name set elsewhere to "Arsip" differs from
        // the record and stays.
        if (!button->accessibleName().isEmpty() && button->accessibleName() != taken)
            return false;
        QString name = button->toolTip();
        if (name.isEmpty())
            name = iconInFieldName(button);
        if (name.isEmpty())
            return false;
        name.remove(QLatin1Char('&'));
        button->setAccessibleName(name);
        button->setProperty(kTakenName, name);
        return false;
    }

private:
    // The icons a line edit shows are buttons of their own: its clear button, and icons that only decorate
    // the field, which are named after the field.
    static QString iconInFieldName(const QAbstractButton* button)
    {
        const auto* edit = qobject_cast<const QLineEdit*>(button->parentWidget());
        const auto* tool = qobject_cast<const QToolButton*>(button);
        if (!edit || !tool || !tool->defaultAction())
            return {};
        if (tool->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            return QStringLiteral("Hapus teks");
        return edit->accessibleName().isEmpty() ? edit->placeholderText() : edit->accessibleName();
    }

    static constexpr char kTakenName[] = "tarvoNameFromTooltip";
};

} // namespace

void announce(QWidget* source, const QString& text)
{
    if (!source)
        return;
    // Set before the alert goes out, and also while no assistive technology is active, so that one
    // started later finds the text.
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
    // The application owns the filter. When it is destroyed this pointer turns null, so a later
    // application object gets a filter of its own, while a repeated call for the same one does
    // nothing.
    static QPointer<IconButtonNamer> installed;
    auto* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new IconButtonNamer(app);
    app->installEventFilter(installed);
}

} // namespace Accessibility
