#include "runner.h"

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

std::vector<SharedOutcome> Chunk::take() {
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_ == sources_.size(); });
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

Runner::Runner(CalcSettings settings, unsigned threads) : settings_(std::move(settings)) {
  for (unsigned t = 0; t < std::max(1u, threads); ++t)
    threads_.emplace_back([this, graveyard = std::make_shared<Graveyard>()] { work(graveyard); });
}

Runner::~Runner() {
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
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(chunk);
  }
  queued_.notify_all();
}

// Each thread takes the next source of the oldest chunk; a chunk leaves the queue once every
// source of it is taken, and its waiter is woken once every outcome is in.
void Runner::work(const std::shared_ptr<Graveyard>& graveyard) {
  for (;;) {
    empty(*graveyard, false);
    std::shared_ptr<Chunk> chunk;
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      chunk = queue_.front();
      index = chunk->next_.fetch_add(1);
      if (index + 1 >= chunk->sources_.size()) queue_.pop_front();
      if (index >= chunk->sources_.size()) continue;
    }
    chunk->outcomes_[index] = {new Outcome(compute(chunk->sources_[index], settings_)), graveyard};
    std::lock_guard lock(chunk->mutex_);
    if (++chunk->done_ == chunk->sources_.size()) chunk->finished_.notify_all();
  }
  empty(*graveyard, true);
}

}  // namespace tavolen::python
