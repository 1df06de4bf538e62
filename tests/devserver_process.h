#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The reference backend as a child process on a free loopback port.
class DevserverProcess {
public:
    // Starts the server on a database file of its own; false when it did not come up.
    bool start(const QString& program, const QString& dbPath, const QStringList& extra = {})
    {
        _process.setProgram(program);
        _process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dbPath} +
                              extra);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start();
        if (!_process.waitForStarted(10000))
            return false;
        QByteArray out;
        static const QRegularExpression line(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/api)"));
        while (_process.waitForReadyRead(30000)) {
            out += _process.readAllStandardOutput();
            const auto m = line.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                _apiUrl = m.captured(1);
                return true;
            }
        }
        return false;
    }
    QString apiUrl() const { return _apiUrl; }
    ~DevserverProcess() { stop(); }

    // Ends the server: asked first, killed when it does not go within two seconds (a server stopped or
    // starved by a loaded machine). Never waits longer than that, so a test that fails still ends quickly.
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (_process.waitForFinished(2000))
            return;
        _process.kill();
        _process.waitForFinished(2000);
    }

private:
    QProcess _process;
    QString _apiUrl;
};
