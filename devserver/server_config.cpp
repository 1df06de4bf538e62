#include "server_config.h"

#include <QFile>
#include <QHash>
#include <QUrl>

#include <optional>

namespace server_config {

namespace {

const QCommandLineOption* findOption(const QList<QCommandLineOption>& options, const QString& key)
{
    for (const auto& option : options)
        for (const auto& name : option.names())
            if (name.size() > 1 && name == key)
                return &option;
    return nullptr;
}

bool isFlag(const QCommandLineOption& option)
{
    return option.valueName().isEmpty();
}

std::optional<bool> boolean(const QString& value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
        v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off") ||
        v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

bool parse(const QString& text, const QList<QCommandLineOption>& options, std::vector<Setting>* settings,
           QString* error)
{
    settings->clear();
    QHash<QString, int> seen; // key -> line
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        auto fail = [&](const QString& what) {
            *error = QStringLiteral("line %1: %2").arg(number).arg(what);
            return false;
        };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(QStringLiteral("expected `key = value`"));
        Setting s{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), number};
        if (s.key.isEmpty())
            return fail(QStringLiteral("expected `key = value`"));
        const QCommandLineOption* option = findOption(options, s.key);
        if (!option)
            return fail(QStringLiteral("unknown setting \"%1\"").arg(s.key));
        if (const auto earlier = seen.constFind(s.key); earlier != seen.constEnd())
            return fail(QStringLiteral("\"%1\" is set already on line %2").arg(s.key).arg(*earlier));
        seen.insert(s.key, number);
        if (isFlag(*option) && !boolean(s.value))
            return fail(QStringLiteral("\"%1\" wants true or false").arg(s.key));
        if (!isFlag(*option) && s.value.isEmpty())
            return fail(QStringLiteral("\"%1\" has no value").arg(s.key));
        settings->push_back(std::move(s));
    }
    return true;
}

QStringList merged(const QStringList& arguments, const std::vector<Setting>& settings,
                   const QCommandLineParser& commandLine, const QList<QCommandLineOption>& options)
{
    QStringList fromFile;
    for (const auto& s : settings) {
        const QCommandLineOption* option = findOption(options, s.key);
        if (!option || commandLine.isSet(s.key))
            continue;
        if (isFlag(*option)) {
            if (boolean(s.value).value_or(false))
                fromFile.append(QStringLiteral("--") + s.key);
        } else {
            fromFile.append(QStringLiteral("--%1=%2").arg(s.key, s.value));
        }
    }
    QStringList out = arguments.mid(0, 1);
    out += fromFile;
    out += arguments.mid(1);
    return out;
}

QString describe(const std::vector<Setting>& settings)
{
    QStringList parts;
    for (const auto& s : settings) {
        QString value = s.value;
        if (s.key.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
            value = QStringLiteral("(hidden)");
        } else {
            const QUrl url(value, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty() && !url.password().isEmpty()) {
                QUrl shown = url;
                shown.setPassword(QStringLiteral("hidden"));
                value = shown.toString();
            }
        }
        parts.append(s.key + QLatin1Char('=') + value);
    }
    return parts.join(QStringLiteral(", "));
}

bool apply(QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QStringList& arguments,
           QString* summary, QString* error)
{
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Read settings from FILE (key = value lines)."),
                                          QStringLiteral("FILE"));
    parser.addOption(configOption);
    summary->clear();
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    const QStringList given = parser.optionNames();
    const bool help = given.contains(QStringLiteral("help")) || given.contains(QStringLiteral("h")) ||
                      given.contains(QStringLiteral("?"));
    if (help || !parser.isSet(configOption)) {
        parser.process(arguments); // answers --help; the arguments parsed already
        return true;
    }

    const QString path = parser.value(configOption);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    std::vector<Setting> settings;
    if (!parse(QString::fromUtf8(file.readAll()), options, &settings, error)) {
        *error = path + QStringLiteral(", ") + *error;
        return false;
    }
    const QStringList all = merged(arguments, settings, parser, options);
    if (!parser.parse(all)) {
        *error = path + QStringLiteral(": ") + parser.errorText();
        return false;
    }
    parser.process(all);
    *summary = QStringLiteral("settings from %1: %2").arg(path, describe(settings));
    return true;
}

} // namespace server_config
