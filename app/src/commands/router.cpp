/*
 * Keeps the table of commands by name, checks the JSON arguments against each command's specs and
 * runs the handler. `invoke` waits for the answer, while `dispatch` hands the work to the runtime
 * and answers through a callback. Both decode first, so a handler never runs with a required
 * argument missing or of the wrong type. An unknown name or bad arguments give a `Rejection`; a
 * handler that fails or throws gives an error inside the result. Nothing here locks the table, so
 * registration belongs before the first call.
 */
#include "commands/router.hpp"

#include <atomic>
#include <cassert>
#include <future>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

// A `std::any` gives its value back only as the exact type stored, so handlers must read an
// argument as the type its spec decodes to, e.g. `std::uint64_t` for `optional_unsigned`.
template <typename T>
std::expected<std::any, std::string> typed(T value) {
  return std::any(std::move(value));
}

Result<Json> crashed(std::string_view name, std::string_view what) {
  log::error("ulo_voice::commands", "command handler crashed", {{"command", name}, {"error", what}});
  return fail(ErrorKind::internal, fmt::format("command `{}` crashed: {}", name, what));
}

// Turns an exception into an error result, so a throwing handler does not take down the thread
// that runs it.
Result<Json> run_plain(std::string_view name, const CommandRouter::Handler& handler, const Args& args,
                       AppState& state) {
  try {
    return handler(args, state);
  } catch (const std::exception& error) {
    return crashed(name, error.what());
  }
}

// Starts an asynchronous handler; `reply` is called once whatever happens.
void run_async(const std::string& name, const CommandRouter::AsyncHandler& handler, const Args& args,
               AppState& state, CommandRouter::Reply reply) {
  // Shared, because a handler may copy the reply and keep it after this function has returned; all
  // copies must see one flag.
  auto replied = std::make_shared<std::atomic<bool>>(false);
  CommandRouter::Reply once = [replied, reply = std::move(reply)](Result<Json> result) {
    // `exchange` returns the earlier value, so only the first call gets false and delivers. If a
    // handler replies and then throws, the crash is logged but its reply is dropped here.
    if (!replied->exchange(true)) reply(std::move(result));
  };
  try {
    handler(args, state, once);
  } catch (const std::exception& error) {
    once(crashed(name, error.what()));
  }
}

}  // namespace

