/*
 * Passes jobs to a worker through a single slot guarded by the mutex: Start fills it, Loop empties
 * it and runs the job unlocked, and is_busy stays true until the job returns, which is what Wait
 * and the destructor block on.
 */
#include "linsys/WorkerThread.h"

namespace LsSol {

CWorkerThread::~CWorkerThread() {
  if (!thread.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return !is_busy; });
    is_stopping = true;
  }
  wake.notify_one();
  thread.join();
}

void CWorkerThread::Start(Job job, void* context) {
  Wait();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    job_fn = job;
    job_context = context;
    is_busy = true;
  }
  is_started = true;
  if (!thread.joinable()) {
    // No notify is needed here: job_fn is already set, so the new thread's first predicate check
    // passes without sleeping.
    thread = std::thread([this] { Loop(); });
  } else {
    wake.notify_one();
  }
}

void CWorkerThread::Wait() {
  if (!is_started) return;
  std::unique_lock<std::mutex> lock(mutex);
  done.wait(lock, [this] { return !is_busy; });
  is_started = false;
}

void CWorkerThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return is_stopping || job_fn != nullptr; });
    if (job_fn == nullptr) return;  // stopping, nothing left to run
    const Job job = job_fn;
    void* const context = job_context;
    job_fn = nullptr;
    lock.unlock();
    job(context);
    lock.lock();
    is_busy = false;
    done.notify_one();
  }
}

}  // namespace LsSol
