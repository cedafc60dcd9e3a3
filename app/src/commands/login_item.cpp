/*
 * Serves the three login-item commands by passing each one to the platform object held in the
 * application state, turning its failures into `io` errors.
 */
#include "commands/login_item.hpp"

#include "startup/app_state.hpp"

namespace ulo::app {
namespace {

Result<Json> login_item_status(const Args&, AppState& state) {
  auto& item = *state.platform.login_item;
  const auto enabled = item.enabled();
  // When the state cannot be read the whole command fails, so a reply with `available` also
  // carries a known `enabled`.
  if (!enabled) return fail(ErrorKind::io, enabled.error());
  Json status;
  status["available"] = item.available();
  status["enabled"] = *enabled;
  return status;
}

Result<Json> login_item_enable(const Args&, AppState& state) {
  if (auto done = state.platform.login_item->enable(); !done) return fail(ErrorKind::io, done.error());
  return Json(nullptr);
}

Result<Json> login_item_disable(const Args&, AppState& state) {
  if (auto done = state.platform.login_item->disable(); !done) return fail(ErrorKind::io, done.error());
  return Json(nullptr);
}

}  // namespace

void register_login_item_commands(CommandRouter& router) {
  router.add("login_item_status", {}, login_item_status);
  router.add("login_item_enable", {}, login_item_enable);
  router.add("login_item_disable", {}, login_item_disable);
}

}  // namespace ulo::app
