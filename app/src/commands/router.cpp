#include "commands/router.hpp"

#include <limits>

#include <fmt/format.h>

#include "ulo/log.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

template <typename T>
std::expected<std::any, std::string> typed(T value) {
  return std::any(std::move(value));
}

}  // namespace

namespace arg {

ArgSpec text(std::string key) {
  return {std::move(key), true, [](const json& value) -> std::expected<std::any, std::string> {
            if (!value.is_string()) return std::unexpected(std::string("expected a string"));
            return typed(value.get<std::string>());
          }};
}

ArgSpec optional_text(std::string key) {
  auto spec = text(std::move(key));
  spec.required = false;
  return spec;
}

ArgSpec optional_unsigned(std::string key) {
  return {std::move(key), false, [](const json& value) -> std::expected<std::any, std::string> {
            const bool fits =
                value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
            if (!fits) return std::unexpected(std::string("expected an unsigned integer"));
            return typed(value.get<std::uint64_t>());
          }};
}

ArgSpec optional_integer(std::string key) {
  return {std::move(key), false, [](const json& value) -> std::expected<std::any, std::string> {
            const bool fits = value.is_number_integer() &&
                              (!value.is_number_unsigned() ||
                               value.get<std::uint64_t>() <=
                                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
            if (!fits) return std::unexpected(std::string("expected an integer"));
            return typed(value.get<std::int64_t>());
          }};
}

}  // namespace arg

void CommandRouter::add(std::string name, std::vector<ArgSpec> args, Handler handler) {
  commands_.insert_or_assign(std::move(name), Command{std::move(args), std::move(handler)});
}

std::expected<Args, Rejection> CommandRouter::decode(std::string_view name, const Command& command,
                                                     const json& args) const {
  if (!args.is_object()) {
    return std::unexpected(Rejection{fmt::format("command `{}`: arguments must be a JSON object", name)});
  }
  Args decoded;
  for (const auto& spec : command.args) {
    const auto found = args.find(spec.key);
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

CommandOutcome CommandRouter::invoke(std::string_view name, const json& args, AppState& state) const {
  const auto found = commands_.find(std::string(name));
  if (found == commands_.end()) return std::unexpected(Rejection{fmt::format("unknown command `{}`", name)});
  auto decoded = decode(name, found->second, args);
  if (!decoded) return std::unexpected(decoded.error());
  try {
    return found->second.handler(*decoded, state);
  } catch (const std::exception& error) {
    log::error("ulo_voice::commands", "command handler crashed", {{"command", name}, {"error", error.what()}});
    return Result<Json>(fail(ErrorKind::internal, fmt::format("command `{}` crashed: {}", name, error.what())));
  }
}

}  // namespace ulo::app
