#include "outputs/ordered_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tavolen {
namespace {

// A thread takes molecules a batch at a time: a molecule computed in microseconds (a refused
// one, a small aromatic) would otherwise cost more in taking the lock and waking the writer
// than in its computing, and every thread would wait on the others. A batch grows while its
// molecules are quick and shrinks to one for slow ones, so that a few large molecules still go
// to as many threads. A batch of a few milliseconds costs the writer nothing, since the slots
// let the others go on past it; on a busy machine fewer handovers of the lock mean fewer waits
// for a thread that was preempted holding it.
constexpr std::size_t kLargestBatch = 64;
constexpr auto kQuickBatch = std::chrono::milliseconds(4);

// While one thread computes a slow molecule (a few milliseconds: 100 pi atoms) the others go on
// past it, their outputs waiting for it in the slots: a few hundred of them a thread, so that a
// slow molecule in a file of quick ones holds nobody up. Their bytes bound the memory instead,
// since a few outputs of large molecules take more than thousands of small ones.
constexpr std::size_t kSlotsPerThread = 512;
constexpr std::size_t kWaitingBytes = std::size_t{64} << 20;

std::size_t bytes_of(const MoleculeOutput& output) {
  std::size_t bytes = output.text.size() + output.error.size();
  for (const std::string& record : output.records)
    bytes += record.size();
  if (output.pictures) {
    bytes += output.pictures->html.size() + output.pictures->index_cells.size();
    for (const pictures::NamedPicture& picture : output.pictures->images)
      bytes += picture.svg.size();
  }
  return bytes;
}

// The molecules in flight between the reader and the writer: each thread takes the next
// molecules from the input and puts their outputs in the slots of their numbers; the writer
// takes the slots in input order. A thread waits while its slots are still held.
//
// Reading takes a lock of its own, a batch at a time; an output goes to its slot and the writer
// takes it without any lock, so that fifteen threads of quick molecules do not queue on one
// mutex (nor on a thread that was preempted holding it, on a busy machine). The locks below
// are taken only to sleep and to wake a sleeper: the writer waiting for the output it needs
// next, a thread waiting for room.
class Pipeline {
 public:
  Pipeline(JobQueue& queue, const std::function<MoleculeOutput(const MoleculeJob&)>& compute,
           unsigned threads)
      : queue_(queue), compute_(compute), slots_(kSlotsPerThread * std::size_t{threads}) {}

  void run(unsigned threads, const std::function<void(MoleculeOutput&)>& write) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([this] { work(); });
    for (std::size_t next = 0;; ++next) {
      Slot& slot = slots_[next % slots_.size()];
      if (!wait_for(slot, next)) break;
      MoleculeOutput output = std::move(slot.output);
      waiting_bytes_ -= slot.bytes;
      slot.ready.store(false, std::memory_order_relaxed);
      written_ = next + 1;
      if (room_waiters_ > 0) {
        const std::lock_guard lock(reading_);
        room_.notify_all();
      }
      write(output);
    }
    for (std::thread& thread : pool)
      thread.join();
  }

 private:
  struct Slot {
    MoleculeOutput output;
    std::size_t bytes = 0;  ///< the output's, counted in waiting_bytes_ while it waits
    std::atomic<bool> ready{false};
  };

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Whether output `index` came to `slot`; false once the input ended before it.
  bool wait_for(Slot& slot, std::size_t index) {
    if (slot.ready.load(std::memory_order_acquire)) return true;
    std::unique_lock lock(mutex_);
    // Set before the output is looked at again: the thread that puts it there sees it after.
    awaited_ = index;
    ready_.wait(lock, [&] { return slot.ready.load() || (ended_ && index == total_); });
    awaited_ = kNone;
    return slot.ready.load(std::memory_order_acquire);
  }

  // Whether a thread may take another molecule: a slot is free and the outputs waiting for the
  // writer leave room. Those outputs are written once the molecule they wait for is computed,
  // which no thread waits to take, so the wait always ends. Called holding `reading_`.
  bool room() const { return taken_ < written_ + slots_.size() && waiting_bytes_ < kWaitingBytes; }

  // Waits, holding `reading_`, for room; false once the input has ended.
  bool wait_for_room(std::unique_lock<std::mutex>& lock) {
    if (ended_) return false;
    if (room()) return true;
    ++room_waiters_;
    room_.wait(lock, [&] { return ended_ || room(); });
    --room_waiters_;
    return !ended_;
  }

  // Called holding `reading_` by the thread that found the input's end.
  void end_input() {
    total_ = taken_;
    ended_ = true;
    room_.notify_all();  // the others stop waiting for room
    const std::lock_guard lock(mutex_);
    ready_.notify_one();  // the writer may be waiting past the last molecule
  }

  void put(std::size_t index, MoleculeOutput output) {
    Slot& slot = slots_[index % slots_.size()];
    slot.bytes = bytes_of(output);
    slot.output = std::move(output);
    waiting_bytes_ += slot.bytes;
    slot.ready = true;
    if (awaited_ == index) {
      const std::lock_guard lock(mutex_);
      ready_.notify_one();
    }
  }

  void work() {
    std::size_t batch = 1;
    std::vector<MoleculeJob> jobs;
    for (;;) {
      std::size_t first = 0;
      bool last = false;
      {
        std::unique_lock lock(reading_);
        if (!wait_for_room(lock)) return;
        first = taken_;
        jobs.clear();
        while (jobs.size() < batch && room()) {
          std::optional<MoleculeJob> job = queue_.next();
          if (!job) {
            end_input();
            last = true;
            break;
          }
          jobs.push_back(std::move(*job));
          ++taken_;
        }
      }
      // Each output goes to its slot as soon as it is computed: the writer, which may be waiting
      // for the first of them, never waits for the rest of the batch.
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < jobs.size(); ++i)
        put(first + i, compute_(jobs[i]));
      const bool quick = std::chrono::steady_clock::now() - start < kQuickBatch;
      batch = quick ? std::min(batch * 2, kLargestBatch) : std::max<std::size_t>(batch / 2, 1);
      if (last) return;
    }
  }

  JobQueue& queue_;
  const std::function<MoleculeOutput(const MoleculeJob&)>& compute_;
  std::vector<Slot> slots_;
  std::mutex reading_;  ///< the input, taken_ and the end of the input
  std::condition_variable room_;
  std::size_t taken_ = 0;  ///< molecules handed to the threads
  std::atomic<std::size_t> total_{0};
  std::atomic<bool> ended_{false};  ///< the input is read to its end; total_ molecules in it
  std::atomic<int> room_waiters_{0};
  std::mutex mutex_;  ///< the writer's sleep
  std::condition_variable ready_;
  std::atomic<std::size_t> awaited_{kNone};    ///< the output the writer sleeps for
  std::atomic<std::size_t> written_{0};        ///< outputs handed to the writer
  std::atomic<std::size_t> waiting_bytes_{0};  ///< of the outputs computed, not yet written
};

}  // namespace

void compute_in_order(JobQueue& queue, unsigned threads,
                      const std::function<MoleculeOutput(const MoleculeJob&)>& compute,
                      const std::function<void(MoleculeOutput&)>& write) {
  if (threads <= 1) {
    while (std::optional<MoleculeJob> job = queue.next()) {
      MoleculeOutput output = compute(*job);
      write(output);
    }
    return;
  }
  Pipeline(queue, compute, threads).run(threads, write);
}

}  // namespace tavolen
