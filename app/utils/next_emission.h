#pragma once

#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>

// co_await nextEmission(obj, &Class::signal) resumes the awaiting coroutine at the next emission of a signal
// without arguments, delivered queued, as qCoro(obj, &Class::signal) does. Unlike that, emissions queued
// together reach the waiter once: qCoro's slot keeps a pointer to its awaiter, which the second emission
// reaches after the awaiting coroutine has moved on or ended. Here the slot holds only the waiting handle,
// which the first emission takes.
template <typename T, typename Signal> auto nextEmission(T* obj, Signal signal)
{
    struct Awaiter {
        T* obj;
        Signal signal;

        bool await_ready() const noexcept { return obj == nullptr; }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            auto waiting = std::make_shared<std::coroutine_handle<>>(awaiting);
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(
                obj, signal, obj,
                [waiting, connection] {
                    QObject::disconnect(*connection);
                    if (const std::coroutine_handle<> handle = std::exchange(*waiting, {}))
                        handle.resume();
                },
                Qt::QueuedConnection);
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{obj, signal};
}