namespace arg {

ArgSpec text(std::string key) {
  return {std::move(key), true, [](const json& value) -> std::expected<std::any, std::string> {
            if (!value.is_string()) return std::unexpected(std::string("expected a string"));
            return typed(value.get<std::string>());
          }};
}

// Being optional also changes how null is read: `decode` treats an explicit null as an argument
// left out.
ArgSpec optional_text(std::string key) {
  auto spec = text(std::move(key));
  spec.required = false;
  return spec;
}

ArgSpec boolean(std::string key) {
  return {std::move(key), true, [](const json& value) -> std::expected<std::any, std::string> {
            if (!value.is_boolean()) return std::unexpected(std::string("expected a boolean"));
            return typed(value.get<bool>());
          }};
}

ArgSpec optional_unsigned(std::string key) {
  return {std::move(key), false, [](const json& value) -> std::expected<std::any, std::string> {
            // A parsed non-negative number is held as unsigned, but one built from a signed C++
            // integer is not, so both forms are accepted. -1 and 5.0 are refused.
            const bool fits =
                value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
            if (!fits) return std::unexpected(std::string("expected an unsigned integer"));
            return typed(value.get<std::uint64_t>());
          }};
}

ArgSpec optional_integer(std::string key) {
  return {std::move(key), false, [](const json& value) -> std::expected<std::any, std::string> {
            // The library counts unsigned values as integers too, so those above the signed
            // maximum need their own test: 9223372036854775808 would otherwise turn negative in
            // the conversion below.
            const bool fits = value.is_number_integer() &&
                              (!value.is_number_unsigned() ||
                               value.get<std::uint64_t>() <=
                                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
            if (!fits) return std::unexpected(std::string("expected an integer"));
            return typed(value.get<std::int64_t>());
          }};
}

}  // namespace arg

// `emplace` keeps the existing entry when a name is taken. A build with assertions stops there;
// without them the first registration stays in force.
void CommandRouter::insert(std::string name, Command command) {
  [[maybe_unused]] const bool inserted = commands_.emplace(std::move(name), std::move(command)).second;
  assert(inserted && "command registered twice");
}

void CommandRouter::add(std::string name, std::vector<ArgSpec> args, Handler handler) {
  insert(std::move(name), Command{std::move(args), std::move(handler)});
}

void CommandRouter::add_async(std::string name, std::vector<ArgSpec> args, AsyncHandler handler) {
  insert(std::move(name), Command{std::move(args), std::move(handler)});
}

// Walks the specs, not the JSON, so unknown keys are ignored. The first missing or invalid
// argument ends the decoding with a message naming it.
std::expected<Args, Rejection> CommandRouter::decode(std::string_view name, const Command& command,
                                                     const json& args) const {
  if (!args.is_object()) {
    return std::unexpected(Rejection{fmt::format("command `{}`: arguments must be a JSON object", name)});
  }
  Args decoded;
  for (const auto& spec : command.args) {
    const auto found = args.find(spec.key);
    // Null counts as absent for an optional argument only. For a required one it goes on to the
    // decoder, which refuses it as the wrong type.
    if (found == args.end() || (!spec.required && found->is_null())) {
      if (spec.required) {
        return std::unexpected(Rejection{fmt::format("command `{}`: missing argument `{}`", name, spec.key)});
      }
      continue;
    }
    auto value = spec.decode(*found);
    if (!value) {
      return std::unexpected(
          Rejection{fmt::format("command `{}`: invalid argument `{}`: {}", name, spec.key, value.error())});
    }
    decoded.set(spec.key, std::move(*value));
  }
  return decoded;
}

// A plain handler runs on the calling thread. An asynchronous one is started there too, and the
// caller then blocks until the reply arrives.
CommandOutcome CommandRouter::invoke(std::string_view name, const json& args, AppState& state) const {
  const auto found = commands_.find(std::string(name));
  if (found == commands_.end()) return std::unexpected(Rejection{fmt::format("unknown command `{}`", name)});
  auto decoded = decode(name, found->second, args);
  if (!decoded) return std::unexpected(decoded.error());
  if (const auto* plain = std::get_if<Handler>(&found->second.handler)) {
    return run_plain(name, *plain, *decoded, state);
  }
  std::promise<Result<Json>> reply;
  auto replied = reply.get_future();
  // Capturing the local promise by reference works because `get` below holds this frame until the
  // reply. A promise can be set only once, which the flag in `run_async` guarantees.
  run_async(found->first, std::get<AsyncHandler>(found->second.handler), *decoded, state,
            [&reply](Result<Json> result) { reply.set_value(std::move(result)); });
  return replied.get();
}

// `done` is called directly on this thread for a rejected call, and otherwise from the work handed
// to the runtime, so it must cope with either.
void CommandRouter::dispatch(std::string_view name, const json& args, AppState& state, Done done) const {
  const auto found = commands_.find(std::string(name));
  if (found == commands_.end()) return done(std::unexpected(Rejection{fmt::format("unknown command `{}`", name)}));
  auto decoded = decode(name, found->second, args);
  if (!decoded) return done(std::unexpected(decoded.error()));
  // The table outlives every call: entries are never removed.
  const auto& [command_name, command] = *found;
  if (const auto* plain = std::get_if<Handler>(&command.handler)) {
    // The task refers to the name stored in the table, as the `name` view may be gone when it
    // runs; the decoded arguments move in for the same reason. `state` is held by reference and
    // must outlive the task.
    state.runtime.post_blocking([&command_name, plain, decoded = std::move(*decoded), &state, done = std::move(done)] {
      done(run_plain(command_name, *plain, decoded, state));
    });
    return;
  }
  state.runtime.post([&command_name, &command, decoded = std::move(*decoded), &state, done = std::move(done)] {
    // `done` is copied rather than borrowed, since the reply may come after this task has ended.
    run_async(command_name, std::get<AsyncHandler>(command.handler), decoded, state,
              [done](Result<Json> result) { done(std::move(result)); });
  });
}

}  // namespace ulo::app
