/*
 * Follows a speed measurement from probe times to a recommended model. recommend() picks a variant
 * from estimates, scale_to_10s() turns the times of tiny probe models into an estimate for a real
 * shape, and ModelSpeed measures in the background and caches the result for one machine. The
 * ModelSpeed tests pass in a fake measurement, so they check calls and caching, not real speed.
 * Their order matters: ensure_measured() starts the work and wait() must return before results are
 * read.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>
#include <vector>

#include "services/model_speed.hpp"
#include "services/model_speed_probe.hpp"
#include "ulo/asr/stop_plan.hpp"
#include "temp_dir.hpp"

namespace ulo::app {
namespace {

using testing_support::TempDir;

// The cases place the goal at 1500 ms or more but below 1600: medium at 1500 is taken, while the
// quantised turbo at 1600 is not. In the last case even base misses it with 1900 ms and is chosen
// as the fastest.
TEST(ModelRecommendation, TheMostAccurateVariantWithinTheGoalElseTheFastest) {
  struct Case {
    Estimates estimates;
    const char* recommended;  // nullptr: none
  };
  for (const auto& [estimates, recommended] : std::initializer_list<Case>{
           {{}, nullptr},
           {{{"base", 700}, {"small", 2100}, {"medium", 6000}, {"large-v3-turbo-q5", 16400},
             {"large-v3-turbo", 20000}},
            "base"},
           {{{"base", 200}, {"small", 600}, {"medium", 1500}, {"large-v3-turbo-q5", 1600}, {"large-v3-turbo", 1700}},
            "medium"},
           // Same accuracy: the smaller quantised file wins over the full one.
           {{{"base", 90}, {"small", 200}, {"medium", 500}, {"large-v3-turbo-q5", 800}, {"large-v3-turbo", 900}},
            "large-v3-turbo-q5"},
           {{{"base", 1900}, {"small", 4000}, {"medium", 9000}, {"large-v3-turbo-q5", 20000},
             {"large-v3-turbo", 30000}},
            "base"},
       }) {
    const auto* variant = recommend(estimates);
    if (recommended == nullptr) {
      EXPECT_EQ(variant, nullptr);
    } else {
      ASSERT_NE(variant, nullptr) << recommended;
      EXPECT_EQ(variant->id, recommended);
    }
  }
}

TEST(ModelSpeedScaling, LayersAndContextScaleTheProbeTimes) {
  // Encoder: 10 ms fixed + 20 ms a layer at 150 frames; decoder: 4 ms fixed
  // + 2 ms a layer over 2 passes.
  static_assert(kProbeLayers == 3);
  // Two points give a line: the encoder costs (70 - 30) / 2 = 20 ms a layer and 30 - 20 = 10 ms
  // fixed, the decoder (10 - 6) / 2 = 2 ms and 4 ms. The divisor 2 is the step from one layer to
  // three, hence the assertion on kProbeLayers.
  const PhaseTimes one{30, 6};
  const PhaseTimes three{70, 10};
  const asr::ModelDimensions shape{51865, 512, 8, 6, 6, 80};
  const double context = asr::context_work(596) / asr::context_work(150);
  // For the six layers of this shape that is 130 ms, scaled by the larger audio context.
  const double encode = (10 + 20 * 6) * context;
  // The probe time covers 2 passes, so one pass costs (4 + 12) / 2 = 8 ms.
  const double decode = (4 + 2 * 6) / 2.0 * kDecodeStepsPer10s;
  // The check after this one swaps the two probes, which would give -20 ms a layer; the slope is
  // held at zero, and the 70 and 10 ms stand as fixed costs.
  EXPECT_NEAR(scale_to_10s(one, three, shape, 150, 2), encode + decode, 1.0);
  // Noise that makes three layers look faster than one counts as no layer cost.
  EXPECT_NEAR(scale_to_10s(three, one, shape, 150, 2), 70 * context + 10 / 2.0 * kDecodeStepsPer10s, 1.0);
}

class ModelSpeedCache : public testing::Test {
 protected:
  // Gives predictable times of 100 ms for each audio layer: 600 for base with 6 layers, 2400 for
  // medium with 24. The count is atomic because the measurement runs in the background.
  ModelSpeed::Measure counting_measure() {
    return [this](const asr::ModelVariant& variant, std::stop_token) -> Result<std::uint32_t> {
      ++measured_;
      return static_cast<std::uint32_t>(100 * variant.dimensions.n_audio_layer);
    };
  }

  TempDir dir_{"speed"};
  std::filesystem::path cache_ = dir_.path() / "model-speed.json";
  const MachineKey machine_{"Test CPU", 2, "cpu"};
  std::atomic<int> measured_ = 0;
};

TEST_F(ModelSpeedCache, MeasuresOnceInTheBackgroundThenLoadsForTheSameMachine) {
  {
    // The inner scope destroys this object before the next one is made, so what the next one knows
    // can come only from the cache file.
    ModelSpeed speed(cache_, machine_, counting_measure());
    EXPECT_EQ(speed.estimate_ms("base"), std::nullopt);
    EXPECT_EQ(speed.recommended(), nullptr);
    std::atomic<bool> told = false;
    speed.ensure_measured([&] { told = true; });
    // A second call while the first is at work or done must not measure again: the count below is
    // 5, not 10.
    speed.ensure_measured();
    speed.wait();
    EXPECT_TRUE(told);
    EXPECT_EQ(measured_.load(), 5);
    EXPECT_EQ(speed.estimate_ms("base"), 600u);
    EXPECT_EQ(speed.estimate_ms("medium"), 2400u);
    ASSERT_NE(speed.recommended(), nullptr);
    // small is estimated at 1200 ms and meets the goal, medium at 2400 ms does not.
    EXPECT_EQ(speed.recommended()->id, "small");
    EXPECT_TRUE(speed.recommendation_kept());
  }
  ModelSpeed again(cache_, machine_, counting_measure());
  again.ensure_measured();
  again.wait();
  EXPECT_EQ(measured_.load(), 5) << "the cache of this machine is used";
  EXPECT_EQ(again.estimate_ms("small"), 1200u);
  EXPECT_TRUE(again.recommendation_kept());

  // Only the thread count in the key differs, and that is enough to reject the cached times.
  ModelSpeed changed(cache_, {"Test CPU", 4, "cpu"}, counting_measure());
  changed.ensure_measured();
  changed.wait();
  EXPECT_EQ(measured_.load(), 10) << "another thread count measures again";
}

TEST_F(ModelSpeedCache, AFailedMeasurementLeavesNoRecommendationAndNoCache) {
  ModelSpeed speed(cache_, machine_, [](const asr::ModelVariant& variant, std::stop_token) -> Result<std::uint32_t> {
    if (variant.id == "medium") return fail(ErrorKind::transcription, "probe failed");
    return 500u;
  });
  speed.ensure_measured();
  speed.wait();
  EXPECT_EQ(speed.estimate_ms("small"), 500u);
  // The estimates that succeeded stay readable, but an incomplete set gives no recommendation and
  // is not written to disk.
  EXPECT_EQ(speed.recommended(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(cache_));
}

// Programs that keep the processors busy during the measurement make its
// times say little about the machine: used for this run, not cached.
TEST_F(ModelSpeedCache, AMeasurementOnABusyMachineIsNotCached) {
  std::vector<pid_t> burners;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      execlp("sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit leaves the forked copy at once, without running the test
      // program's exit handlers.
      _exit(127);
    }
    burners.push_back(child);
  }
  ModelSpeed speed(cache_, machine_, [](const asr::ModelVariant&, std::stop_token) -> Result<std::uint32_t> {
    // The fake measurement uses almost no processor time itself but lasts long enough for the load
    // of the two loops to be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 500u;
  });
  speed.ensure_measured();
  speed.wait();
  // The loops never end by themselves, so they are killed before the checks; waitpid then removes
  // the dead children.
  for (const pid_t burner : burners) {
    kill(burner, SIGKILL);
    waitpid(burner, nullptr, 0);
  }
  EXPECT_EQ(speed.estimate_ms("small"), 500u);
  EXPECT_NE(speed.recommended(), nullptr);
  EXPECT_FALSE(speed.recommendation_kept()) << "the next start measures again";
  EXPECT_FALSE(std::filesystem::exists(cache_));
}

// The real engine on random weights of base's dimensions: a positive time
// that grows with the model.
TEST(ModelSpeedProbe, TimesTheRealEngine) {
  const auto base = estimate_stop_to_text_ms(asr::kBaseModel, 2, {});
  ASSERT_TRUE(base) << base.error().message();
  EXPECT_GT(*base, 0u);
  const auto small = estimate_stop_to_text_ms(asr::kSmallModel, 2, {});
  ASSERT_TRUE(small) << small.error().message();
  // Real times differ between machines, so only their order is compared.
  EXPECT_GT(*small, *base);
}

}  // namespace
}  // namespace ulo::app
