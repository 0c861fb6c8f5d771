// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/task_group.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "expr/vector_state.hpp"

namespace quadrix {

struct TaskGroup::Task {
    std::function<void()> work;
    bool taken = false;  // by a helper or by the group's wait
    bool done = false;
    std::exception_ptr failure;
};

namespace {

// The helpers and their queue, made at the first task and stopped at exit. One mutex guards
// the queue and every task's flags: tasks are few and each is long beside taking it.
class Helpers {
  public:
    static Helpers& instance() {
        static Helpers helpers;
        return helpers;
    }

    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    ~Helpers() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    bool has_threads() const { return !threads_.empty(); }

    void queue(const std::shared_ptr<TaskGroup::Task>& task) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(task);
        }
        work_ready_.notify_one();
    }

    // Runs the task here unless a helper has taken it; then waits until it is done.
    void finish(const std::shared_ptr<TaskGroup::Task>& task) {
        std::unique_lock lock(mutex_);
        if (!task->taken) {
            task->taken = true;
            queue_.erase(std::find(queue_.begin(), queue_.end(), task));
            lock.unlock();
            execute(*task);
            lock.lock();
            task->done = true;
            return;
        }
        task_done_.wait(lock, [&] { return task->done; });
    }

    static void execute(TaskGroup::Task& task) {
        try {
            task.work();
        } catch (...) {
            task.failure = std::current_exception();
        }
    }

  private:
    Helpers() {
        const unsigned cores = std::thread::hardware_concurrency();
        for (unsigned i = 1; i < cores; ++i)
            threads_.emplace_back([this] { serve(); });
    }

    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const std::shared_ptr<TaskGroup::Task> task = std::move(queue_.front());
            queue_.pop_front();
            task->taken = true;
            lock.unlock();
            // Whatever this thread ran before, the math library's AVX code must not pay for it.
            clear_upper_vector_state();
            execute(*task);
            lock.lock();
            task->done = true;
            task_done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable task_done_;
    std::deque<std::shared_ptr<TaskGroup::Task>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

TaskGroup::~TaskGroup() {
    try {
        wait();
    } catch (...) {
        // A destructor must not throw; whoever wants to hear of a failure calls wait().
    }
}

void TaskGroup::run(std::function<void()> task) {
    auto queued = std::make_shared<Task>();
    queued->work = std::move(task);
    tasks_.push_back(queued);
    Helpers& helpers = Helpers::instance();
    if (helpers.has_threads()) helpers.queue(queued);
}

void TaskGroup::wait() {
    Helpers& helpers = Helpers::instance();
    std::exception_ptr failure;
    for (const std::shared_ptr<Task>& task : tasks_) {
        if (helpers.has_threads()) {
            helpers.finish(task);
        } else {
            Helpers::execute(*task);
        }
        if (!failure) failure = task->failure;
    }
    tasks_.clear();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quadrix
