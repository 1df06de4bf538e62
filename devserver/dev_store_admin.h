#pragma once

#include "dev_store.h"

#include <QString>

// Schools and accounts the server's administrator adds (tarvo_devserver add-school, add-account): the
// checks on what the administrator typed, then the store.

inline constexpr int kMinimumPasswordLength = 8;

// Adds a school; its id in *newId. Refuses an empty name and a name another school has (in any case).
bool addSchool(DevStore& store, const QString& name, int* newId, QString* error);

// Adds an account with its password stored as a salted hash. Refuses an unknown school, a password shorter
// than kMinimumPasswordLength characters, a user name that is empty or holds spaces, an e-mail without @, a
// NIP that is not digits, and a user name (in any case), e-mail or NIP that another account logs in with.
bool addAccount(DevStore& store, const DevStore::NewAccount& account, QString* error);
