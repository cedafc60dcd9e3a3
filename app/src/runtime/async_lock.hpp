#pragma once
// A mutual-exclusion lock whose waiters are callbacks, not threads: a caller
// that finds it held is queued and resumed when the holder releases it.

#include <deque>
#include <functional>
#include <mutex>

namespace ulo::app {

class AsyncLock {
 public:
  // Runs `holder` now if the lock is free, else once every earlier holder has
  // called release(). `holder` must call release() exactly once when done.
  void acquire(std::function<void()> holder);
  void release();

 private:
  std::mutex mutex_;
  bool held_ = false;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace ulo::app
