#pragma once

#include <QString>

// Outcome of a two-way sync: whether it went through, and the text shown to the user.
struct SyncResult {
    bool success = false;
    QString message;
};
