#include "commands/login_item.hpp"

namespace ulo::app {
namespace {

Result<Json> login_item_status(const Args&, const LoginItemContext& context) {
  auto& item = *context.login_item;
  const auto enabled = item.enabled();
  if (!enabled) return fail(ErrorKind::io, enabled.error());
  Json status;
  status["available"] = item.available();
  status["enabled"] = *enabled;
  return status;
}

Result<Json> login_item_enable(const Args&, const LoginItemContext& context) {
  if (auto done = context.login_item->enable(); !done) return fail(ErrorKind::io, done.error());
  return Json(nullptr);
}

Result<Json> login_item_disable(const Args&, const LoginItemContext& context) {
  if (auto done = context.login_item->disable(); !done) return fail(ErrorKind::io, done.error());
  return Json(nullptr);
}

}  // namespace

void register_login_item_commands(CommandRouter& router, LoginItemContext context) {
  router.add("login_item_status", {}, with(context, login_item_status));
  router.add("login_item_enable", {}, with(context, login_item_enable));
  router.add("login_item_disable", {}, with(context, login_item_disable));
}

}  // namespace ulo::app
