// The three text steps on a long French dictation: a 2,000-word transcript,
// a 300-term vocabulary and 50 snippets, all generated here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ulo/itn.hpp"
#include "ulo/snippets.hpp"
#include "ulo/vocab_correct.hpp"

namespace {

// A minimum: the text stops at the first addition that reaches it, so a six-word phrase added at
// 1,999 words gives 2,005.
constexpr std::size_t dictation_words = 2000;
constexpr std::size_t vocabulary_terms = 300;
constexpr std::size_t snippet_count = 50;

const std::vector<std::string> common_words{
    "bonjour", "je",        "voudrais", "que",      "nous",     "regardions", "le",      "projet",
    "demain",  "matin",     "avec",     "l'équipe", "pour",     "préparer",   "la",      "présentation",
    "du",      "client",    "il",       "faut",     "aussi",    "envoyer",    "devis",   "et",
    "vérifier", "les",      "chiffres", "de",       "trimestre", "merci",     "beaucoup", "réunion",
    "après",   "déjeuner",  "document", "partagé",  "hier",     "soir",       "rapport", "très",
    "important", "semaine", "prochaine", "n'oublie", "pas",     "d'appeler",  "fournisseur", "état"};

// Spoken forms the normaliser rewrites, dropped into the text now and then.
const std::vector<std::string> spoken_phrases{
    "cinq euros cinquante",
    "mille deux cents euros",
    "vingt-cinq pour cent",
    "jean arobase exemple point fr",
    "zero six douze trente-quatre cinquante-six soixante-dix-huit",
    "deux mille vingt-six",
    "quatre-vingt-dix-neuf dollars",
    "site point com"};

// Lower-case ASCII only, which the capitalising arithmetic in make_vocabulary relies on.
const std::vector<std::string> syllables{"ka", "lo", "ver", "ti", "nex", "zu", "mar", "del", "fo", "qui",
                                         "ra", "sen", "bo", "li", "tra", "vo", "gen", "pi", "dor", "ux"};

// Takes the generator's raw output modulo the list size. The standard fixes the mt19937 sequence
// but not the results of its distributions, so the same seed gives the same words with any
// standard library.
std::string pseudo_word(std::mt19937& random, int syllable_count) {
  std::string word;
  for (int i = 0; i < syllable_count; ++i) word += syllables[random() % syllables.size()];
  return word;
}

std::vector<std::string> make_vocabulary(std::mt19937& random) {
  std::vector<std::string> vocabulary;
  for (std::size_t i = 0; i < vocabulary_terms; ++i) {
    std::string term = pseudo_word(random, 2 + static_cast<int>(random() % 2));
    term[0] = static_cast<char>(term[0] - 'a' + 'A');
    if (i % 7 == 0) term += ".js";
    // Replaces the whole term, including any ".js": term 7 keeps its suffix, while terms 0 and 77
    // end up as plain lower-case words.
    if (i % 11 == 0) term = "lower" + pseudo_word(random, 2);
    vocabulary.push_back(term);
  }
  return vocabulary;
}

// A near miss of a vocabulary term: lower-cased, one letter doubled.
std::string misheard(const std::string& term) {
  std::string word;
  for (char c : term) {
    // The suffix is left out, as the near miss holds only the word before the dot.
    if (c == '.') break;
    word.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  // Doubles the middle letter: "Kalo.js" becomes "kalo", then "kallo". The word must not be empty
  // here, which holds because terms start with at least two syllables.
  word.insert(word.size() / 2, 1, word[word.size() / 2]);
  return word;
}

std::vector<ulo::Snippet> make_snippets() {
  std::vector<ulo::Snippet> snippets;
  for (std::size_t i = 0; i < snippet_count; ++i) {
    const std::string n = std::to_string(i);
    std::string expansion = "Texte développé numéro " + n;
    // Five of the fifty numbered snippets (0, 10, 20, 30 and 40) carry placeholders; the others
    // expand to fixed text.
    if (i % 10 == 0) expansion += ", le {{date}} à {{time}} depuis {{focusedApp}}";
    snippets.push_back({"id-" + n, "raccourci " + n, expansion});
  }
  // Comes on top of snippet_count, so the list holds 51 entries.
  snippets.push_back({"sig", "ma signature", "Cordialement, Jean Dupont"});
  return snippets;
}

// Draws one of 40 equally likely cases per round: four insert something for a text step to
// rewrite, the other 36 a common word. The vocabulary must not be empty, since its size is used as
// a modulus.
std::string make_dictation(std::mt19937& random, const std::vector<std::string>& vocabulary) {
  std::ostringstream text;
  std::size_t words = 0;
  while (words < dictation_words) {
    const auto pick = random() % 40;
    if (pick == 0) {
      const auto& phrase = spoken_phrases[random() % spoken_phrases.size()];
      text << phrase;
      // Spaces plus one: "cinq euros cinquante" counts as three words.
      words += static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1;
    } else if (pick == 1) {
      text << misheard(vocabulary[random() % vocabulary.size()]);
      ++words;
    } else if (pick == 2) {
      // Drawing below snippet_count means the number always belongs to a snippet from
      // make_snippets.
      text << "raccourci " << random() % snippet_count;
      words += 2;
    } else if (pick == 3) {
      text << "ma signature.";
      words += 2;
    } else {
      text << common_words[random() % common_words.size()];
      ++words;
    }
    text << (random() % 12 == 0 ? ". " : " ");
  }
  return text.str();
}

struct Inputs {
  std::vector<std::string> vocabulary;
  std::vector<ulo::Snippet> snippets;
  std::string dictation;
};

// Generated once, on the first call, and shared by the benchmarks, which call this before their
// timed loop. One seeded generator serves the vocabulary and then the dictation, so changing the
// number or order of draws in the first also changes the second, and timings are no longer
// comparable with earlier ones.
const Inputs& inputs() {
  static const Inputs generated = [] {
    std::mt19937 random(20260305);
    Inputs made;
    made.vocabulary = make_vocabulary(random);
    made.snippets = make_snippets();
    made.dictation = make_dictation(random, made.vocabulary);
    return made;
  }();
  return generated;
}

// Stands in for the clock so that expanded text does not vary with the time of the run.
ulo::snippets::LocalTime fixed_now() { return {2026, 3, 5, 9, 7}; }

void BM_VocabCorrect(benchmark::State& state) {
  const auto& in = inputs();
  // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
  for (auto _ : state) benchmark::DoNotOptimize(ulo::vocab_correct::correct(in.dictation, in.vocabulary));
}

// Reads the raw dictation, not the corrected one, so its cost is independent of the vocabulary
// step.
void BM_Normalize(benchmark::State& state) {
  const auto& in = inputs();
  for (auto _ : state) benchmark::DoNotOptimize(ulo::itn::normalize(in.dictation));
}

void BM_SnippetsExpand(benchmark::State& state) {
  const auto& in = inputs();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ulo::snippets::expand(in.dictation, in.snippets, "Slack", fixed_now));
  }
}

// Feeds each step's output to the next. The later steps therefore see different text than in their
// own benchmarks, and this time need not equal the sum of the three.
void BM_AllThreeTextSteps(benchmark::State& state) {
  const auto& in = inputs();
  for (auto _ : state) {
    const auto corrected = ulo::vocab_correct::correct(in.dictation, in.vocabulary);
    const auto normalized = ulo::itn::normalize(corrected);
    benchmark::DoNotOptimize(ulo::snippets::expand(normalized, in.snippets, "Slack", fixed_now));
  }
}

BENCHMARK(BM_VocabCorrect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Normalize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnippetsExpand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllThreeTextSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
