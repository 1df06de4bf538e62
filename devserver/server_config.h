#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The settings file of tarvo_devserver (--config FILE): one `key = value` a line, the key being a long
// option of the program without its dashes (`port = 8000`, `insecure-http = false`). Blank lines and lines
// whose first non-blank character is `#` are skipped; the value is the rest of the line, trimmed, `#`
// included (passwords and paths may contain one). An option given on the command line wins over the file.
namespace server_config {

struct Setting {
    QString key;
    QString value;
    int line = 0;
};

// Reads the text of a settings file. `options` are those a file may set; a flag (an option without a
// value) takes true/false, yes/no, on/off or 1/0. False, with the line number in *error, on a line without
// `=`, an unknown or repeated key, a missing value or a flag that is not given a boolean. Errors never
// repeat a value.
bool parse(const QString& text, const QList<QCommandLineOption>& options, std::vector<Setting>* settings,
           QString* error);

// The arguments with the settings put in front of the command line's own as options, leaving out those the
// parser saw set on the command line and flags set to false. arguments[0] is the program.
QStringList merged(const QStringList& arguments, const std::vector<Setting>& settings,
                   const QCommandLineParser& commandLine, const QList<QCommandLineOption>& options);

// The settings as one line for the log: `key=value, ...`. Values of keys that name a password are hidden,
// and so is the password part of a URL value (postgresql://user:secret@host/db).
QString describe(const std::vector<Setting>& settings);

// Adds --config to the parser and parses the arguments; when they name a file, reads it and parses the
// arguments again with its settings merged in. --help (when the parser has it) is answered before the
// file is read. False with *error when the arguments or the file are wrong or the file cannot be read.
// *summary gets the file's name and settings for the log (empty without a file).
bool apply(QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QStringList& arguments,
           QString* summary, QString* error);

} // namespace server_config
