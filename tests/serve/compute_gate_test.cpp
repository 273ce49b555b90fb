// The line of calculations: so many run, so many wait, the rest are turned away at once.

#include "serve/compute_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace tavolen {
namespace {

TEST(ComputeGate, TurnsAwayOnlyPastTheRunningAndTheWaiting) {
  ComputeGate gate(1, 1);
  std::optional<ComputeGate::Place> running(gate.enter());
  ASSERT_TRUE(*running);
  std::atomic<bool> waited{false};
  std::thread waiting([&] {
    const ComputeGate::Place place = gate.enter();  // waits for the running one to leave
    waited = static_cast<bool>(place);
  });
  while (gate.admitted() < 2)
    std::this_thread::yield();
  EXPECT_FALSE(gate.enter());  // the line is full
  EXPECT_FALSE(waited);
  running.reset();
  waiting.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(gate.admitted(), 0u);
  EXPECT_TRUE(gate.enter());
}

TEST(ComputeGate, NoWaitingTurnsAwayTheSecond) {
  ComputeGate gate(1, 0);
  const ComputeGate::Place first = gate.enter();
  EXPECT_TRUE(first);
  EXPECT_FALSE(gate.enter());
}

TEST(ComputeGate, ClosingTurnsAwayTheWaitingAndTheNewButLetsTheRunningFinish) {
  ComputeGate gate(1, 1);
  std::optional<ComputeGate::Place> running(gate.enter());
  ASSERT_TRUE(*running);
  std::atomic<bool> waited{true};
  std::thread waiting([&] { waited = static_cast<bool>(gate.enter()); });
  while (gate.admitted() < 2)
    std::this_thread::yield();
  gate.close();
  waiting.join();  // would wait for the running one without the close
  EXPECT_FALSE(waited);
  EXPECT_TRUE(*running);
  EXPECT_FALSE(gate.enter());
  running.reset();
  EXPECT_EQ(gate.admitted(), 0u);
  EXPECT_FALSE(gate.enter());
}

}  // namespace
}  // namespace tavolen
