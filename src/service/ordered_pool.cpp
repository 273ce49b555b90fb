#include "service/ordered_pool.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tavolen {
namespace {

// The molecules in flight between the reader and the writer: each thread takes the next molecule
// from the input and puts its output in the slot of its number; the writer takes the slots in
// input order. A thread waits while its slot is still held.
class Pipeline {
 public:
  Pipeline(JobQueue& queue, const std::function<MoleculeOutput(const MoleculeJob&)>& compute,
           unsigned threads)
      : queue_(queue), compute_(compute), slots_(32 * std::size_t{threads}) {}

  void run(unsigned threads, const std::function<void(MoleculeOutput&)>& write) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([this] { work(); });
    for (;;) {
      std::unique_lock lock(mutex_);
      Slot& slot = slots_[written_ % slots_.size()];
      ready_.wait(lock, [&] { return slot.ready || (input_done_ && written_ == taken_); });
      if (!slot.ready) break;
      MoleculeOutput output = std::move(slot.output);
      slot.ready = false;
      ++written_;
      lock.unlock();
      free_.notify_one();  // one slot more: one thread may take one molecule more
      write(output);
    }
    for (std::thread& thread : pool)
      thread.join();
  }

 private:
  struct Slot {
    MoleculeOutput output;
    bool ready = false;
  };

  void work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      // A slot is free once the writer has taken the molecule before it there, not merely
      // while that molecule is still being computed.
      free_.wait(lock, [&] { return input_done_ || taken_ < written_ + slots_.size(); });
      if (input_done_) return;
      std::optional<MoleculeJob> job = queue_.next();
      if (!job) {
        input_done_ = true;
        lock.unlock();
        free_.notify_all();
        ready_.notify_all();
        return;
      }
      const std::size_t number = taken_++;
      lock.unlock();
      MoleculeOutput output = compute_(*job);
      lock.lock();
      Slot& slot = slots_[number % slots_.size()];
      slot.output = std::move(output);
      slot.ready = true;
      const bool awaited = number == written_;  // the writer waits for no other
      lock.unlock();
      if (awaited) ready_.notify_one();
    }
  }

  JobQueue& queue_;
  const std::function<MoleculeOutput(const MoleculeJob&)>& compute_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable free_;
  std::size_t taken_ = 0;    ///< molecules handed to the threads
  std::size_t written_ = 0;  ///< outputs handed to the writer
  bool input_done_ = false;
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
