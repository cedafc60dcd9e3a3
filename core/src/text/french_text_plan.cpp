/*
 * Decides once, from the settings, the correction and the target app, which French formatting
 * steps apply, then lets three functions carry them out at their own stages of the text's path.
 */
#include "ulo/text/french_text_plan.hpp"

#include "ulo/text/french_typography.hpp"
#include "ulo/text/plain_space_apps.hpp"
#include "ulo/text/spoken_formatting.hpp"

namespace ulo::french_text {

Plan plan_for(const VoiceSettings& settings, bool correction_runs, std::optional<std::string_view> app_id) {
  // The commands are French words and the spacing French rules.
  if (!settings.language.starts_with("fr")) return {};
  const auto mode = settings.spoken_formatting;
  return {
      .format_commands = mode == SpokenFormatting::on || (mode == SpokenFormatting::automatic && !correction_runs),
      .format_uncorrected = mode != SpokenFormatting::off,
      .typography = settings.french_typography && !(app_id && text::wants_plain_spaces(*app_id)),
  };
}

std::string before_correction(const Plan& plan, std::string text) {
  return plan.format_commands ? spoken_formatting::apply(text) : text;
}

// Commands are applied here only if before_correction left them alone, as in automatic mode with a
// correction running, so one plan never formats the same text twice.
std::string uncorrected(const Plan& plan, std::string processed) {
  return plan.format_uncorrected && !plan.format_commands ? spoken_formatting::apply(processed) : processed;
}

std::string for_pasting(const Plan& plan, std::string text) {
  return plan.typography ? french_typography::apply(text) : text;
}

}  // namespace ulo::french_text
