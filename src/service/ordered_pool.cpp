#include "service/ordered_pool.h"

#include <algorithm>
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
// to as many threads.
constexpr std::size_t kLargestBatch = 16;
constexpr auto kQuickBatch = std::chrono::microseconds(500);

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
class Pipeline {
 public:
  Pipeline(JobQueue& queue, const std::function<MoleculeOutput(const MoleculeJob&)>& compute,
           unsigned threads)
      : queue_(queue), compute_(compute), slots_(kSlotsPerThread * std::size_t{threads}) {}

  void run(unsigned threads, const std::function<void(MoleculeOutput&)>& write) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([this] { work(); });
    std::vector<MoleculeOutput> outputs;
    for (;;) {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] {
        return slots_[written_ % slots_.size()].ready || (input_done_ && written_ == taken_);
      });
      if (!slots_[written_ % slots_.size()].ready) break;
      // Every output ready in order is taken at once.
      outputs.clear();
      for (Slot* slot = &slots_[written_ % slots_.size()]; slot->ready;
           slot = &slots_[written_ % slots_.size()]) {
        waiting_bytes_ -= slot->bytes;
        outputs.push_back(std::move(slot->output));
        slot->ready = false;
        ++written_;
      }
      lock.unlock();
      free_.notify_all();  // slots free: threads may take molecules again
      for (MoleculeOutput& output : outputs)
        write(output);
    }
    for (std::thread& thread : pool)
      thread.join();
  }

 private:
  struct Slot {
    MoleculeOutput output;
    std::size_t bytes = 0;  ///< the output's, counted in waiting_bytes_ while it waits
    bool ready = false;
  };

  // Whether a thread may take another molecule: a slot is free and the outputs waiting for the
  // writer leave room. Those outputs are written once the molecule they wait for is computed,
  // which no thread waits to take, so the wait always ends.
  bool room() const { return taken_ < written_ + slots_.size() && waiting_bytes_ < kWaitingBytes; }

  void work() {
    std::size_t batch = 1;
    std::vector<MoleculeJob> jobs;
    for (;;) {
      std::unique_lock lock(mutex_);
      // A slot is free once the writer has taken the molecule before it there, not merely
      // while that molecule is still being computed.
      free_.wait(lock, [&] { return input_done_ || room(); });
      if (input_done_) return;
      const std::size_t first = taken_;
      jobs.clear();
      while (jobs.size() < batch && room()) {
        std::optional<MoleculeJob> job = queue_.next();
        if (!job) {
          input_done_ = true;
          break;
        }
        jobs.push_back(std::move(*job));
        ++taken_;
      }
      const bool last = input_done_;
      lock.unlock();
      if (last) free_.notify_all();  // the others stop waiting for input
      // Each output goes to its slot as soon as it is computed: the writer, which may be waiting
      // for the first of them, never waits for the rest of the batch.
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        MoleculeOutput output = compute_(jobs[i]);
        const std::size_t bytes = bytes_of(output);
        lock.lock();
        Slot& slot = slots_[(first + i) % slots_.size()];
        slot.output = std::move(output);
        slot.bytes = bytes;
        waiting_bytes_ += bytes;
        slot.ready = true;
        const bool awaited = first + i == written_;  // the writer waits for no other
        lock.unlock();
        if (awaited) ready_.notify_one();
      }
      const bool quick = std::chrono::steady_clock::now() - start < kQuickBatch;
      batch = quick ? std::min(batch * 2, kLargestBatch) : std::max<std::size_t>(batch / 2, 1);
      if (last) {
        ready_.notify_one();  // the writer may be waiting for the end of the input
        return;
      }
    }
  }

  JobQueue& queue_;
  const std::function<MoleculeOutput(const MoleculeJob&)>& compute_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable free_;
  std::size_t taken_ = 0;          ///< molecules handed to the threads
  std::size_t written_ = 0;        ///< outputs handed to the writer
  std::size_t waiting_bytes_ = 0;  ///< of the outputs computed, not yet handed to the writer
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
