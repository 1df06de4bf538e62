/*
 * Turns the command line of the server binary into one administrative action on an opened store
 * and an exit code. One option table drives both registration and checking: addOptions feeds it to
 * the parser, and after parsing commandOf uses it to reject options that do not go with the
 * command word. run then hands over to one function per command, which checks the option values
 * itself before it touches the store. Results go to stdout and messages to stderr, so a script can
 * read the output alone. The calls must come in that order: addOptions, parse, commandOf, run.
 */
#include "admin_commands.h"

#include "dev_store_admin.h"
#include "password_input.h"

#include <QList>

#include <cstdio>

namespace admin_commands {

namespace {

const QString kAddSchool = QStringLiteral("add-school");
const QString kAddAccount = QStringLiteral("add-account");
const QString kListKept = QStringLiteral("list-kept");

// Pairs an option with its owner, which the parser itself does not track; commandOf needs it to
// tell a misplaced option from a valid one.
struct CommandOption {
    QCommandLineOption option;
    QString command; // the command it belongs to
};

// Built on the first call and then shared, so registration and checking cannot drift apart. An
// entry names a single owner: "school" is listed under add-account although list-kept takes it
// too, and commandOf makes the exception for that.
const QList<CommandOption>& commandOptions()
{
    static const QList<CommandOption> options = {
        {QCommandLineOption(QStringLiteral("name"), QStringLiteral("add-school: the school's name."),
                            QStringLiteral("NAME")),
         kAddSchool},
        {QCommandLineOption(QStringLiteral("school"),
                            QStringLiteral("add-account, list-kept: the school's id."), QStringLiteral("ID")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("role"), QStringLiteral("add-account: counselor or teacher."),
                            QStringLiteral("ROLE")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("username"), QStringLiteral("add-account: the user name."),
                            QStringLiteral("NAME")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("full-name"), QStringLiteral("add-account: the person's name."),
                            QStringLiteral("TEXT")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("nip"), QStringLiteral("add-account: the NIP (digits)."),
                            QStringLiteral("NIP")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("email"), QStringLiteral("add-account: the e-mail address."),
                            QStringLiteral("ADDR")),
         kAddAccount},
        {QCommandLineOption(QStringLiteral("password-stdin"),
                            QStringLiteral("add-account: read the password as one line from stdin.")),
         kAddAccount},
    };
    return options;
}

// Hands the code back so that a caller can report and return in one statement.
int say(int code, const QString& message)
{
    std::fprintf(stderr, "tarvo_devserver: %s\n", qPrintable(message));
    return code;
}

int addSchoolCommand(const QCommandLineParser& parser, DevStore& store)
{
    if (!parser.isSet(QStringLiteral("name")))
        return say(kBadUse, QStringLiteral("add-school needs --name NAME"));
    int id = 0;
    QString error;
    if (!addSchool(store, parser.value(QStringLiteral("name")), &id, &error))
        return say(kRefused, QStringLiteral("school not added: %1").arg(error));
    // The bare id is all that reaches stdout, ready to be passed on as --school of add-account.
    std::fprintf(stdout, "%d\n", id);
    std::fflush(stdout);
    return kDone;
}

// The password typed twice on the terminal, or one line from stdin with --password-stdin.
std::optional<QString> askPassword(const QCommandLineParser& parser, int* code)
{
    *code = kBadUse;
    // The line is taken as it comes: there is no prompt, no second entry and no length check on
    // this path.
    if (parser.isSet(QStringLiteral("password-stdin"))) {
        auto password = password_input::readLine();
        if (!password)
            say(kBadUse, QStringLiteral("no password on stdin"));
        return password;
    }
    if (!password_input::stdinIsTerminal()) {
        say(kBadUse, QStringLiteral("no terminal to ask the password on; give it with --password-stdin"));
        return std::nullopt;
    }
    // When this read gives nothing the function returns without a message of its own, and the code
    // stays kBadUse.
    const auto first = password_input::readHidden(QStringLiteral("Password: "));
    if (!first)
        return std::nullopt;
    // Counted in code points, not UTF-16 units: four emoji outside the basic plane have a size()
    // of 8 but count as 4 here.
    if (first->toUcs4().size() < kMinimumPasswordLength) { // said before it is typed again
        say(kRefused,
            QStringLiteral("the password is too short (at least %1 characters)").arg(kMinimumPasswordLength));
        *code = kRefused;
        return std::nullopt;
    }
    const auto again = password_input::readHidden(QStringLiteral("Password again: "));
    // A second read that fails is treated like a mismatch, with the same message and kBadUse.
    if (!again || *again != *first) {
        say(kBadUse, QStringLiteral("the passwords differ"));
        return std::nullopt;
    }
    return first;
}

// All options are checked before the password is asked for, so a mistyped one is reported before
// anything has to be typed. The store is touched last.
int addAccountCommand(const QCommandLineParser& parser, DevStore& store)
{
    for (const char* required : {"school", "role", "username"})
        if (!parser.isSet(QString::fromLatin1(required)))
            return say(kBadUse,
                       QStringLiteral(
                           "add-account needs --school ID, --role counselor|teacher and --username NAME"));
    DevStore::NewAccount account;
    bool ok = false;
    // toInt clears ok for text such as "12a" and for numbers beyond the int range; zero and
    // negative numbers parse, hence the second test.
    account.schoolId = parser.value(QStringLiteral("school")).toInt(&ok);
    if (!ok || account.schoolId <= 0)
        return say(kBadUse, QStringLiteral("--school wants the number of a school"));
    // The match is exact, so "Teacher" is refused. With only two values let through, the single
    // flag below is enough to tell them apart.
    const QString role = parser.value(QStringLiteral("role"));
    if (role != QLatin1String("counselor") && role != QLatin1String("teacher"))
        return say(kBadUse, QStringLiteral("--role wants counselor or teacher"));
    account.counselor = role == QLatin1String("counselor");
    account.username = parser.value(QStringLiteral("username"));
    // The full name, NIP and e-mail are optional; one that was not given arrives as an empty
    // string.
    account.fullName = parser.value(QStringLiteral("full-name"));
    account.nip = parser.value(QStringLiteral("nip"));
    account.email = parser.value(QStringLiteral("email"));

    // askPassword sets this to tell a password that is too short (kRefused) from the other
    // failures (kBadUse).
    int code = kBadUse;
    const auto password = askPassword(parser, &code);
    if (!password)
        return code;
    account.password = *password;
    QString error;
    if (!addAccount(store, account, &error))
        return say(kRefused, QStringLiteral("account not added: %1").arg(error));
    std::fprintf(stdout, "added %s (%s) to school %d\n", qPrintable(account.username.trimmed()),
                 qPrintable(role), account.schoolId);
    std::fflush(stdout);
    return kDone;
}

// The changes kept for records that have not arrived, oldest first, one line each.
int listKeptCommand(const QCommandLineParser& parser, DevStore& store)
{
    // Stays 0 when --school is absent, meaning no particular school. A typed 0 is rejected below,
    // so the two cannot be confused.
    int school = 0;
    if (parser.isSet(QStringLiteral("school"))) {
        bool ok = false;
        school = parser.value(QStringLiteral("school")).toInt(&ok);
        if (!ok || school <= 0)
            return say(kBadUse, QStringLiteral("--school wants the number of a school"));
    }
    // No value means the read failed. An empty list is a success and prints "0 kept change(s)".
    const auto kept = store.keptItems(school);
    if (!kept)
        return say(kRefused, QStringLiteral("cannot read the kept changes"));
    // Fields are separated by tabs, and "-" fills in for an empty user name or item id so that the
    // columns keep their places.
    for (const auto& k : *kept)
        std::fprintf(stdout, "school %d\t%s\t%s\t%s\t%s\twaits for %s %s\n", k.schoolId,
                     k.username.empty() ? "-" : k.username.c_str(),
                     qPrintable(k.receivedAt.toString(Qt::ISODate)),
                     k.itemId.empty() ? "-" : k.itemId.c_str(), k.entityType.c_str(), k.collection.c_str(),
                     k.recordKey.c_str());
    std::fprintf(stdout, "%zu kept change(s)\n", kept->size());
    std::fflush(stdout);
    return kDone;
}

} // namespace

void addOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("add-school, add-account or list-kept: administer instead of running the server."),
        QStringLiteral("[command]"));
    for (const auto& c : commandOptions())
        parser.addOption(c.option);
}

