// The mesh library's one data-parallel interface. Natively it runs on the
// oneTBB work-stealing pool; with TESSEL_SERIAL defined (the WebAssembly
// build) it is a plain loop on the calling thread. Results keep index order
// and every index is computed by the same function either way, so both back
// ends give the same answer whatever the number of threads. No other file of
// the library creates threads.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <vector>

#ifndef TESSEL_SERIAL
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>
#endif

namespace tessel {

// Calls body(i) for every i in [0, count), in any order and possibly at once
// on several threads; returns when all calls have returned.
template <typename Body>
  requires std::invocable<Body&, std::size_t>
void parallel_for_indexed(std::size_t count, Body&& body) {
#ifdef TESSEL_SERIAL
  for (std::size_t i = 0; i < count; ++i) body(i);
#else
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count), [&body](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
  });
#endif
}

// Calls body(i) for every i in [0, count) as parallel_for_indexed does, with
// run_size consecutive indices to a task: for items too small to be tasks of
// their own.
template <typename Body>
  requires std::invocable<Body&, std::size_t>
void parallel_for_runs(std::size_t count, std::size_t run_size, Body&& body) {
  parallel_for_indexed((count + run_size - 1) / run_size, [&](std::size_t run) {
    const std::size_t end = std::min(count, (run + 1) * run_size);
    for (std::size_t i = run * run_size; i < end; ++i) body(i);
  });
}

// Runs both calls, possibly at once on two threads; returns when both have
// returned. For divide-and-conquer work whose halves touch disjoint data.
template <typename First, typename Second>
  requires std::invocable<First&> && std::invocable<Second&>
void parallel_invoke(First&& first, Second&& second) {
#ifdef TESSEL_SERIAL
  first();
  second();
#else
  tbb::parallel_invoke(first, second);
#endif
}

// Runs the call on the calling thread. While the call waits for the tasks of
// its own parallel loops, the thread takes up no task from outside the call:
// for work under a lock or a one-time initialisation that another task could
// ask for again.
template <typename Call>
  requires std::invocable<Call&>
void run_isolated(Call&& call) {
#ifdef TESSEL_SERIAL
  call();
#else
  tbb::this_task_arena::isolate(call);
#endif
}

// The list of map(i) for i in [0, count), in index order.
template <typename Map, typename R = std::invoke_result_t<Map&, std::size_t>>
  requires std::default_initializable<R> && (!std::same_as<R, bool>)
std::vector<R> parallel_map_indexed(std::size_t count, Map&& map) {
  // Each task writes its own element; std::vector<bool> packs bits and would
  // make neighbouring writes race, hence the constraint above.
  std::vector<R> results(count);
  parallel_for_indexed(count, [&](std::size_t i) { results[i] = map(i); });
  return results;
}

// The list of map(begin, end) for the runs [begin, end) of run_size
// consecutive indices that cover [0, count), in run order: for reductions,
// each run folding its own indices, the caller folding the runs' results.
template <typename Map, typename R = std::invoke_result_t<Map&, std::size_t, std::size_t>>
std::vector<R> parallel_map_runs(std::size_t count, std::size_t run_size, Map&& map) {
  return parallel_map_indexed((count + run_size - 1) / run_size, [&](std::size_t run) {
    return map(run * run_size, std::min(count, (run + 1) * run_size));
  });
}

}  // namespace tessel
