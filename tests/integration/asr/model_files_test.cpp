// A model file is set aside only when its own content made the load fail:
// a broken installation or a missing GPU must leave every model in place.

#include <gtest/gtest.h>

#include "services/model_files.hpp"
#include "services/whisper_local.hpp"
#include "temp_dir.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

// Returns the error of a load that is expected to fail. If the load succeeds, the test is marked
// as failed and a substitute error is returned, because error() may not be read from a result that
// holds a value.
AppError load_failure(const fs::path& file) {
  auto loaded = WhisperEngine::load(file, Backend::cpu);
  EXPECT_FALSE(loaded.has_value());
  return loaded ? AppError(ErrorKind::internal, "loaded") : loaded.error();
}

TEST(ModelFiles, OnlyTheFilesOwnFaultSetsItAside) {
  test::TempDir models{"models"};
  const auto file = models.path() / asr::kFullModel.file_name;
  test::write_junk(file, 1'000'001);
  const auto unreadable = load_failure(file);
  struct Case {
    const char* what;
    AppError failure;
    bool set_aside;
  };
  const std::vector<Case> cases{
      {"whisper.cpp cannot read it", unreadable, true},
      {"no CPU kernels for this processor",
       {ErrorKind::transcription,
        "failed to load Whisper model: no whisper.cpp CPU kernels for this processor in /usr/lib/ulo-voice/ggml"},
       false},
      {"no GPU", {ErrorKind::transcription, "no GPU device: this build or this machine offers none to whisper.cpp"},
       false},
      {"a throwing GPU set-up", {ErrorKind::transcription, "failed to load Whisper model: vk::DeviceLostError"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with a loadable model and no .bad file, so the outcome depends on the
    // failure passed in, not on the content at that moment or on the case before.
    fs::remove(asr::bad_path(file));
    fs::copy_file(test::tiny_model(), file, fs::copy_options::overwrite_existing);
    set_aside_unloadable(file, c.failure);
    // Both names are checked, so that setting aside means a move: exactly one of the two files
    // exists afterwards.
    EXPECT_EQ(fs::exists(file), !c.set_aside);
    EXPECT_EQ(fs::exists(asr::bad_path(file)), c.set_aside);
  }
}

}  // namespace
}  // namespace ulo::app
