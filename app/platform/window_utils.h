#pragma once

// Renames the host's top-level window to the program's title.
class WindowUtils {
public:
    static void setWindowTitle();
};
