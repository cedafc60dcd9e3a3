#pragma once
// whisper.cpp and ggml write their own log lines; they are routed into our
// logger (DEBUG, or WARN for their errors) instead of standard error.

namespace ulo::app {

void route_whisper_logs();

// Whether whisper.cpp, during the last model load on this thread, reported a
// file without any weight tensor (it then loads "successfully" and decodes
// nothing). Cleared by begin_model_load_watch().
void begin_model_load_watch();
bool model_load_found_no_weights();
// Whether the GPU back end failed to start during that load (whisper.cpp
// then uses the CPU).
bool model_load_lost_the_gpu();

}  // namespace ulo::app
