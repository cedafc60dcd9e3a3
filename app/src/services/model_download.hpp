#pragma once
// The recogniser's model on disk: which one is used and whether it is there
// (`model_status`), and its one-time download with progress events
// (`download_model`), after which the new model is loaded into the slot.

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/runtime.hpp"
#include "services/recogniser_slot.hpp"
#include "ulo/error.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

inline constexpr std::string_view kDefaultModelBaseUrl = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main";

// ULO_MODEL_BASE_URL when set, else the public model host's whisper.cpp folder.
std::string model_base_url();

using EventSink = std::function<void(const std::string& name, const nlohmann::ordered_json& payload)>;

struct ModelDownload {
  std::filesystem::path models_dir;
  std::string base_url;  // the file name is appended after a "/"
  RecogniserSlot& slot;
  EventSink emit;
  // Requested when the application quits: the transfer ends, the partial
  // file stays.
  std::stop_token stop = {};
  // The variant to fetch (a catalogue id); empty: the one selected for `chosen`.
  std::string variant = {};
  // The user's choice or the recommendation (see asr::selected_variant).
  std::string chosen = {};
  Backend backend = Backend::automatic;
};

// {"status": "ready" | "not-downloaded", "variant": id, "path": file} for the
// variant selected for `chosen`.
nlohmann::ordered_json model_status(const std::filesystem::path& models_dir, std::string_view chosen = {});

// Where the recogniser runs for these settings: the CPU when `gpuEnabled` is off.
Backend recognition_backend(const VoiceSettings& settings);

using DownloadReply = std::function<void(Result<nlohmann::ordered_json>)>;

// Downloads the variant (by default the selected one, the quantised turbo
// for a turbo choice) unless its file is present, then makes sure the slot
// holds an engine of it, and calls `done` with the status record. Progress
// and completion events of variants other than the turbo ones carry their
// `variant` id. A file that fails to load through its own fault is set
// aside as ".bad" (see set_aside_unloadable), so the next call downloads
// afresh. One
// download at a time in the process: a second call is queued (holding no
// thread) until the first ends and then finds the file present. The transfer
// and the model load run on the runtime's blocking pool.
void download_model(ModelDownload download, Runtime& runtime, DownloadReply done);

}  // namespace ulo::app
