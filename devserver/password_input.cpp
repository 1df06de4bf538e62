/*
 * Reads one line from standard input, with or without the terminal echoing it. readHidden()
 * creates an EchoOff guard, prompts on stderr and reads; the guard's destructor puts the old
 * terminal mode back. On POSIX systems the guard also shares that mode with a signal handler
 * through g_before.
 */
#include "password_input.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace password_input {

namespace {

std::optional<QString> lineFromStdin()
{
    std::string line;
    // A last line without a line end still counts, and an empty line is an answer; only input that
    // ends before any character gives nothing.
    if (!std::getline(std::cin, line) && line.empty())
        return std::nullopt;
    // Input with Windows line ends leaves a carriage return behind, which would otherwise become
    // part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
#ifdef _WIN32
    return QString::fromLocal8Bit(line);
#else
    return QString::fromStdString(line);
#endif
}

#ifndef _WIN32
// The terminal's settings before the echo went off, for a signal that ends the program meanwhile.
termios g_before{};

// The raised signal stays blocked until this handler returns; then the default action ends the
// process, so its parent sees the real signal as the cause.
void restoreAndDie(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &g_before);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

// Turns the terminal's echo off for as long as it lives; Ctrl+C meanwhile turns it on again.
class EchoOff {
public:
    EchoOff()
    {
#ifdef _WIN32
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        m_saved = GetConsoleMode(m_handle, &m_mode) && SetConsoleMode(m_handle, m_mode & ~ENABLE_ECHO_INPUT);
#else
        if (tcgetattr(STDIN_FILENO, &m_mode) == 0) {
            // Filled before the handlers go in, because restoreAndDie() reads it; the handlers in
            // turn go in before the echo goes off, so a signal in between finds settings to
            // restore.
            g_before = m_mode;
            struct sigaction restore {};
            restore.sa_handler = restoreAndDie;
            sigemptyset(&restore.sa_mask);
            for (size_t i = 0; i < std::size(kEndingSignals); ++i)
                sigaction(kEndingSignals[i], &restore, &m_handlers[i]);
            termios quiet = m_mode;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // ECHONL still shows the line end, so later output starts on a new line.
            quiet.c_lflag |= ECHONL;
            m_saved = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
            // The destructor does nothing when m_saved is false, so the old handlers must be put
            // back here.
            if (!m_saved)
                for (size_t i = 0; i < std::size(kEndingSignals); ++i)
                    sigaction(kEndingSignals[i], &m_handlers[i], nullptr);
        }
#endif
    }

    ~EchoOff()
    {
        if (!m_saved)
            return;
#ifdef _WIN32
        SetConsoleMode(m_handle, m_mode);
        std::fputc('\n', stderr); // the console did not show the line end either
#else
        // The echo comes back while restoreAndDie() is still installed; the old handlers follow
        // only then.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_mode);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &m_handlers[i], nullptr);
#endif
    }

    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_saved = false;
#ifdef _WIN32
    HANDLE m_handle = nullptr;
    DWORD m_mode = 0;
#else
    termios m_mode{};
    struct sigaction m_handlers[std::size(kEndingSignals)]{};
#endif
};

} // namespace

bool stdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<QString> readHidden(const QString& prompt)
{
    const EchoOff quiet; // before the prompt, so nothing typed right after it is shown
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return lineFromStdin();
}

std::optional<QString> readLine()
{
    return lineFromStdin();
}

} // namespace password_input
