/*
 * Builds snippets, an application name and a text out of one fuzz input, expands the text and
 * checks that the result is well-formed UTF-8.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.hpp"
#include "ulo/snippets.hpp"

// Input: a few snippets, an optional application name, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<ulo::Snippet> snippets(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& snippet : snippets) {
    snippet.trigger = input.ConsumeRandomLengthString(16);
    snippet.expansion = input.ConsumeRandomLengthString(32);
  }
  const std::string app = input.ConsumeRandomLengthString(16);
  // Drawn apart from the name, so an empty name and no name are both reached.
  const bool has_app = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();
  // A constant time keeps a finding reproducible from its input alone.
  const auto fixed_clock = [] { return ulo::snippets::LocalTime{2026, 3, 5, 9, 7}; };
  const auto expanded = ulo::snippets::expand(
      text, snippets, has_app ? std::optional<std::string_view>(app) : std::nullopt, fixed_clock);
  require_valid_utf8(expanded, "expand");
  return 0;
}
