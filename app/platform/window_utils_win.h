#pragma once

// Windows: renames a top-level window of our own process found by class, else by title, else the foreground
// window when it is ours, through functions looked up at run time. False when nothing was renamed.
bool setNativeWindowTitle(const wchar_t* className, const wchar_t* fallbackTitle, const wchar_t* newTitle);
