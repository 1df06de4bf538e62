#pragma once

#include "views/profile/profile_requests.h"

#include <QStringList>

// Notes every profile the program is asked to open while it lives, as "id|name|class" with the id as
// compact JSON (17 and "17" read differently).
class ProfileRequestSpy {
public:
    ProfileRequestSpy()
    {
        _connection = QObject::connect(&ProfileRequests::instance(), &ProfileRequests::openRequested,
                                       [this](const StudentProfile::StudentKey& key) {
                                           _keys << QString::fromStdString(key.id.dump()) + QLatin1Char('|') +
                                                        key.name + QLatin1Char('|') + key.className;
                                       });
    }
    ~ProfileRequestSpy() { QObject::disconnect(_connection); }
    ProfileRequestSpy(const ProfileRequestSpy&) = delete;
    ProfileRequestSpy& operator=(const ProfileRequestSpy&) = delete;

    const QStringList& keys() const { return _keys; }
    void clear() { _keys.clear(); }

private:
    QMetaObject::Connection _connection;
    QStringList _keys;
};
