/*
 * Counts callers under one mutex: enter() admits up to capacity_ and blocks until fewer than
 * running_ are active, and leave() frees a slot.
 */
#include "serve/compute_gate.h"

namespace tavolen {

ComputeGate::Place ComputeGate::enter() {
  std::unique_lock lock(mutex_);
  if (closed_ || admitted_ >= capacity_) return Place();
  ++admitted_;
  turn_.wait(lock, [&] { return closed_ || active_ < running_; });
  if (closed_) {
    // No Place will call leave() for this waiter, so it returns its own admission.
    --admitted_;
    return Place();
  }
  ++active_;
  return Place(this);
}

unsigned ComputeGate::admitted() {
  std::lock_guard lock(mutex_);
  return admitted_;
}

void ComputeGate::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  turn_.notify_all();
}

bool ComputeGate::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void ComputeGate::leave() {
  {
    std::lock_guard lock(mutex_);
    --active_;
    --admitted_;
  }
  turn_.notify_one();
}

}  // namespace tavolen
