#include "outputs/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavolen {
namespace {

std::vector<JobInput> given_molecules(int count) {
  std::vector<JobInput> inputs;
  for (int i = 0; i < count; ++i) {
    MoleculeJob job;
    job.name = std::to_string(i);
    inputs.push_back({"", job});
  }
  return inputs;
}

// The names of the outputs in the order they were written.
std::vector<std::string> written_names(
    int count, unsigned threads, const std::function<MoleculeOutput(const MoleculeJob&)>& compute) {
  JobQueue queue(given_molecules(count));
  std::vector<std::string> names;
  compute_in_order(queue, threads, compute, [&](MoleculeOutput& output) {
    names.push_back(output.text.substr(0, output.text.find(' ')));
  });
  return names;
}

std::vector<std::string> in_order(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::to_string(i));
  return names;
}

TEST(ComputeInOrder, WritesEveryOutputOnceInInputOrder) {
  // Molecules of uneven cost, so that the threads finish them out of order.
  const auto compute = [](const MoleculeJob& job) {
    MoleculeOutput output;
    const int n = std::stoi(job.name);
    volatile double sink = 0;
    for (int i = 0; i < (n % 7) * 20000; ++i)
      sink = sink + i;
    output.text = job.name;
    return output;
  };
  for (unsigned threads : {1U, 2U, 15U})
    EXPECT_EQ(written_names(3000, threads, compute), in_order(3000)) << threads << " threads";
}

TEST(ComputeInOrder, OutputsLargerThanTheWaitingRoomStillComeThrough) {
  // Sixteen 8 MiB outputs at once pass what may wait for the writer: the threads wait for room
  // instead of taking more, and the run ends.
  const auto compute = [](const MoleculeJob& job) {
    MoleculeOutput output;
    output.text = job.name + " " + std::string(std::size_t{8} << 20, 'x');
    return output;
  };
  EXPECT_EQ(written_names(40, 16, compute), in_order(40));
}

TEST(ComputeInOrder, OtherThreadsGoOnPastASlowMolecule) {
  // The first molecule is held until 1,000 others are computed (or, should the pool stop the
  // others, for ten seconds): a slow molecule among quick ones must not stop them.
  constexpr int kOthers = 1000;
  std::mutex mutex;
  std::condition_variable others_done;
  int computed = 0;
  bool held_to_the_end = false;
  const auto compute = [&](const MoleculeJob& job) {
    MoleculeOutput output;
    output.text = job.name;
    std::unique_lock lock(mutex);
    if (job.name == "0") {
      held_to_the_end = !others_done.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return computed >= kOthers; });
    } else if (++computed == kOthers) {
      others_done.notify_all();
    }
    return output;
  };
  EXPECT_EQ(written_names(kOthers + 1, 2, compute), in_order(kOthers + 1));
  EXPECT_FALSE(held_to_the_end);
}

TEST(ComputeInOrder, ASlowFirstMoleculeKeepsItsSlotWhenThePoolIsFull) {
  // The first molecule is held until the other thread has stopped taking molecules, every slot
  // in flight full: one molecule more than the slots hold would land in the first one's slot.
  std::mutex mutex;
  std::condition_variable progress;
  int computed = 0;
  const auto compute = [&](const MoleculeJob& job) {
    MoleculeOutput output;
    output.text = job.name;
    std::unique_lock lock(mutex);
    if (job.name == "0") {
      for (int seen = -1; seen != computed;) {
        seen = computed;
        progress.wait_for(lock, std::chrono::milliseconds(300));
      }
    } else {
      ++computed;
      progress.notify_all();
    }
    return output;
  };
  EXPECT_EQ(written_names(3000, 2, compute), in_order(3000));
}

}  // namespace
}  // namespace tavolen