// Expects a parser that addOptions has set up and that has already parsed. On an unknown word
// *command is filled in even though the result is false.
bool commandOf(const QCommandLineParser& parser, QString* command, QString* error)
{
    const QStringList words = parser.positionalArguments();
    if (words.size() > 1) {
        *error = QStringLiteral("one command at a time, not \"%1\"").arg(words.join(QLatin1Char(' ')));
        return false;
    }
    *command = words.value(0);
    if (!command->isEmpty() && *command != kAddSchool && *command != kAddAccount && *command != kListKept) {
        *error = QStringLiteral("unknown command \"%1\" (add-school, add-account, list-kept)").arg(*command);
        return false;
    }
    // With no command word every option of the table is refused, since no owner is empty: "--name
    // X" alone gives "--name belongs to add-school". For list-kept, --school passes through the
    // exception although its owner is add-account, while --role still fails.
    for (const auto& c : commandOptions())
        if (parser.isSet(c.option) && c.command != *command &&
            !(*command == kListKept && c.option.names().first() == QLatin1String("school"))) {
            *error = QStringLiteral("--%1 belongs to %2").arg(c.option.names().first(), c.command);
            return false;
        }
    return true;
}

// Expects a non-empty command that commandOf accepted: any word other than list-kept and
// add-school ends up in addAccountCommand.
int run(const QString& command, const QCommandLineParser& parser, DevStore& store)
{
    if (command == kListKept)
        return listKeptCommand(parser, store);
    return command == kAddSchool ? addSchoolCommand(parser, store) : addAccountCommand(parser, store);
}

} // namespace admin_commands
