#pragma once

#include <QString>

class DevStore;

// Schools and accounts the server's administrator adds (tarvo_devserver add-school, add-account).

struct NewAccount {
    int schoolId = 0;
    bool counselor = false; // a counselor may use the counseling endpoints; a teacher may not
    QString username;
    QString password;
    QString fullName; // the user name when empty
    QString nip;      // optional, digits only
    QString email;    // optional
};

inline constexpr int kMinimumPasswordLength = 8;

// Adds a school; its id in *newId. Refuses an empty name and a name another school has (in any case).
bool addSchool(DevStore& store, const QString& name, int* newId, QString* error);

// Adds an account with its password stored as a salted hash. Refuses an unknown school, a password shorter
// than kMinimumPasswordLength characters, a user name that is empty or holds spaces, and a user name (in any
// case), e-mail or NIP that another account logs in with already.
bool addAccount(DevStore& store, const NewAccount& account, QString* error);
