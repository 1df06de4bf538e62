#pragma once

// Drop-downs and number boxes take the mouse wheel only while they have the keyboard focus (after a click or
// Tab). Otherwise the wheel scrolls whatever holds them, so scrolling a long panel or dialog past a drop-down
// never changes its value. One event filter on the application covers every view and dialog.
namespace WheelGuard {

// Installs the filter on the running QApplication; later calls do nothing.
void install();

} // namespace WheelGuard
