#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace roomgen
{
/** Calls job(i) for i in 0..count−1 on up to `threads` threads. Each job writes only its
    own results, so the outcome does not depend on the number of threads. */
template <typename Job>
void parallelFor (int count, int threads, Job&& job)
{
    std::atomic<int> next { 0 };
    const auto work = [&]
    {
        for (int i = next++; i < count; i = next++)
            job (i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back (work);
    work();
    for (auto& t : pool)
        t.join();
}
} // namespace roomgen
