// The comparison forms behind vocabulary correction (internal to the core).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../../../core/src/vocab/word_forms.hpp"

namespace ulo::vocab {
namespace {

// Reference implementation: d[i][j] is the distance between the first i characters of a and the
// first j of b. The borders cost i deletions or j insertions, and each inner cell takes the
// cheapest of deletion, insertion and substitution.
std::size_t full_levenshtein(std::u32string_view a, std::u32string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
  }
  return d[a.size()][b.size()];
}

// The banded computation must agree with the full table up to the limit.
TEST(BoundedLevenshtein, AgreesWithTheFullTableOnRandomWords) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 random(7);
  const auto word = [&] {
    // Words have 0 to 8 letters drawn from a, b and c, so empty words, equal words and near
    // matches all come up often.
    std::u32string w(random() % 9, U'a');
    for (auto& c : w) c = U'a' + static_cast<char32_t>(random() % 3);
    return w;
  };
  for (int round = 0; round < 5000; ++round) {
    const auto a = word();
    const auto b = word();
    const std::size_t limit = random() % 4;
    // Distances above the limit collapse to limit + 1: a true distance of 6 with limit 2 must be
    // reported as 3.
    const std::size_t expected = std::min(full_levenshtein(a, b), limit + 1);
    ASSERT_EQ(bounded_levenshtein(a, b, limit), expected) << "limit " << limit;
  }
}

struct FormCase {
  std::u32string word;
  std::u32string normalized;
  std::u32string skeleton;
};

TEST(WordForms, FoldFrenchAccentsOnlyAndBuildSkeletons) {
  const std::vector<FormCase> cases{
      {U"Vercelle", U"vercelle", U"vrkl"},     {U"Next.js", U"nextjs", U"nxtjs"},
      {U"Élève-Ça", U"eleveca", U"lvk"},        {U"Ñandú", U"ñandú", U"ñndú"},
      {U"Œuvre«»", U"œuvre", U"œvr"},           {U"\u0130zmir", U"izmir", U"smr"},
      {U"Quiche", U"quiche", U"k"},             {U"ZZzs", U"zzzs", U"s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_word(c.word), c.normalized);
    // The skeleton is built from the expected normalised form, so an error in normalize_word does
    // not also fail this check. For example, vercelle loses its vowels, its c becomes k and the
    // double l shrinks to one, giving vrkl.
    EXPECT_EQ(consonant_skeleton(c.normalized), c.skeleton);
  }
}

}  // namespace
}  // namespace ulo::vocab
