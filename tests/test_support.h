#pragma once

#include "utils/json_util.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <unistd.h>

// Runs a task to its end inside the test (the tests own the event loop).
template <typename T> T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void>&& task)
{
    QCoro::waitFor(std::move(task));
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline Json readJson(const QString& path)
{
    const QByteArray b = readBytes(path);
    return json::parse(std::string_view(b.constData(), size_t(b.size())));
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The keys of an object, in order.
inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Makes a folder refuse new files, also for root (who ignores permission bits: the immutable attribute
// stops root too). False when this machine cannot do it.
inline bool makeReadOnly(const QString& dir, bool readOnly)
{
    if (geteuid() != 0)
        return QFile::setPermissions(dir, readOnly ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner);
    return QProcess::execute(QStringLiteral("chattr"), {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), dir}) == 0;
}

// JSON text of lists nested `levels` deep around `inner`, for inputs built to exhaust a recursive reader.
inline QByteArray nestedLists(int levels, const QByteArray& inner = {})
{
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}
