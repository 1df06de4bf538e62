#pragma once

#include <QString>

#include <optional>

// Passwords typed by the server's administrator.
namespace password_input {

// Whether standard input is a terminal (a console on Windows) someone can type on.
bool stdinIsTerminal();

// Shows the prompt on stderr and reads one line from the terminal without echoing it; the line end is not
// part of the answer. Nothing when input ended first.
std::optional<QString> readHidden(const QString& prompt);

// One line from standard input (for scripts); the line end is not part of it. Nothing when input is empty.
std::optional<QString> readLine();

} // namespace password_input
