/*
 * Converts voice settings and their nested recipes, app profiles and snippets to and from JSON.
 * Reading goes through decode_record(), which checks for an object, hands a FieldReader to the
 * read_fields() overload for the type, and returns either the record or the first error as text.
 * Lists recurse through decode_item() back into decode_record(), so an error carries the path to
 * the bad item. Writing uses the to_json() overloads. Both directions share the enum name tables
 * and must agree on the key strings.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ulo/settings/voice_settings.hpp"

namespace ulo {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Pairs each enum value with its JSON spelling. A linear search serves both directions, name_of()
// for writing and read_enum() for reading, so a spelling is changed in one place; doing so makes
// stored files with the old one unreadable.
template <typename Enum, std::size_t N>
using EnumNames = std::array<std::pair<Enum, std::string_view>, N>;

// The size is spelled out in the type, so a new enumerator needs both a new row and a larger
// count. The first row also serves as the fallback in name_of().
constexpr EnumNames<RecordMode, 2> mode_names{{{RecordMode::hold, "hold"}, {RecordMode::toggle, "toggle"}}};
constexpr EnumNames<OverlayPosition, 5> position_names{{
    {OverlayPosition::bottom_center, "bottom-center"},
    {OverlayPosition::bottom_right, "bottom-right"},
    {OverlayPosition::top_center, "top-center"},
    {OverlayPosition::notch, "notch"},
    {OverlayPosition::custom, "custom"},
}};
constexpr EnumNames<Theme, 3> theme_names{{{Theme::light, "light"}, {Theme::dark, "dark"}, {Theme::system, "system"}}};
constexpr EnumNames<CleanupModel, 2> model_names{
    {{CleanupModel::haiku, "haiku"}, {CleanupModel::sonnet, "sonnet"}}};
constexpr EnumNames<LlmProvider, 2> provider_names{
    {{LlmProvider::anthropic, "anthropic"}, {LlmProvider::openai, "openai"}}};
constexpr EnumNames<SpokenFormatting, 3> formatting_names{
    {{SpokenFormatting::automatic, "auto"}, {SpokenFormatting::on, "on"}, {SpokenFormatting::off, "off"}}};
constexpr EnumNames<Recognizer, 2> recognizer_names{{{Recognizer::local, "local"}, {Recognizer::server, "server"}}};
constexpr EnumNames<RecognizerKind, 2> recognizer_kind_names{
    {{RecognizerKind::openai, "openai"}, {RecognizerKind::whispercpp, "whispercpp"}}};

template <typename Enum, std::size_t N>
std::string_view name_of(Enum value, const EnumNames<Enum, N>& names) {
  for (const auto& [candidate, name] : names) {
    if (candidate == value) return name;
  }
  // Reached only for a value that has no row; the first name is written so that the output still
  // holds a spelling read_enum() accepts.
  return names.front().second;
}

// Describes a JSON value for error messages. Scalars include their content, as in `boolean `true``
// or `number 3.5`, while arrays and objects are named by kind only, which keeps messages short.
std::string type_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::string: return fmt::format("string \"{}\"", value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return fmt::format("number {}", value.dump());
  }
}

// Reads the fields of one JSON object, remembering the first error.
class FieldReader {
 public:
  // Keeps a reference and no copy, so the JSON object must outlive the reader. Callers check that
  // it is an object first.
  explicit FieldReader(const json& object) : object_(object) {}

  template <typename T>
  void required(std::string_view key, T& out) {
    // After the first error every later read does nothing. That is why read_fields() can list its
    // fields without checking each call, and why the message names the earliest problem in reading
    // order.
    if (error_) return;
    const auto found = object_.find(key);
    if (found == object_.end()) {
      error_ = fmt::format("missing field `{}`", key);
      return;
    }
    // Overload resolution on the type of `out` picks the matching private read(), so the C++ field
    // type decides which JSON type is accepted.
    read(key, *found, out);
  }

  // A missing key leaves `out` at the fallback value it already holds.
  template <typename T>
  void optional(std::string_view key, T& out) {
    if (error_) return;
    const auto found = object_.find(key);
    // A key that is present is checked in full: `"localOnly": null` is a type error, not the same
    // as leaving it out.
    if (found != object_.end()) read(key, *found, out);
  }

  // A missing key keeps the fallback; a present one must be one of `choices`.
  template <std::size_t N>
  void optional_choice(std::string_view key, std::uint32_t& out, const std::array<std::uint32_t, N>& choices) {
    if (error_) return;
    const auto found = object_.find(key);
    if (found == object_.end()) return;
    // Read into a temporary, so that `out` keeps its fallback when the number has the wrong type
    // or is not among the choices.
    std::uint32_t value = 0;
    read(key, *found, value);
    // read() may have set the error just now; without this check the message below would replace
    // the type error with one about the value 0.
    if (error_) return;
    if (std::ranges::find(choices, value) != choices.end()) {
      out = value;
      return;
    }
    error_ = fmt::format("invalid value: {}, expected one of {} for `{}`", value, fmt::join(choices, ", "), key);
  }

  std::optional<std::string> error() const { return error_; }

 private:
  // Returns void, which lets the read() overloads record the error and leave in a single return
  // statement.
  void invalid(std::string_view key, const json& value, std::string_view expected) {
    error_ = fmt::format("invalid type: {}, expected {} for `{}`", type_name(value), expected, key);
  }

  void read(std::string_view key, const json& value, std::string& out) {
    if (!value.is_string()) return invalid(key, value, "a string");
    out = value.get<std::string>();
  }

  // null stands for "none".
  void read(std::string_view key, const json& value, std::optional<std::string>& out) {
    // An explicit null clears the field even when the fallback holds a value, whereas a missing
    // key never gets here and leaves the fallback alone.
    if (value.is_null()) {
      out.reset();
      return;
    }
    if (!value.is_string()) return invalid(key, value, "a string or null");
    out = value.get<std::string>();
  }

  void read(std::string_view key, const json& value, bool& out) {
    if (!value.is_boolean()) return invalid(key, value, "a boolean");
    out = value.get<bool>();
  }

  void read(std::string_view key, const json& value, std::uint32_t& out) {
    // The library stores non-negative literals as unsigned when parsing, but a value built in code
    // may be a signed integer, so both are accepted. Floats fail both tests, so `3.0` is refused.
    const bool non_negative =
        value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    // The sign test comes first, so a negative number is never converted to unsigned, where it
    // would wrap. 4294967295 passes and 4294967296 is refused.
    if (!non_negative || value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      return invalid(key, value, "a u32");
    }
    out = static_cast<std::uint32_t>(value.get<std::uint64_t>());
  }

  // Matching is exact and case-sensitive. An unknown name is an error that lists every accepted
  // spelling, and `out` is left unchanged.
  template <typename Enum, std::size_t N>
  void read_enum(std::string_view key, const json& value, Enum& out, const EnumNames<Enum, N>& names) {
    if (!value.is_string()) return invalid(key, value, "a string");
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& [candidate, name] : names) {
      if (name == text) {
        out = candidate;
        return;
      }
    }
    std::string expected;
    // The separator is empty only while `expected` is, which gives `hold`, `toggle` without a
    // leading comma.
    for (const auto& entry : names) expected += fmt::format("{}`{}`", expected.empty() ? "" : ", ", entry.second);
    error_ = fmt::format("unknown variant `{}`, expected one of {} for `{}`", text, expected, key);
  }

  // One thin overload per enum binds the type to its name table. A new enum setting needs one here
  // as well as a table.
  void read(std::string_view key, const json& value, RecordMode& out) { read_enum(key, value, out, mode_names); }
  void read(std::string_view key, const json& value, OverlayPosition& out) {
    read_enum(key, value, out, position_names);
  }
  void read(std::string_view key, const json& value, Theme& out) { read_enum(key, value, out, theme_names); }
  void read(std::string_view key, const json& value, CleanupModel& out) { read_enum(key, value, out, model_names); }
  void read(std::string_view key, const json& value, LlmProvider& out) { read_enum(key, value, out, provider_names); }
  void read(std::string_view key, const json& value, SpokenFormatting& out) {
    read_enum(key, value, out, formatting_names);
  }
  void read(std::string_view key, const json& value, Recognizer& out) {
    read_enum(key, value, out, recognizer_names);
  }
  void read(std::string_view key, const json& value, RecognizerKind& out) {
    read_enum(key, value, out, recognizer_kind_names);
  }

  template <typename T>
  void read(std::string_view key, const json& value, std::vector<T>& out) {
    if (!value.is_array()) return invalid(key, value, "a sequence");
    // Items are collected aside and moved into `out` at the end, so a bad item leaves the previous
    // list whole. A valid list replaces the fallback entirely and is not merged with it.
    std::vector<T> items;
    items.reserve(value.size());
    for (std::size_t index = 0; index < value.size() && !error_; ++index) {
      auto item = decode_item<T>(value[index]);
      if (!item) {
        // The item's own message is prefixed with its position, counted from zero: a third snippet
        // without a trigger gives `snippets[2]: missing field `trigger``.
        error_ = fmt::format("{}[{}]: {}", key, index, item.error());
        return;
      }
      items.push_back(std::move(*item));
    }
    out = std::move(items);
  }

  // Declared without a general definition; each element type used in a list needs its own
  // specialization.
  template <typename T>
  static std::expected<T, std::string> decode_item(const json& value);

  const json& object_;
  // Empty while all reads so far have succeeded; once set, it blocks further reads.
  std::optional<std::string> error_;
};

// Shared entry for whole records. `what` names the expected thing in the error when `value` is not
// an object.
template <typename T>
std::expected<T, std::string> decode_record(const json& value, std::string_view what) {
  if (!value.is_object()) {
    return std::unexpected(fmt::format("invalid type: {}, expected {}", type_name(value), what));
  }
  // Value-initialized, so optional fields that are absent hold the type's defaults unless
  // read_fields() sets others.
  T record{};
  FieldReader reader(value);
  // The overload is found by argument-dependent lookup when the template is instantiated, which is
  // why the read_fields() functions can be defined further down.
  read_fields(reader, record);
  // Checked once after all fields; a partly filled record is discarded here and never reaches the
  // caller.
  if (auto error = reader.error()) return std::unexpected(*error);
  return record;
}

void read_fields(FieldReader& reader, CommandRecipe& recipe) {
  reader.required("id", recipe.id);
  reader.required("label", recipe.label);
  reader.required("prompt", recipe.prompt);
  // A recipe without this key keeps the value from its default construction.
  reader.optional("isBuiltin", recipe.is_builtin);
}

void read_fields(FieldReader& reader, AppProfile& profile) {
  reader.required("bundleId", profile.bundle_id);
  reader.required("label", profile.label);
  reader.required("promptAddon", profile.prompt_addon);
  reader.optional("isBuiltin", profile.is_builtin);
}

void read_fields(FieldReader& reader, Snippet& snippet) {
  reader.required("id", snippet.id);
  reader.required("trigger", snippet.trigger);
  reader.required("expansion", snippet.expansion);
}

// The specializations have to come before the settings overload of read_fields(), because its list
// fields would otherwise instantiate the general template first, which the language forbids.
template <>
std::expected<std::string, std::string> FieldReader::decode_item<std::string>(const json& value) {
  if (!value.is_string()) return std::unexpected(fmt::format("invalid type: {}, expected a string", type_name(value)));
  return value.get<std::string>();
}
template <>
std::expected<CommandRecipe, std::string> FieldReader::decode_item<CommandRecipe>(const json& value) {
  return decode_record<CommandRecipe>(value, "a command recipe");
}
template <>
std::expected<AppProfile, std::string> FieldReader::decode_item<AppProfile>(const json& value) {
  return decode_record<AppProfile>(value, "an app profile");
}
template <>
std::expected<Snippet, std::string> FieldReader::decode_item<Snippet>(const json& value) {
  return decode_record<Snippet>(value, "a snippet");
}

void read_fields(FieldReader& reader, VoiceSettings& settings) {
  // Start from the values used for missing keys; they differ from the built-in
  // defaults only for cleanupEnabled (absent means off).
  settings = default_settings();
  // Must follow the assignment above, which overwrites the whole record, and precede the reads, so
  // that a stored value still wins.
  settings.cleanup_enabled = false;
  // Required and optional fields are mixed, and the order decides which error is reported: if
  // `mode` and `theme` are both missing, the message names `mode`. Keys not listed here are
  // ignored. Making a new key required would reject settings stored without it.
  reader.required("shortcutRecord", settings.shortcut_record);
  reader.required("mode", settings.mode);
  reader.required("language", settings.language);
  reader.required("customVocabulary", settings.custom_vocabulary);
  reader.optional("vocabularyDenylist", settings.vocabulary_denylist);
  reader.required("autoPunctuation", settings.auto_punctuation);
  reader.required("typingDelayMs", settings.typing_delay_ms);
  reader.required("overlayPosition", settings.overlay_position);
  reader.required("theme", settings.theme);
  reader.required("launchAtStartup", settings.launch_at_startup);
  reader.required("showInMenuBar", settings.show_in_menu_bar);
  reader.optional("cleanupEnabled", settings.cleanup_enabled);
  reader.optional("shortcutCommand", settings.shortcut_command);
  reader.optional("commandModeEnabled", settings.command_mode_enabled);
  reader.optional("commandRecipes", settings.command_recipes);
  reader.optional("appProfiles", settings.app_profiles);
  reader.optional("snippets", settings.snippets);
  reader.optional("liveTranscription", settings.live_transcription);
  reader.optional("cleanupModel", settings.cleanup_model);
  reader.optional("localOnly", settings.local_only);
  reader.optional("selectedModel", settings.selected_model);
  reader.optional("gpuEnabled", settings.gpu_enabled);
  reader.optional("inputDevice", settings.input_device);
  reader.optional("llmProvider", settings.llm_provider);
  reader.optional("llmBaseUrl", settings.llm_base_url);
  reader.optional("llmModel", settings.llm_model);
  reader.optional("spokenFormatting", settings.spoken_formatting);
  reader.optional("frenchTypography", settings.french_typography);
  reader.optional("recognizer", settings.recognizer);
  reader.optional("recognizerUrl", settings.recognizer_url);
  reader.optional("recognizerKind", settings.recognizer_kind);
  reader.optional("recognizerModel", settings.recognizer_model);
  // A number outside the allowed list fails the whole settings record; it is not rounded to the
  // nearest choice.
  reader.optional_choice("keepMicrophoneOpenMinutes", settings.keep_microphone_open_minutes,
                         kKeepMicrophoneOpenChoices);
}

// Starts from an explicit array so that an empty list is written as `[]`; a default-constructed
// JSON value would be null.
template <typename T>
ordered_json list_to_json(const std::vector<T>& items) {
  auto array = ordered_json::array();
  for (const auto& item : items) array.push_back(to_json(item));
  return array;
}

}  // namespace

ordered_json to_json(const CommandRecipe& recipe) {
  // nlohmann turns a braced list into an object when every element is a pair starting with a
  // string. The ordered type keeps the keys in the order written here.
  return {{"id", recipe.id}, {"label", recipe.label}, {"prompt", recipe.prompt}, {"isBuiltin", recipe.is_builtin}};
}

ordered_json to_json(const AppProfile& profile) {
  return {{"bundleId", profile.bundle_id},
          {"label", profile.label},
          {"promptAddon", profile.prompt_addon},
          {"isBuiltin", profile.is_builtin}};
}

ordered_json to_json(const Snippet& snippet) {
  return {{"id", snippet.id}, {"trigger", snippet.trigger}, {"expansion", snippet.expansion}};
}

// Writes every key, including those that are optional when reading, so the output does not depend
// on fallbacks when it is read back. A field added here needs its counterpart in read_fields(), or
// its value is lost on the next load.
ordered_json to_json(const VoiceSettings& settings) {
  ordered_json out = ordered_json::object();
  out["shortcutRecord"] = settings.shortcut_record;
  // Enums are stored by name, so reordering an enum does not change the meaning of stored
  // settings.
  out["mode"] = name_of(settings.mode, mode_names);
  out["language"] = settings.language;
  out["customVocabulary"] = settings.custom_vocabulary;
  out["vocabularyDenylist"] = settings.vocabulary_denylist;
  out["autoPunctuation"] = settings.auto_punctuation;
  out["typingDelayMs"] = settings.typing_delay_ms;
  out["overlayPosition"] = name_of(settings.overlay_position, position_names);
  out["theme"] = name_of(settings.theme, theme_names);
  out["launchAtStartup"] = settings.launch_at_startup;
  out["showInMenuBar"] = settings.show_in_menu_bar;
  out["cleanupEnabled"] = settings.cleanup_enabled;
  out["shortcutCommand"] = settings.shortcut_command;
  out["commandModeEnabled"] = settings.command_mode_enabled;
  out["commandRecipes"] = list_to_json(settings.command_recipes);
  out["appProfiles"] = list_to_json(settings.app_profiles);
  out["snippets"] = list_to_json(settings.snippets);
  out["liveTranscription"] = settings.live_transcription;
  out["cleanupModel"] = name_of(settings.cleanup_model, model_names);
  out["localOnly"] = settings.local_only;
  out["selectedModel"] = settings.selected_model;
  out["gpuEnabled"] = settings.gpu_enabled;
  // An empty optional becomes null, which the reader turns back into an empty optional. Both
  // branches are wrapped in ordered_json because the conditional operator needs one common type.
  out["inputDevice"] = settings.input_device ? ordered_json(*settings.input_device) : ordered_json(nullptr);
  out["llmProvider"] = name_of(settings.llm_provider, provider_names);
  out["llmBaseUrl"] = settings.llm_base_url;
  out["llmModel"] = settings.llm_model;
  out["spokenFormatting"] = name_of(settings.spoken_formatting, formatting_names);
  out["frenchTypography"] = settings.french_typography;
  out["recognizer"] = name_of(settings.recognizer, recognizer_names);
  out["recognizerUrl"] = settings.recognizer_url;
  out["recognizerKind"] = name_of(settings.recognizer_kind, recognizer_kind_names);
  out["recognizerModel"] = settings.recognizer_model;
  out["keepMicrophoneOpenMinutes"] = settings.keep_microphone_open_minutes;
  return out;
}

std::expected<VoiceSettings, std::string> settings_from_json(const json& value) {
  return decode_record<VoiceSettings>(value, "the settings record");
}

std::expected<Snippet, std::string> snippet_from_json(const json& value) {
  return decode_record<Snippet>(value, "a snippet");
}

// Reads a bare list with no surrounding key, so errors start with just the index, as in `[1]:
// missing field `id``. The first bad snippet fails the whole list, and an empty array gives an
// empty vector.
std::expected<std::vector<Snippet>, std::string> snippets_from_json(const json& value) {
  if (!value.is_array()) {
    return std::unexpected(fmt::format("invalid type: {}, expected a list of snippets", type_name(value)));
  }
  std::vector<Snippet> snippets;
  for (std::size_t index = 0; index < value.size(); ++index) {
    auto snippet = snippet_from_json(value[index]);
    if (!snippet) return std::unexpected(fmt::format("[{}]: {}", index, snippet.error()));
    snippets.push_back(std::move(*snippet));
  }
  return snippets;
}

}  // namespace ulo
