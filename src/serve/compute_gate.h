#pragma once

#include <condition_variable>
#include <mutex>

namespace tavolen {

/// Lets so many calculations run at once and so many more wait; a request past those is turned
/// away at once (503) instead of piling up behind the others.
class ComputeGate {
 public:
  /// `running` calculations at once, `waiting` more in line.
  ComputeGate(unsigned running, unsigned waiting)
      : running_(running), capacity_(running + waiting) {}

  /// A place to calculate in, held until it goes out of scope; empty when the line is full.
  class Place {
   public:
    /// No place: the line was full.
    Place() = default;
    /// A place taken in `gate`, given back when this goes.
    explicit Place(ComputeGate* gate) : gate_(gate) {}
    /// The place moves; the one moved from holds none.
    Place(Place&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Place& operator=(Place&&) = delete;
    /// Gives the place back, letting the next in line calculate.
    ~Place() {
      if (gate_ != nullptr) gate_->leave();
    }
    /// Whether the request got in.
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    ComputeGate* gate_ = nullptr;
  };

  /// Waits for a turn to calculate; an empty place at once when the line is full, and when the
  /// gate is closed, even while waiting.
  Place enter();
  /// Calculations running or waiting now.
  unsigned admitted();
  /// Turns away every calculation still waiting and every one that comes; those running finish.
  void close();
  /// Whether close() was called.
  bool closed();

 private:
  void leave();

  std::mutex mutex_;
  std::condition_variable turn_;
  unsigned running_;
  unsigned capacity_;
  unsigned admitted_ = 0;  ///< running or waiting
  unsigned active_ = 0;    ///< running
  bool closed_ = false;
};

}  // namespace tavolen
