#pragma once

class QWidget;

// Renames the host's top-level window to the program's title.
class WindowUtils {
public:
    static void setWindowTitle();
    // Shrinks and moves a top-level window, frame included, into the free area of its screen (a laptop at
    // 125% has 1093x614 logical pixels, less than the host's default size).
    static void fitIntoScreen(QWidget* window);
};
