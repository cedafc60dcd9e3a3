#pragma once
// The command router: an exact-name table of handlers. Arguments are decoded
// by the router before any handler runs; an unknown name or a missing or
// mistyped argument is the router's own rejection, naming command and key.

#include <any>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulo/error.hpp"

namespace ulo::app {

class Runtime;

// Results and events keep their members in the order they were written.
using Json = nlohmann::ordered_json;

// The decoded arguments of one call.
class Args {
 public:
  template <typename T>
  const T& get(std::string_view key) const {
    return std::any_cast<const T&>(values_.at(std::string(key)));
  }
  // Optional arguments that were absent (or null) are not present.
  template <typename T>
  std::optional<T> optional(std::string_view key) const {
    const auto found = values_.find(std::string(key));
    if (found == values_.end()) return std::nullopt;
    return std::any_cast<const T&>(found->second);
  }
  void set(std::string key, std::any value) { values_[std::move(key)] = std::move(value); }

 private:
  std::map<std::string, std::any> values_;
};

struct ArgSpec {
  std::string key;
  bool required = true;
  // Turns the JSON value into the typed argument, or describes the problem.
  std::function<std::expected<std::any, std::string>(const nlohmann::json&)> decode;
};

// Argument kinds used by the command table.
namespace arg {
ArgSpec text(std::string key);
ArgSpec optional_text(std::string key);
ArgSpec boolean(std::string key);
ArgSpec optional_unsigned(std::string key);  // std::uint64_t
ArgSpec optional_integer(std::string key);   // std::int64_t
// A record decoded by `decode` (e.g. settings_from_json).
template <typename T, typename Decode>
ArgSpec record(std::string key, Decode decode) {
  return ArgSpec{std::move(key), true, [decode](const nlohmann::json& value) -> std::expected<std::any, std::string> {
                   auto decoded = decode(value);
                   if (!decoded) return std::unexpected(decoded.error());
                   return std::any(T(std::move(*decoded)));
                 }};
}
}  // namespace arg

// The router's own rejection of a call (unknown command, bad argument).
struct Rejection {
  std::string message;
};

using CommandOutcome = std::expected<Result<Json>, Rejection>;

// How commands run. No handler may hold a task thread on blocking work:
// - `add`: a plain handler that may wait (file and network I/O, SQLite, the
//   secret store, recognition). `dispatch` runs it on the runtime's blocking
//   pool, which grows when every thread is busy, so a long handler
//   (stop_recording's final recognition, a download) never delays `ping`.
// - `add_async`: a handler started on a task thread that must not wait; it
//   hands its blocking steps to the blocking pool and calls `reply` once, from
//   any thread. Use it when the command waits for something that is not a
//   thread's work (e.g. the download lock): a queued waiter holds no thread.
// `invoke` runs a call on the calling thread and waits for its reply (tests,
// tools). A handler captures the services of its group (its context): the
// router itself knows none of them.
class CommandRouter {
 public:
  using Handler = std::function<Result<Json>(const Args&)>;
  using Reply = std::function<void(Result<Json>)>;
  using AsyncHandler = std::function<void(const Args&, Reply)>;
  using Done = std::function<void(CommandOutcome)>;

  // A name is registered once; a second registration is a programming error.
  void add(std::string name, std::vector<ArgSpec> args, Handler handler);
  void add_async(std::string name, std::vector<ArgSpec> args, AsyncHandler handler);

  // Decodes the arguments and runs the handler on the calling thread. An
  // exception escaping a handler becomes an internal error.
  CommandOutcome invoke(std::string_view name, const nlohmann::json& args) const;

  // Decodes the arguments and runs the handler on `runtime` without
  // blocking the caller; `done` gets the outcome exactly once.
  void dispatch(std::string_view name, const nlohmann::json& args, Runtime& runtime, Done done) const;

 private:
  struct Command {
    std::vector<ArgSpec> args;
    std::variant<Handler, AsyncHandler> handler;
  };
  void insert(std::string name, Command command);
  std::expected<Args, Rejection> decode(std::string_view name, const Command& command,
                                        const nlohmann::json& args) const;
  std::map<std::string, Command> commands_;
};

// A group's handler `handler(args, context)` as the router calls it. The
// context is a record of references to long-lived services, kept by value.
template <typename Context, typename Fn>
CommandRouter::Handler with(Context context, Fn handler) {
  return [context = std::move(context), handler](const Args& args) -> Result<Json> { return handler(args, context); };
}

}  // namespace ulo::app
