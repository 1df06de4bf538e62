#pragma once

#include <QString>

class QObject;
class QWidget;

// What a screen reader needs beyond what Qt gives on its own.
namespace Accessibility {

// Tells assistive technology that a notice appeared (an alert event with the notice as its source, named
// by its text).
void announce(QWidget* source, const QString& text);

// Names buttons that show only an icon after their tooltip, now and whenever the tooltip changes, so that
// a screen reader does not meet a button without a name; the icons inside a line edit without a tooltip are
// named after the field ("Hapus teks" for its clear button). Installed once on the application.
void nameIconButtonsFromTooltips();

} // namespace Accessibility
