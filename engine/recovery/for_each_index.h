#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(0..count-1) on up to threads threads, the caller's among them, each index once;
// false when one of them ran out of memory (the rest then stop at their next index). A thread
// that cannot be started leaves its share to the others.
template <typename Work>
bool ForEachIndex(std::size_t count, unsigned threads, Work work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto loop = [&] {
        try {
            for (std::size_t i = next++; i < count && !failed; i = next++) work(i);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads && t < count; ++t) pool.emplace_back(loop);
    } catch (const std::system_error&) {
        // The caller's thread does what is left.
    }
    loop();
    for (std::thread& thread : pool) thread.join();
    return !failed;
}
