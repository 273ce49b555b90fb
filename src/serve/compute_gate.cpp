/*
 * Counts admitted and running calculations under one mutex: a full gate refuses at once, otherwise
 * the caller sleeps until fewer than running_ calculate, and leave() wakes one sleeper.
 */
#include "serve/compute_gate.h"

namespace tavolen {

ComputeGate::Place ComputeGate::enter() {
  std::unique_lock lock(mutex_);
  if (admitted_ >= capacity_) return Place();
  ++admitted_;
  turn_.wait(lock, [&] { return active_ < running_; });
  ++active_;
  return Place(this);
}

unsigned ComputeGate::admitted() {
  std::lock_guard lock(mutex_);
  return admitted_;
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
