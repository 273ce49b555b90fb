#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "outcome.h"

namespace tavolen::python {

/// The outcomes a thread made that Python no longer holds: the thread frees them itself, so that
/// the thread taking the results spends no time on freeing memory across the allocator's arenas.
struct Graveyard {
  std::mutex mutex;
  bool open = true;  ///< false once the thread has ended: outcomes are then freed where dropped
  std::vector<Outcome*> outcomes;
};

/// An outcome as Python holds it; freed on the thread that made it while that thread runs.
using SharedOutcome = std::shared_ptr<Outcome>;

/// A chunk of sources handed to the threads, with their outcomes in the same order.
class Chunk {
 public:
  explicit Chunk(std::vector<Source> sources)
      : sources_(std::move(sources)), outcomes_(sources_.size()) {}
  /// Waits until every outcome is there (call without the GIL) and hands them over.
  std::vector<SharedOutcome> take();
  /// Waits at most `time` for every outcome (call without the GIL); whether they are there.
  bool wait_for(std::chrono::milliseconds time);

 private:
  friend class Runner;
  struct Made {
    Outcome* outcome = nullptr;
    std::shared_ptr<Graveyard> graveyard;
  };
  std::vector<Source> sources_;
  std::vector<Made> outcomes_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::size_t block_ = 1;  ///< sources a thread takes at a time
  std::mutex mutex_;
  std::condition_variable finished_;
};

/// Threads that calculate the chunks given to them, each chunk's sources shared among them.
class Runner {
 public:
  Runner(CalcSettings settings, unsigned threads);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  /// Queues a chunk; its outcomes are computed while the caller goes on.
  void submit(const std::shared_ptr<Chunk>& chunk);

 private:
  void work(const std::shared_ptr<Graveyard>& graveyard);

  CalcSettings settings_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<Chunk>> queue_;
  bool stopping_ = false;
  std::atomic<bool> stop_requested_{false};  ///< stopping_, read without the lock between sources
  std::vector<std::thread> threads_;
  std::size_t thread_count_ = 1;
};

}  // namespace tavolen::python
