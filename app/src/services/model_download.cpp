/*
 * Brings a speech model onto the disk and into the recogniser slot, and describes its state as
 * JSON. download_model waits for download_lock, then moves to the blocking pool, where
 * download_holding_lock picks the variant, fetches the file if it is missing and installs an
 * engine. The body is written to a partial path and renamed only when complete, so a broken
 * transfer does not take the name that the presence check looks for.
 */
#include "services/model_download.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "runtime/async_lock.hpp"
#include "services/http_file_fetch.hpp"
#include "services/model_files.hpp"
#include "services/model_in_use.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr std::string_view target_name = "ulo_voice::model_download";
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Downloads are strictly one at a time in the process.
AsyncLock download_lock;

// The path is given even when the file is missing; it then tells where the download would put it.
Json status_record(const asr::ModelVariant& variant, const fs::path& file, bool ready) {
  return Json{{"status", ready ? "ready" : "not-downloaded"}, {"variant", variant.id}, {"path", file.string()}};
}

// Events of the turbo variants keep their original members; the others say
// which variant they are about.
Json with_variant(Json payload, const asr::ModelVariant& variant) {
  if (!asr::is_turbo(variant)) payload["variant"] = variant.id;
  return payload;
}

// A total of 0 gives 0 percent instead of a division by zero. The cap matters when the total is
// only assumed: 1,100 bytes of an expected 1,000 show as 100, not 110.
Json progress_payload(std::uint64_t bytes, std::uint64_t total, const asr::ModelVariant& variant) {
  const float percent =
      total == 0 ? 0.0F : std::min(static_cast<float>(bytes) / static_cast<float>(total) * 100.0F, 100.0F);
  return with_variant(Json{{"bytesDownloaded", bytes}, {"totalBytes", total}, {"percent", percent}}, variant);
}

AppError fetch_failure(const FetchError& error) {
  switch (error.stage) {
    case FetchError::Stage::request: return {ErrorKind::network, "model download failed: " + error.detail};
    case FetchError::Stage::status: return {ErrorKind::network, "model download HTTP " + error.detail};
    case FetchError::Stage::chunk: return {ErrorKind::network, "model chunk error: " + error.detail};
    // Only this stage concerns the local disk, so it alone becomes an io error instead of a
    // network one.
    case FetchError::Stage::file: break;
  }
  return {ErrorKind::io, error.detail};
}

// Loads the model file, starts its warm-up and puts it in the slot. A file
// at fault is set aside, so it no longer counts as downloaded.
Result<void> install_engine(const fs::path& file, RecogniserSlot& slot, Backend backend) {
  auto engine = WhisperEngine::load(file, backend);
  if (!engine) {
    // Called for every load error; the file stays in place unless the error shows that the file
    // itself is at fault.
    set_aside_unloadable(file, engine.error());
    return std::unexpected(engine.error());
  }
  // Has to come before the move into the slot, which leaves nothing usable in `engine`.
  engine->warm_up();
  slot.replace(std::move(*engine));
  return {};
}

Result<void> fetch(const ModelDownload& download, const asr::ModelVariant& variant, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return fail(ErrorKind::io, error.message());

  const auto partial = asr::partial_path(target);
  // One second in the past, so the first chunk is always reported.
  auto last_event = Clock::now() - std::chrono::seconds(1);
  const auto observe = [&](std::uint64_t bytes, std::uint64_t total) {
    // Limits the events, as chunks can come much faster than a display needs: chunks at 0, 40, 90
    // and 130 ms give events at 0 and 130.
    if (Clock::now() - last_event <= kProgressInterval) return;
    download.emit("model:download:progress", progress_payload(bytes, total, variant));
    last_event = Clock::now();
  };
  const auto url = fmt::format("{}/{}", download.base_url, variant.file_name);
  const auto fetched = fetch_to_file(url, partial, variant.assumed_size, observe, download.stop);
  if (!fetched) return std::unexpected(fetch_failure(fetched.error()));

  // Durable, so a crash right after never leaves a "complete" download that vanishes.
  if (auto renamed = rename_durably(partial, target); !renamed) return fail(ErrorKind::io, renamed.error());
  // Sent regardless of the interval, because observe may have dropped the last chunk. Coming after
  // the rename, it and the completion event speak of a file already under its final name.
  download.emit("model:download:progress", progress_payload(fetched->bytes, fetched->total, variant));
  download.emit("model:download:complete",
                with_variant(Json{{"path", target.string()}, {"bytes", fetched->bytes}}, variant));
  log::info(target_name, "model download complete", {{"bytes", fetched->bytes}, {"target", target}});
  return {};
}

// An id that the catalogue does not know falls back to the selected variant and is not an error.
const asr::ModelVariant& variant_to_fetch(const ModelDownload& download) {
  if (const auto* named = asr::find_variant(download.variant)) return *named;
  return *model_in_use({.chosen = download.chosen, .present = present_variants(download.models_dir)}).selected;
}

// The whole download, with the download lock held.
Result<Json> download_holding_lock(const ModelDownload& download) {
  const auto& variant = variant_to_fetch(download);
  const auto target = download.models_dir / variant.file_name;
  // Must be checked with the lock held: tested before queueing, it would miss a file that the call
  // ahead is still fetching.
  if (asr::is_model_present(target)) {
    if (!download.slot.has_engine()) {
      if (auto installed = install_engine(target, download.slot, download.backend); !installed) {
        return std::unexpected(installed.error());
      }
    }
    return status_record(variant, target, true);
  }
  if (auto fetched = fetch(download, variant, target); !fetched) return std::unexpected(fetched.error());
  // After a fresh download the engine goes into the slot even if one is already there, unlike in
  // the branch above.
  if (auto installed = install_engine(target, download.slot, download.backend); !installed) {
    return std::unexpected(installed.error());
  }
  return status_record(variant, target, true);
}

}  // namespace

std::string model_base_url() {
  const char* configured = std::getenv("ULO_MODEL_BASE_URL");
  // An empty variable counts as unset. Trailing slashes are dropped because fetch puts one before
  // the file name: "base//" becomes "base".
  std::string base = configured != nullptr && *configured != '\0' ? configured : std::string(kDefaultModelBaseUrl);
  while (base.ends_with('/')) base.pop_back();
  return base;
}

Json model_status(const fs::path& models_dir, std::string_view chosen) {
  // Selects in the same way as variant_to_fetch does without a named variant, so status and
  // download agree on the file.
  return model_status(models_dir, *model_in_use({.chosen = chosen, .present = present_variants(models_dir)}).selected);
}

Json model_status(const fs::path& models_dir, const asr::ModelVariant& variant) {
  const auto file = models_dir / variant.file_name;
  return status_record(variant, file, asr::is_model_present(file));
}

Backend recognition_backend(const VoiceSettings& settings) {
  return settings.gpu_enabled ? Backend::automatic : Backend::cpu;
}

// `runtime` and the slot inside `download` are held by reference while the call may still be
// queued, so both must outlive it. The lock is taken in one callback and released in another,
// possibly on a different thread.
void download_model(ModelDownload download, Runtime& runtime, DownloadReply done) {
  download_lock.acquire([download = std::move(download), &runtime, done = std::move(done)]() mutable {
    runtime.post_blocking([download = std::move(download), done = std::move(done)] {
      auto result = download_holding_lock(download);
      // Released before the reply, so that `done` can ask for another download without waiting on
      // this one. A failed result passes through here too.
      download_lock.release();
      done(std::move(result));
    });
  });
}

}  // namespace ulo::app
