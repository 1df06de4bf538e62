// tarvo_devserver: the reference backend of Tarvo Counselor (see README.md).

#include "admin_commands.h"
#include "dev_api.h"
#include "dev_http_server.h"
#include "dev_store.h"
#include "network_options.h"
#include "server_config.h"
#include "store_worker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QUrl>

#include <cstdio>
#include <utility>

namespace {

// Used when neither the option nor its environment variable gives a value; see setting().
constexpr auto kDefaultCounselorUser = "guru.bk";
constexpr auto kDefaultCounselorPassword = "bk12345";
constexpr auto kDefaultTeacherUser = "guru.mapel";
constexpr auto kDefaultTeacherPassword = "mapel12345";

// The option's value when given, else the environment variable's when set and not empty, else the default.
QString setting(const QCommandLineParser& parser, const QCommandLineOption& option, const char* env,
                const char* fallback)
{
    // An option given with an empty value still counts as given and is returned empty; main()
    // refuses that later for user names and passwords.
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
    // Without a usable base the database goes under the working directory.
    if (base.isEmpty())
        base = QStringLiteral(".");
    // With XDG_DATA_HOME set to /data this gives /data/TarvoCounselor/devserver.sqlite. Only the
    // path is built here; nothing is created on disk.
    return base + QStringLiteral("/TarvoCounselor/devserver.sqlite");
}

// Returns the exit code, so that main() can report a problem and leave in one statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "tarvo_devserver: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before the arguments are read through app.arguments() and before the event loop
    // that app.exec() runs at the end.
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
    // The default path is worked out now, from the environment, even if --db or --database later
    // replaces it.
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite database file."),
                                      QStringLiteral("PATH"), defaultDatabasePath());
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral(
            "A PostgreSQL database, postgresql://user@host:port/dbname (the password from PGPASSWORD"
            " or ~/.pgpass), or a SQLite file; instead of --db."),
        QStringLiteral("URL"));
    const QCommandLineOption createDatabaseOption(
        QStringLiteral("create-database"),
        QStringLiteral(
            "Create the PostgreSQL database when it does not exist (the account needs the right)."));
    const QCommandLineOption noDemoOption(
        QStringLiteral("no-demo"),
        QStringLiteral("A new database starts without the demo school and its two accounts."));
    const QCommandLineOption keptItemsOption(
        QStringLiteral("max-kept-items"),
        QStringLiteral("Changes one account may have waiting for records that have not arrived."),
        QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption keptDaysOption(
        QStringLiteral("kept-days"), QStringLiteral("Days a waiting change is kept before it is dropped."),
        QStringLiteral("DAYS"), QStringLiteral("30"));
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
        QStringLiteral(
            "Seed a large school (2,000 students, 1,000 cases, ...) when the database is created."));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Close a connection that sends nothing for this many seconds between requests."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption requestOption(
        QStringLiteral("request-timeout"),
        QStringLiteral(
            "Close a connection whose request has not fully arrived this many seconds after it began."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    // An option must be in this list to be known to the parser, and through it to the settings
    // file as well; declaring it above is not enough.
    const QList<QCommandLineOption> options = {
        portOption,      dbOption,        databaseOption,    createDatabaseOption,
        noDemoOption,    keptItemsOption, keptDaysOption,    resetOption,
        noPullOption,    counselorUser,   counselorPassword, teacherUser,
        teacherPassword, largeOption,     idleOption,        requestOption};
    const NetworkOptions networkOptions;
    parser.addOptions(options + networkOptions.options());
    admin_commands::addOptions(parser);
    // A settings file may set every option but --reset, which deletes the database: an act, not a setting.
    QList<QCommandLineOption> settable;
    for (const auto& option : options + networkOptions.options())
        if (option.names() != resetOption.names())
            settable.append(option);
    QString settings, command, problem;
    // The command line is handed over here, so no option value may be read above this point. The
    // command is looked up only after the settings were applied without a problem, and both calls
    // leave their message in the same variable.
    if (!server_config::apply(parser, settable, app.arguments(), &settings, &problem) ||
        !admin_commands::commandOf(parser, &command, &problem))
        return fail(problem);
    if (!settings.isEmpty())
        std::fprintf(stderr, "tarvo_devserver: %s\n", qPrintable(settings));

    bool portOk = false;
    // toUInt() rejects text and negative numbers, and the bound of 65535 makes the later cast to
    // quint16 lossless. 0 passes and lets the system choose a port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));

    ConnectionLimits limits;
    // Both timeouts share one check: each option is paired with the address of the limit it sets,
    // so the loop writes straight into `limits`.
    for (const auto& [option, target] :
         {std::pair{&idleOption, &limits.idleMs}, std::pair{&requestOption, &limits.requestMs}}) {
        bool ok = false;
        // Fractions are allowed and the result is kept in milliseconds: "2.5" becomes 2500 and the
        // lowest value, 0.05, becomes 50. The upper bound of 3600 gives 3,600,000, well inside an
        // int.
        const double secs = parser.value(*option).toDouble(&ok);
        if (!ok || secs < 0.05 || secs > 3600)
            return fail(QStringLiteral("--%1 wants a number of seconds from 0.05 to 3600")
                            .arg(option->names().first()));
        *target = int(secs * 1000);
    }

    ListenSetup listen;
    QString listenError;
    if (!networkOptions.read(parser, listen, listenError))
        return fail(listenError);
    // The connection counts come from the network options, the timeouts from the loop above; the
    // server gets them together in one structure.
    limits.maxConnections = listen.maxConnections;
    limits.maxConnectionsPerAddress = listen.maxConnectionsPerAddress;

    const QString cUser =
        setting(parser, counselorUser, "TARVO_DEV_COUNSELOR_USER", kDefaultCounselorUser).trimmed();
    // Unlike the user names, passwords are not trimmed: a blank at either end may belong to the
    // password.
    const QString cPass =
        setting(parser, counselorPassword, "TARVO_DEV_COUNSELOR_PASSWORD", kDefaultCounselorPassword);
    const QString tUser =
        setting(parser, teacherUser, "TARVO_DEV_TEACHER_USER", kDefaultTeacherUser).trimmed();
    const QString tPass =
        setting(parser, teacherPassword, "TARVO_DEV_TEACHER_PASSWORD", kDefaultTeacherPassword);
    // An empty environment variable has already fallen back to the default, so this catches an
    // option given with an empty value, or a user name made of blanks only.
    if (cUser.isEmpty() || tUser.isEmpty() || cPass.isEmpty() || tPass.isEmpty())
        return fail(QStringLiteral("user names and passwords must not be empty"));
    // Compared without regard to case, because user names that differ only in case count as the
    // same one when accounts are added.
    if (cUser.compare(tUser, Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("the counselor and the teacher need different user names"));

    DevStore::KeptLimits kept;
    bool keptOk = false;
    kept.perAccount = parser.value(keptItemsOption).toInt(&keptOk);
    // 0 is accepted and means that no change may wait: a push that would keep even one is then
    // refused.
    if (!keptOk || kept.perAccount < 0)
        return fail(QStringLiteral("--max-kept-items wants a whole number"));
    kept.days = parser.value(keptDaysOption).toInt(&keptOk);
    if (!keptOk || kept.days < 1)
        return fail(QStringLiteral("--kept-days wants a whole number of days, at least 1"));

    // --database wins over --db when both are given. Only the --db path is cleaned, since
    // --database may hold a URL, whose double slash cleanPath() could collapse.
    const QString location =
        parser.isSet(databaseOption) ? parser.value(databaseOption) : QDir::cleanPath(parser.value(dbOption));
    const bool onServer = DevStore::isServerUrl(location);
    // The location as it may be shown: a password in a URL (which open() refuses) is left out.
    QUrl shownUrl(location);
    shownUrl.setPassword({});
    const QString shown = onServer ? shownUrl.toString() : QDir::toNativeSeparators(location);
    QString error;
    // Creation comes before the reset, so that the two options given together work on a database
    // that exists. Both run before the store opens its own connection.
    if (parser.isSet(createDatabaseOption) && !DevStore::createDatabaseIfMissing(location, &error))
        return fail(QStringLiteral("cannot create the database: %1").arg(error));
    if (parser.isSet(resetOption) && !DevStore::reset(location, &error))
        return fail(error);

    // Everything the store does runs on its worker's thread, from opening on.
    StoreWorker worker;
    DevStore store;
    // The setters come before open(), which seeds a new database and so needs to know by then what
    // to put into it.
    store.setLargeSchool(parser.isSet(largeOption));
    // An administrator's command on a new database makes no demo school: it is a school server's.
    store.setSeedDemoSchool(!parser.isSet(noDemoOption) && command.isEmpty());
    store.setKeptLimits(kept);
    const bool demoAccounts = !parser.isSet(noDemoOption);
    // Blocks until the worker has run the whole block, which is why it may capture locals by
    // reference. The answer is the message to show, and an empty text means success.
    const QString opened = worker.wait([&]() -> QString {
        QString e;
        if (!store.open(location, &e))
            return QStringLiteral("cannot open %1: %2").arg(shown, e);
        // An administrator's command needs only the open store: the demo accounts are left as they
        // are and no kept change is dropped on such a run.
        if (!command.isEmpty())
            return {};
        // ensureAccount() needs the demo school, which a database started with --no-demo does not
        // have. The check lets such a database be served later without that option.
        if (demoAccounts && store.schoolExists(demo::kSchoolId) &&
            (!store.ensureAccount(demo::AccountSlot::Counselor, cUser, cPass, &e) ||
             !store.ensureAccount(demo::AccountSlot::Teacher, tUser, tPass, &e)))
            return QStringLiteral("cannot store the accounts: %1").arg(e);
        int dropped = 0;
        // Runs once at each start of the server, so changes that passed their limit while it was
        // down are dropped before the first request.
        if (!store.expireKeptItems(&dropped, &e))
            return QStringLiteral("cannot drop old kept changes: %1").arg(e);
        return {};
    });
    if (!opened.isEmpty())
        return fail(opened);
    // Closes the store on the worker's thread however main() leaves from here on. Locals are
    // destroyed in reverse order, so as it is declared after the worker and the store, both still
    // exist when it runs, while the API and the server, declared below it, are already gone.
    struct CloseOnThread {
        StoreWorker& worker;
        DevStore& store;
        ~CloseOnThread()
        {
            worker.wait([this] { store.close(); });
        }
    } closeOnThread{worker, store};
    // The command's result becomes the exit code, and no port is opened. The store is closed after
    // the result has been taken.
    if (!command.isEmpty())
        return worker.wait([&] { return admin_commands::run(command, parser, store); });

    // The option switches the endpoint off, while the field says whether it is on, hence the
    // negation.
    DevApi api(store, worker, DevApi::Options{!parser.isSet(noPullOption)});
    DevHttpServer server(api);
    // Returns the port really bound, which differs from the requested one when that was 0; a
    // result of 0 means that listening failed.
    const quint16 bound = server.listenGuarded(listen.address, quint16(port), limits, listen.tls);
    if (bound == 0)
        return fail(QStringLiteral("cannot listen on %1 port %2").arg(listen.address.toString()).arg(port));
    if (listen.insecure)
        std::fprintf(stderr, "tarvo_devserver: WARNING: plain HTTP on %s: passwords and tokens cross the "
                             "network readable\n", qPrintable(listen.address.toString()));

    // Names the location in its form without a password, and the accounts by user name only.
    std::fprintf(stderr, "tarvo_devserver: database %s; accounts %s (counselor), %s (teacher)%s\n",
                 qPrintable(shown), qPrintable(cUser), qPrintable(tUser),
                 parser.isSet(noPullOption) ? "; sync-pull disabled" : "");
    // This line goes to stdout while the other messages here go to stderr, so a program that
    // starts the server can read the address, with the real port, from a stream of its own.
    std::fprintf(stdout, "listening on %s\n", qPrintable(listen.apiUrl(bound)));
    // Output to a pipe is buffered in blocks; without the flush a waiting reader might not see the
    // line while the server runs.
    std::fflush(stdout);
    return app.exec();
}
