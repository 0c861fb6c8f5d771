// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/task_group.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quadrix {
namespace {

TEST(TaskGroup, RunsEveryTaskOnceBeforeWaitReturns) {
    // More tasks than helpers, some of which wait for groups of their own, twice over with one
    // group: a task left in the queue, run twice or still running at the end shows in `runs`.
    std::vector<std::atomic<int>> runs(40);
    TaskGroup group;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < runs.size(); i += 2) {
            group.run([&runs, i] {
                ++runs[i];
                TaskGroup inner;
                inner.run([&runs, i] { ++runs[i + 1]; });
                inner.wait();
            });
        }
        group.wait();
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), round + 1) << "task " << i;
    }
}

TEST(TaskGroup, WaitRethrowsWhatATaskThrewOnceAllAreDone) {
    std::atomic<int> done = 0;
    TaskGroup group;
    group.run([] { throw std::runtime_error("first"); });
    for (int i = 0; i < 5; ++i)
        group.run([&done] { ++done; });
    group.run([] { throw std::runtime_error("second"); });
    try {
        group.wait();
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(done.load(), 5);
    // The failure is not kept for the next wait.
    group.run([&done] { ++done; });
    EXPECT_NO_THROW(group.wait());
    EXPECT_EQ(done.load(), 6);
}

}  // namespace
}  // namespace quadrix
