#pragma once
// The history database connection and the mutex that guards it, as handed to
// the services that read or write the history. Hold the mutex for every use
// of the connection.

#include <mutex>

#include "ulo/db/sqlite.hpp"

namespace ulo::app {

struct HistoryHandle {
  std::mutex& mutex;
  db::Connection& connection;
};

}  // namespace ulo::app
