#pragma once

#include <QCommandLineParser>
#include <QString>

class DevStore;

// The administrator's commands of tarvo_devserver, run instead of the server:
//   add-school --name NAME                         prints the new school's id
//   add-account --school ID --role counselor|teacher --username NAME [--full-name TEXT] [--nip NIP]
//               [--email ADDR] [--password-stdin]  asks for the password twice on the terminal
//   list-kept [--school ID]                        the changes waiting for records that have not arrived
namespace admin_commands {

// Exit codes of a command.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1; // the store refused or failed; the message says why
inline constexpr int kBadUse = 2;  // a missing or malformed option, or passwords that differ

// Adds the commands' options and the command word to the parser.
void addOptions(QCommandLineParser& parser);

// The command the parsed arguments name, empty when they name none (the server runs). False with *error on
// an unknown command, more than one word, or an option of a command given without it.
bool commandOf(const QCommandLineParser& parser, QString* command, QString* error);

// Runs the command on the opened store and reports on stdout and stderr; returns the exit code.
int run(const QString& command, const QCommandLineParser& parser, DevStore& store);

} // namespace admin_commands
