/*
 * Checks model_in_use as a pure decision: facts about the choice, the files present, the
 * recommendation and the loaded model go in, and three catalogue pointers come out. In the table
 * the selected variant need not be on disk. The one to load is the selected variant if present,
 * else the most accurate file there, else null. The one shown is the loaded model, else the one to
 * load, else the selected one.
 */
#include <gtest/gtest.h>

#include "services/model_in_use.hpp"

namespace ulo::app {
namespace {

using asr::kBaseModel;
using asr::kFullModel;
using asr::kMediumModel;
using asr::kQuantisedModel;
using asr::kSmallModel;

TEST(ModelInUse, OneRuleForTheSelectedTheLoadedAndTheShownVariant) {
  struct Case {
    const char* name;
    // Facts that a case leaves out keep their defaults. Designated initialisers must follow the
    // declaration order of ModelFacts.
    ModelFacts facts;
    const asr::ModelVariant* selected;
    // Null exactly in the cases where no file is present, since there is nothing to load.
    const asr::ModelVariant* to_load;
    const asr::ModelVariant* shown;
  };
  // An example of how a recommendation counts, with small and medium on disk: a kept one for
  // medium makes medium selected and next to load. One for base that was not kept is passed over,
  // so the turbo rule selects the quantised model, and medium still loads as the most accurate
  // file there.
  const std::vector<Case> cases{
      {"nothing on disk, nothing measured: the turbo rule", {}, &kQuantisedModel, nullptr, &kQuantisedModel},
      {"nothing on disk: the recommendation is what a download fetches",
       {.recommended = &kSmallModel},
       &kSmallModel,
       nullptr,
       &kSmallModel},
      {"selected and present",
       {.chosen = "medium", .present = {&kSmallModel, &kMediumModel}, .loaded = &kMediumModel},
       &kMediumModel,
       &kMediumModel,
       &kMediumModel},
      {"selected and present, not loaded yet",
       {.chosen = "medium", .present = {&kSmallModel, &kMediumModel}},
       &kMediumModel,
       &kMediumModel,
       &kMediumModel},
      {"selected and missing: the most accurate file on disk loads and shows",
       {.chosen = "medium", .present = {&kBaseModel, &kSmallModel}, .loaded = &kSmallModel},
       &kMediumModel,
       &kSmallModel,
       &kSmallModel},
      {"selected and missing, nothing else on disk",
       {.chosen = "medium", .recommended = &kSmallModel},
       &kMediumModel,
       nullptr,
       &kMediumModel},
      {"a turbo choice takes the full model when its file is there",
       {.chosen = "large-v3-turbo-q5", .present = {&kQuantisedModel, &kFullModel}},
       &kFullModel,
       &kFullModel,
       &kFullModel},
      {"an unknown choice counts as none",
       {.chosen = "large-v9", .present = {&kQuantisedModel}},
       &kQuantisedModel,
       &kQuantisedModel,
       &kQuantisedModel},
      {"recommendation moved: the page keeps showing the model recognising",
       {.present = {&kSmallModel}, .recommended = &kMediumModel, .loaded = &kSmallModel},
       &kMediumModel,
       &kSmallModel,
       &kSmallModel},
      {"recommendation moved onto a file on disk: it loads next",
       {.present = {&kSmallModel, &kMediumModel}, .recommended = &kMediumModel, .loaded = &kSmallModel},
       &kMediumModel,
       &kMediumModel,
       &kSmallModel},
      {"busy-machine estimate not cached: it does not move a model on disk",
       {.present = {&kSmallModel, &kMediumModel},
        .recommended = &kBaseModel,
        .recommendation_kept = false,
        .loaded = &kMediumModel},
       &kQuantisedModel,
       &kMediumModel,
       &kMediumModel},
      {"busy-machine estimate not cached, nothing on disk: it still picks the first download",
       {.recommended = &kBaseModel, .recommendation_kept = false},
       &kBaseModel,
       nullptr,
       &kBaseModel},
      {"a choice outweighs the recommendation",
       {.chosen = "base", .present = {&kBaseModel, &kSmallModel}, .recommended = &kSmallModel},
       &kBaseModel,
       &kBaseModel,
       &kBaseModel},
  };
  for (const auto& [name, facts, selected, to_load, shown] : cases) {
    const auto decided = model_in_use(facts);
    // Compares addresses, not contents: the decision has to point at the catalogue's own
    // constants.
    EXPECT_EQ(decided.selected, selected) << name;
    EXPECT_EQ(decided.to_load, to_load) << name;
    EXPECT_EQ(decided.shown, shown) << name;
  }
}

}  // namespace
}  // namespace ulo::app
