#ifndef TARNWICK_LINSYS_WORKERTHREAD_H
#define TARNWICK_LINSYS_WORKERTHREAD_H

#include <condition_variable>
#include <mutex>
#include <thread>

namespace LsSol {

// One thread that runs one job at a time for its owner: Start hands it a job,
// Wait blocks until that job has returned. The thread is made by the first
// Start (its only allocation) and ends with the object, after the job it may
// be running. A job is a plain function and its context (no std::function,
// so starting a job allocates nothing). Everything the job writes is visible
// to the owner once Wait has returned, and everything the owner wrote before
// Start is visible to the job.
//
// Not thread-safe itself: one owner thread calls Start, Wait and IsRunning.
class CWorkerThread {
 public:
  using Job = void (*)(void* context);

  CWorkerThread() = default;
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;
  // Waits for the running job, then ends the thread.
  ~CWorkerThread();

  // Runs job(context) on the thread. A job still running is waited for first.
  void Start(Job job, void* context);
  // Returns once no job is running (at once when none was started).
  void Wait();
  // A job was started and Wait has not seen it end.
  bool IsRunning() const { return is_started; }

 private:
  void Loop();

  std::mutex mutex;
  std::condition_variable wake;  // a job or the end for the thread
  std::condition_variable done;  // the job returned, for the owner
  Job job_fn = nullptr;          // the job to run; nullptr once taken
  void* job_context = nullptr;
  bool is_busy = false;  // set by Start, cleared by the thread when the job returned
  bool is_stopping = false;
  bool is_started = false;  // owner side: a job was started and not waited for
  std::thread thread;
};

}  // namespace LsSol

#endif
