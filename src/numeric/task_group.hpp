// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace quadrix {

/// Work handed to the program's helper threads while the caller goes on with its own: one
/// helper per core beside the first (none on a single core), shared by every group. A task the
/// helpers have not taken by the time its group waits runs there, on the waiting thread, so a
/// group nested in another's task, or one whose helpers are busy, still finishes; with no
/// helper at all, every task simply runs in wait(). Tasks must write only what no other task
/// or the caller touches until wait() returns; a computation split this way gives the same
/// bits as done in one piece.
class TaskGroup {
  public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    /// Waits for the tasks still running; an exception one threw is dropped.
    ~TaskGroup();

    /// Queues `task`.
    void run(std::function<void()> task);

    /// Returns once every task given to run() is done, running those no helper has taken; then
    /// rethrows the first exception a task threw, if any. The group may be given more tasks
    /// afterwards.
    void wait();

    struct Task;

  private:
    std::vector<std::shared_ptr<Task>> tasks_;
};

}  // namespace quadrix
