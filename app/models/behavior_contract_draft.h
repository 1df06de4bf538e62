#pragma once

#include <QString>

// A behavior contract as plain text with line feeds.
struct BehaviorContractDraft {
    QString contractText;
};
