#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

// The one thread the database is used on. A database connection of Qt SQL belongs to the thread that
// opened it, and the event thread must stay free to accept and answer other connections while a long
// push is applied; so every use of the store, from opening it on, runs here, one after another.
class StoreWorker {
public:
    StoreWorker()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1); // the thread, and with it the connection, lives as long as the worker
    }

    template <typename F> auto run(F&& f) { return QtConcurrent::run(&m_pool, std::forward<F>(f)); }

    // Runs f on the store's thread and waits for its result (start-up and shut-down).
    template <typename F> auto wait(F&& f)
    {
        auto future = run(std::forward<F>(f));
        if constexpr (std::is_void_v<std::invoke_result_t<F>>)
            future.waitForFinished();
        else
            return future.result();
    }

    QThreadPool* pool() { return &m_pool; }

private:
    QThreadPool m_pool;
};
