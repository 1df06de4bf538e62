#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// Work over a long list split into parts that run side by side: the calling thread takes the first part,
// a thread of its own each of the others, and the call returns when all are done. For work that only
// reads what it shares and writes to its own part's results, joined by the caller in order.
namespace InParts {

// How many parts for a list of `count`: one below `from`, else one per processor, at most four.
inline std::size_t partsFor(std::size_t count, std::size_t from)
{
    if (count < from)
        return 1;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Calls work(part, first, last) for each of `parts` parts of [0, count), the parts in order and as even as
// can be. An exception thrown by a part is thrown again here, after every part has ended.
template <typename Work> void run(std::size_t count, std::size_t parts, Work&& work)
{
    parts = std::max<std::size_t>(parts, 1);
    std::vector<std::exception_ptr> failures(parts);
    const auto one = [&](std::size_t part) {
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(one, part);
    one(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace InParts
