/*
 * Corrects arbitrary text against up to eight arbitrary terms and checks that the result is
 * well-formed UTF-8.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.hpp"
#include "ulo/vocab_correct.hpp"

// Input: a few vocabulary terms, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> vocabulary(input.ConsumeIntegralInRange<std::size_t>(0, 8));
  // Terms may be empty, repeated or malformed UTF-8; none is filtered out before the call.
  for (auto& term : vocabulary) term = input.ConsumeRandomLengthString(32);
  const std::string text = input.ConsumeRemainingBytesAsString();
  require_valid_utf8(ulo::vocab_correct::correct(text, vocabulary), "correct");
  return 0;
}
