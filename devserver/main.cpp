// tarvo_devserver: the reference backend of Tarvo Counselor (see README.md).

#include "dev_api.h"
#include "dev_http_server.h"
#include "dev_store.h"
#include "network_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>
#include <utility>

namespace {

constexpr auto kDefaultCounselorUser = "guru.bk";
constexpr auto kDefaultCounselorPassword = "bk12345";
constexpr auto kDefaultTeacherUser = "guru.mapel";
constexpr auto kDefaultTeacherPassword = "mapel12345";

// The option's value when given, else the environment variable's when set and not empty, else the default.
QString setting(const QCommandLineParser& parser, const QCommandLineOption& option, const char* env,
                const char* fallback)
{
    if (parser.isSet(option))
        return parser.value(option);
    const QString fromEnv = qEnvironmentVariable(env);
    return fromEnv.isEmpty() ? QString::fromUtf8(fallback) : fromEnv;
}

// The per-user data folder: APPDATA on Windows, else $XDG_DATA_HOME, else ~/.local/share.
QString defaultDatabasePath()
{
    QString base;
#ifdef _WIN32
    base = qEnvironmentVariable("APPDATA");
#else
    base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() && !QDir::homePath().isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    if (base.isEmpty())
        base = QStringLiteral(".");
    return base + QStringLiteral("/TarvoCounselor/devserver.sqlite");
}

int fail(const QString& message)
{
    std::fprintf(stderr, "tarvo_devserver: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo_devserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reference backend of Tarvo Counselor."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("TCP port (0: any free port)."), QStringLiteral("N"),
                                        QStringLiteral("8000"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite database file."),
                                      QStringLiteral("PATH"), defaultDatabasePath());
    const QCommandLineOption resetOption(
        QStringLiteral("reset"), QStringLiteral("Delete the database and seed the demo school anew."));
    const QCommandLineOption noPullOption(
        QStringLiteral("no-pull-endpoint"),
        QStringLiteral("Answer sync-pull with 404 (the desk's fallback pull)."));
    const QCommandLineOption counselorUser(QStringLiteral("counselor-user"),
                                           QStringLiteral("Counselor user name [TARVO_DEV_COUNSELOR_USER]."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption counselorPassword(
        QStringLiteral("counselor-password"),
        QStringLiteral("Counselor password [TARVO_DEV_COUNSELOR_PASSWORD]."), QStringLiteral("PASSWORD"));
    const QCommandLineOption teacherUser(QStringLiteral("teacher-user"),
                                         QStringLiteral("Teacher user name [TARVO_DEV_TEACHER_USER]."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption teacherPassword(QStringLiteral("teacher-password"),
                                             QStringLiteral("Teacher password [TARVO_DEV_TEACHER_PASSWORD]."),
                                             QStringLiteral("PASSWORD"));
    const QCommandLineOption largeOption(
        QStringLiteral("large-school"),
        QStringLiteral("Seed a large school (2,000 students, 1,000 cases, ...) when the database is created."));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Close a connection that sends nothing for this many seconds between requests."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption requestOption(
        QStringLiteral("request-timeout"),
        QStringLiteral("Close a connection whose request has not fully arrived this many seconds after it began."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    parser.addOptions({portOption, dbOption, resetOption, noPullOption, counselorUser, counselorPassword,
                       teacherUser, teacherPassword, largeOption, idleOption, requestOption});
    const NetworkOptions networkOptions;
    networkOptions.addTo(parser);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));

    ConnectionLimits limits;
    for (const auto& [option, target] : {std::pair{&idleOption, &limits.idleMs}, std::pair{&requestOption, &limits.requestMs}}) {
        bool ok = false;
        const double secs = parser.value(*option).toDouble(&ok);
        if (!ok || secs < 0.05 || secs > 3600)
            return fail(QStringLiteral("--%1 wants a number of seconds from 0.05 to 3600").arg(option->names().first()));
        *target = int(secs * 1000);
    }

    ListenSetup listen;
    QString listenError;
    if (!networkOptions.read(parser, listen, listenError))
        return fail(listenError);
    limits.maxConnections = listen.maxConnections;
    limits.maxConnectionsPerAddress = listen.maxConnectionsPerAddress;

    const QString cUser =
        setting(parser, counselorUser, "TARVO_DEV_COUNSELOR_USER", kDefaultCounselorUser).trimmed();
    const QString cPass =
        setting(parser, counselorPassword, "TARVO_DEV_COUNSELOR_PASSWORD", kDefaultCounselorPassword);
    const QString tUser =
        setting(parser, teacherUser, "TARVO_DEV_TEACHER_USER", kDefaultTeacherUser).trimmed();
    const QString tPass =
        setting(parser, teacherPassword, "TARVO_DEV_TEACHER_PASSWORD", kDefaultTeacherPassword);
    if (cUser.isEmpty() || tUser.isEmpty() || cPass.isEmpty() || tPass.isEmpty())
        return fail(QStringLiteral("user names and passwords must not be empty"));
    if (cUser.compare(tUser, Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("the counselor and the teacher need different user names"));

    const QString dbPath = QDir::cleanPath(parser.value(dbOption));
    QString error;
    if (parser.isSet(resetOption) && !DevStore::removeDatabaseFiles(dbPath, &error))
        return fail(error);

    DevStore store;
    store.setLargeSchool(parser.isSet(largeOption));
    if (!store.open(dbPath, &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(dbPath, error));
    if (!store.ensureAccount(demo::AccountSlot::Counselor, cUser, cPass, &error) ||
        !store.ensureAccount(demo::AccountSlot::Teacher, tUser, tPass, &error))
        return fail(QStringLiteral("cannot store the accounts: %1").arg(error));

    DevApi api(store, DevApi::Options{!parser.isSet(noPullOption)});
    DevHttpServer server(api);
    const quint16 bound = server.listenGuarded(listen.address, quint16(port), limits, listen.tls);
    if (bound == 0)
        return fail(QStringLiteral("cannot listen on %1 port %2").arg(listen.address.toString()).arg(port));
    if (listen.insecure)
        std::fprintf(stderr, "tarvo_devserver: WARNING: plain HTTP on %s: passwords and tokens cross the "
                             "network readable\n", qPrintable(listen.address.toString()));

    std::fprintf(stderr, "tarvo_devserver: database %s; accounts %s (counselor), %s (teacher)%s\n",
                 qPrintable(QDir::toNativeSeparators(dbPath)), qPrintable(cUser), qPrintable(tUser),
                 parser.isSet(noPullOption) ? "; sync-pull disabled" : "");
    std::fprintf(stdout, "listening on %s\n", qPrintable(listen.apiUrl(bound)));
    std::fflush(stdout);
    return app.exec();
}
