#include "runner.h"

#include <algorithm>

namespace tavolen::python {
namespace {

void bury(Outcome* outcome, const std::shared_ptr<Graveyard>& graveyard) {
  {
    std::lock_guard lock(graveyard->mutex);
    if (graveyard->open) {
      graveyard->outcomes.push_back(outcome);
      return;
    }
  }
  delete outcome;
}

void empty(Graveyard& graveyard, bool close) {
  std::vector<Outcome*> outcomes;
  {
    std::lock_guard lock(graveyard.mutex);
    outcomes.swap(graveyard.outcomes);
    if (close) graveyard.open = false;
  }
  for (Outcome* outcome : outcomes)
    delete outcome;
}

}  // namespace

bool Chunk::wait_for(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return finished_.wait_for(lock, time, [&] { return done_.load() == sources_.size(); });
}

std::vector<SharedOutcome> Chunk::take() {
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_.load() == sources_.size(); });
  }
  std::vector<SharedOutcome> outcomes;
  outcomes.reserve(outcomes_.size());
  for (Made& made : outcomes_) {
    outcomes.emplace_back(
        made.outcome, [graveyard = std::move(made.graveyard)](Outcome* o) { bury(o, graveyard); });
  }
  outcomes_.clear();
  return outcomes;
}

Runner::Runner(CalcSettings settings, unsigned threads)
    : settings_(std::move(settings)), thread_count_(std::max(1u, threads)) {
  for (std::size_t t = 0; t < thread_count_; ++t)
    threads_.emplace_back([this, graveyard = std::make_shared<Graveyard>()] { work(graveyard); });
}

Runner::~Runner() {
  stop_requested_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void Runner::submit(const std::shared_ptr<Chunk>& chunk) {
  if (chunk->sources_.empty()) return;
  // A few sources at a time: fewer turns at the queue's lock, and still every thread busy
  // until the chunk's end.
  chunk->block_ = std::clamp<std::size_t>(chunk->sources_.size() / (8 * thread_count_), 1, 8);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(chunk);
  }
  queued_.notify_all();
}

// Each thread takes the next few sources of the oldest chunk; a chunk leaves the queue once every
// source of it is taken, and its waiter is woken once every outcome is in.
void Runner::work(const std::shared_ptr<Graveyard>& graveyard) {
  for (;;) {
    empty(*graveyard, false);
    std::shared_ptr<Chunk> chunk;
    std::size_t first = 0;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      chunk = queue_.front();
      first = chunk->next_.fetch_add(chunk->block_);
      if (first + chunk->block_ >= chunk->sources_.size()) queue_.pop_front();
      if (first >= chunk->sources_.size()) continue;
    }
    const std::size_t end = std::min(first + chunk->block_, chunk->sources_.size());
    // A run that is closed (Ctrl+C, a generator let go) stops between sources, not at the end
    // of the block: the rest get an outcome that says so.
    for (std::size_t i = first; i < end; ++i) {
      Outcome* outcome = new Outcome;
      if (stop_requested_) {
        outcome->error = "the run was stopped before this source";
      } else {
        *outcome = compute(chunk->sources_[i], settings_);
      }
      chunk->outcomes_[i] = {outcome, graveyard};
    }
    if (chunk->done_.fetch_add(end - first) + (end - first) == chunk->sources_.size()) {
      std::lock_guard lock(chunk->mutex_);
      chunk->finished_.notify_all();
    }
  }
  empty(*graveyard, true);
}

}  // namespace tavolen::python
