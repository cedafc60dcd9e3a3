#pragma once
// The settings page's checks of a language-model service: the models a
// server offers, and one tiny streamed request that tells whether the
// chosen service answers, how soon and how fast. Failures carry a stable
// reason code the page turns into French.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ulo/llm/model_service.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::llm {

struct CheckFailure {
  // "unreachable", "unauthorized", "model_not_found", "timeout", "bad_response"
  std::string reason;
  std::string message;  // the server's own words where it gave some
};

struct ServiceTimes {
  std::string model;
  std::chrono::milliseconds first_token{0};
  std::chrono::milliseconds total{0};
};

// The ids of `GET <base>/models` (OpenAI's {"data":[{"id":…}]}), sorted.
std::expected<std::vector<std::string>, CheckFailure> list_models(std::string_view base_url,
                                                                  const std::optional<std::string>& key);

// One short answer from the service; `cleanup_model` names the Messages model.
std::expected<ServiceTimes, CheckFailure> try_service(const ModelService& service, CleanupModel cleanup_model);

}  // namespace ulo::llm
