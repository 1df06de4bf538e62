// The server's settings file: its lines, its errors, and how its settings meet the command line.

#include "server_config.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<QCommandLineOption> testOptions()
{
    return {QCommandLineOption(QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("N"),
                               QStringLiteral("8000")),
            QCommandLineOption(QStringLiteral("listen"), QStringLiteral("address"), QStringLiteral("ADDRESS"),
                               QStringLiteral("127.0.0.1")),
            QCommandLineOption(QStringLiteral("database"), QStringLiteral("url"), QStringLiteral("URL")),
            QCommandLineOption(QStringLiteral("counselor-password"), QStringLiteral("pw"),
                               QStringLiteral("PASSWORD")),
            QCommandLineOption(QStringLiteral("insecure-http"), QStringLiteral("flag")),
            QCommandLineOption(QStringLiteral("no-pull-endpoint"), QStringLiteral("flag"))};
}

QString joined(const std::vector<server_config::Setting>& settings)
{
    QStringList out;
    for (const auto& s : settings)
        out.append(QStringLiteral("%1:%2=%3").arg(s.line).arg(s.key, s.value));
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestServerConfig : public QObject {
    Q_OBJECT

private slots:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("settings"); // line:key=value|... when the text is accepted
        QTest::addColumn<QString>("error");    // a part of the error when it is refused

        QTest::newRow("comments and blanks") << "# a comment\n\n   # indented comment\nport = 8000\n\n"
                                             << "4:port=8000"
                                             << "";
        QTest::newRow("spaces around =")
            << "port=9000\nlisten   =   0.0.0.0   \n\tdatabase\t=\tpostgresql://tarvo@localhost:5432/tarvo"
            << "1:port=9000|2:listen=0.0.0.0|3:database=postgresql://tarvo@localhost:5432/tarvo"
            << "";
        QTest::newRow("windows line ends") << "port = 1\r\nlisten = ::1\r\n"
                                           << "1:port=1|2:listen=::1"
                                           << "";
        QTest::newRow("value keeps # and =") << "counselor-password = a#b=c"
                                             << "1:counselor-password=a#b=c"
                                             << "";
        QTest::newRow("booleans") << "insecure-http = TRUE\nno-pull-endpoint = off"
                                  << "1:insecure-http=TRUE|2:no-pull-endpoint=off"
                                  << "";
        QTest::newRow("flag that is not a boolean") << "port = 1\ninsecure-http = maybe"
                                                    << ""
                                                    << "line 2: \"insecure-http\" wants true or false";
        QTest::newRow("unknown key") << "\nport = 1\nprot = 2"
                                     << ""
                                     << "line 3: unknown setting \"prot\"";
        QTest::newRow("key with dashes is unknown") << "--port = 1"
                                                    << ""
                                                    << "line 1: unknown setting";
        QTest::newRow("duplicate key") << "port = 1\n# again\nport = 2"
                                       << ""
                                       << "line 3: \"port\" is set already on line 1";
        QTest::newRow("line without =") << "port 8000"
                                        << ""
                                        << "line 1: expected `key = value`";
        QTest::newRow("no key") << "= 8000"
                                << ""
                                << "line 1: expected `key = value`";
        QTest::newRow("no value") << "listen ="
                                  << ""
                                  << "line 1: \"listen\" has no value";
    }

    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, settings);
        QFETCH(QString, error);
        std::vector<server_config::Setting> parsed;
        QString why;
        const bool ok = server_config::parse(text, testOptions(), &parsed, &why);
        QCOMPARE(ok, error.isEmpty());
        if (ok)
            QCOMPARE(joined(parsed), settings);
        else
            QVERIFY2(why.contains(error), qPrintable(why));
    }

    // Errors name the line, never the value: a password must not reach the log through them.
    void errorsDoNotRepeatValues()
    {
        std::vector<server_config::Setting> parsed;
        QString why;
        QVERIFY(!server_config::parse("counselor-password = Rahasia#123\ncounselor-password = Rahasia#123",
                                      testOptions(), &parsed, &why));
        QVERIFY2(why.contains("line 2") && !why.contains("Rahasia"), qPrintable(why));
    }

    void describeHidesPasswords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "port = 8000\nlisten = 0.0.0.0"
                               << "port=8000, listen=0.0.0.0";
        QTest::newRow("password key") << "counselor-password = s3cret!!"
                                      << "counselor-password=(hidden)";
        QTest::newRow("password in a URL") << "database = postgresql://tarvo:s3cret@db.local:5432/tarvo"
                                           << "database=postgresql://tarvo:hidden@db.local:5432/tarvo";
        QTest::newRow("URL without password") << "database = postgresql://tarvo@localhost:5432/tarvo"
                                              << "database=postgresql://tarvo@localhost:5432/tarvo";
    }

    void describeHidesPasswords()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        std::vector<server_config::Setting> parsed;
        QString why;
        QVERIFY2(server_config::parse(text, testOptions(), &parsed, &why), qPrintable(why));
        QCOMPARE(server_config::describe(parsed), shown);
    }

    // The file and the command line together, as the program parses them.
    void commandLineWins_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("arguments"); // after the program and --config FILE
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<bool>("insecure");

        QTest::newRow("file only") << "port = 9001\nlisten = 0.0.0.0\ninsecure-http = yes" << QStringList{}
                                   << "9001"
                                   << "0.0.0.0" << true;
        QTest::newRow("command line wins")
            << "port = 9001\nlisten = 0.0.0.0" << QStringList{"--port", "9002"} << "9002"
            << "0.0.0.0" << false;
        QTest::newRow("command line wins, = form")
            << "port = 9001" << QStringList{"--port=9003", "--listen=::1"} << "9003"
            << "::1" << false;
        QTest::newRow("flag false in the file") << "insecure-http = false" << QStringList{} << "8000"
                                                << "127.0.0.1" << false;
        QTest::newRow("flag on the command line, false in the file")
            << "insecure-http = 0" << QStringList{"--insecure-http"} << "8000"
            << "127.0.0.1" << true;
        QTest::newRow("empty file") << "" << QStringList{} << "8000"
                                    << "127.0.0.1" << false;
    }

    void commandLineWins()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, arguments);
        QFETCH(QString, port);
        QFETCH(QString, listen);
        QFETCH(bool, insecure);
        QTemporaryDir dir;
        QFile f(dir.filePath("server.conf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.toUtf8());
        f.close();

        QCommandLineParser parser;
        parser.addOptions(testOptions());
        QString summary, error;
        QVERIFY2(server_config::apply(parser, testOptions(),
                                      QStringList{"tarvo_devserver", "--config", f.fileName()} + arguments,
                                      &summary, &error),
                 qPrintable(error));
        QCOMPARE(parser.value("port"), port);
        QCOMPARE(parser.value("listen"), listen);
        QCOMPARE(parser.isSet("insecure-http"), insecure);
        QVERIFY2(summary.contains(f.fileName()), qPrintable(summary));
    }

    void fileErrors_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing file") << false << ""
                                      << "cannot read";
        QTest::newRow("unknown key, with the file and line")
            << true << "port = 1\n\nverbose = true"
            << "server.conf, line 3: unknown setting \"verbose\"";
        // The file may set only the options it is given; this parser knows --reset, the file may not.
        QTest::newRow("option the file may not set") << true << "reset = true"
                                                     << "line 1: unknown setting";
    }

    void fileErrors()
    {
        QFETCH(bool, exists);
        QFETCH(QString, file);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("server.conf");
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.toUtf8());
        }
        QCommandLineParser parser;
        parser.addOptions(testOptions());
        parser.addOption(QCommandLineOption(QStringLiteral("reset"), QStringLiteral("flag")));
        QString summary, why;
        QVERIFY(!server_config::apply(parser, testOptions(), {"tarvo_devserver", "--config", path}, &summary,
                                      &why));
        QVERIFY2(why.contains(error), qPrintable(why));
    }

    // Without --config nothing is read, and the command line alone counts.
    void noFileNoSettings()
    {
        QCommandLineParser parser;
        parser.addOptions(testOptions());
        QString summary, error;
        QVERIFY(server_config::apply(parser, testOptions(), {"tarvo_devserver", "--port", "7"}, &summary,
                                     &error));
        QCOMPARE(parser.value("port"), QStringLiteral("7"));
        QVERIFY(summary.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "test_server_config.moc"
