#include "commands/auth.hpp"

#include "commands/secret_store_access.hpp"
#include "startup/app_state.hpp"
#include "ulo/auth/stored_session.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view session_service = "com.quenlar.voice";
constexpr std::string_view session_account = "supabase-session";

Result<Json> store_session(const Args& args, AppState& state) {
  auto store = secret_store(state);
  if (!store) return std::unexpected(store.error());
  std::string text;
  try {
    text = auth::to_json(args.get<auth::StoredSession>("session")).dump();
  } catch (const nlohmann::json::exception& error) {  // text that is not UTF-8
    return fail(ErrorKind::json, error.what());
  }
  if (auto stored = (*store)->store(session_service, session_account, text); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

Result<Json> load_session(const Args&, AppState& state) {
  auto store = secret_store(state);
  if (!store) return std::unexpected(store.error());
  auto text = (*store)->load(session_service, session_account);
  if (!text) return fail(ErrorKind::keyring, text.error());
  if (!*text) return Json(nullptr);
  auto session = auth::session_from_text(**text);
  if (!session) return fail(ErrorKind::json, session.error());
  return auth::to_json(*session);
}

Result<Json> clear_session(const Args&, AppState& state) {
  auto store = secret_store(state);
  if (!store) return std::unexpected(store.error());
  if (auto removed = (*store)->remove(session_service, session_account); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

}  // namespace

void register_auth_commands(CommandRouter& router) {
  router.add("auth_store_session",
             {arg::record<auth::StoredSession>("session",
                                               [](const nlohmann::json& value) { return auth::session_from_json(value); })},
             store_session);
  router.add("auth_load_session", {}, load_session);
  router.add("auth_clear_session", {}, clear_session);
}

}  // namespace ulo::app
