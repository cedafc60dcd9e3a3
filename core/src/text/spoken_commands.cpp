#include "spoken_commands.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "spoken_words.hpp"
#include "ulo/unicode.hpp"

namespace ulo::text {
namespace {

using Alternatives = std::initializer_list<std::string_view>;

bool is_spaces(std::string_view separator) {
  return !separator.empty() && std::ranges::all_of(separator, [](char c) { return c == ' ' || c == '\t'; });
}

// Inside a command: spaces, a hyphen ("point-virgule") or the apostrophe of "d'".
bool joins_command(std::string_view separator) {
  if (separator == "'" || separator == "\u2019") return true;
  return !separator.empty() && std::ranges::all_of(separator, [](char c) { return c == ' ' || c == '\t' || c == '-'; });
}

bool ends_glued(std::string_view separator) {
  return separator.ends_with('\'') || separator.ends_with("\u2019") || separator.ends_with('-');
}

bool starts_glued(std::string_view separator) {
  return separator.starts_with('\'') || separator.starts_with("\u2019") || separator.starts_with('-');
}

bool is_any_of(std::string_view word, Alternatives words) { return std::ranges::find(words, word) != words.end(); }

// After "à la ligne": the line is a thing talked about ("à la ligne trois",
// "à la ligne suivante").
bool names_a_line(std::string_view word) {
  return is_number_word(word) || is_any_of(word, {"suivante", "précédente", "suivant", "précédent"});
}

// After "à la ligne de" or "du": which line ("à la ligne de départ", "du
// dessous"), rather than the next line's first words ("du pain").
bool names_which_line(std::string_view word) {
  return is_any_of(word, {"dessous", "dessus", "départ", "arrivée", "après", "code", "commande"});
}

// After "deux points": something is counted ("deux points d'avance",
// "deux points sur dix").
bool counts_points(std::string_view word) {
  return continues_a_noun(word) || is_number_word(word) ||
         is_any_of(word, {"sur", "en", "et", "ou", "à", "au", "aux", "pour"});
}

// "virgule flottante", "virgule fixe": the number format.
bool names_a_number_format(std::string_view word) { return is_any_of(word, {"flottante", "fixe"}); }

class Reader {
 public:
  Reader(const WordTokens& tokens, std::size_t index) : tokens_(tokens), index_(index) {}

  std::optional<Command> command() const;
  std::optional<Command> layout() const;
  std::optional<Command> quote_or_parenthesis() const;

 private:
  // How many words the phrase takes here (each place accepts any of its
  // alternatives), or 0 when the words here are not the phrase.
  std::size_t phrase(std::initializer_list<Alternatives> places) const;
  std::optional<Command> comma() const;
  std::optional<Command> point() const;
  std::optional<Command> deux_points() const;
  // The command, unless glued to a neighbour by an apostrophe or a hyphen.
  std::optional<Command> unglued(Mark mark, std::size_t words) const;
  // The same, and not after an article or a preposition, which would make it
  // a noun: "la virgule", "un point d'interrogation", "sans virgule".
  std::optional<Command> not_a_noun(Mark mark, std::size_t words) const;

  // The word just before or just after the `words` from here, separated by
  // spaces only, passes `test`.
  bool before_is(auto test) const {
    return index_ > 0 && is_spaces(tokens_.separators[index_]) && test(tokens_.lower[index_ - 1]);
  }
  bool after_is(std::size_t words, auto test) const {
    const std::size_t next = index_ + words;
    return next < tokens_.size() && is_spaces(tokens_.separators[next]) && test(tokens_.lower[next]);
  }
  // The word before, within the same phrase, is `word`: this one ends a
  // longer command that was a noun there ("le point-virgule", "un retour à la ligne").
  bool ends_phrase_after(std::string_view word) const {
    return index_ > 0 && joins_command(tokens_.separators[index_]) && tokens_.lower[index_ - 1] == word;
  }
  bool sentence_ends_after(std::size_t words) const;
  bool dictated_break_after(std::size_t words) const;
  bool line_talked_about(std::size_t words) const;
  bool next_word_opens_sentence(std::size_t words) const;

  const WordTokens& tokens_;
  std::size_t index_;
};

std::size_t Reader::phrase(std::initializer_list<Alternatives> places) const {
  std::size_t taken = 0;
  for (const auto& alternatives : places) {
    const std::size_t position = index_ + taken;
    if (position >= tokens_.size()) return 0;
    if (taken > 0 && !joins_command(tokens_.separators[position])) return 0;
    if (!is_any_of(tokens_.lower[position], alternatives)) return 0;
    ++taken;
  }
  return taken;
}

std::optional<Command> Reader::unglued(Mark mark, std::size_t words) const {
  if (words == 0) return std::nullopt;
  if (index_ > 0 && ends_glued(tokens_.separators[index_])) return std::nullopt;
  if (starts_glued(tokens_.after(index_ + words - 1))) return std::nullopt;
  return Command{mark, words};
}

std::optional<Command> Reader::not_a_noun(Mark mark, std::size_t words) const {
  if (before_is(is_determiner)) return std::nullopt;
  return unglued(mark, words);
}

// A sentence visibly ends after the `words` from here: the text ends, the
// recogniser wrote a sentence end or a line break, or a line break or a
// closing quote or parenthesis is dictated next.
bool Reader::sentence_ends_after(std::size_t words) const {
  const std::size_t next = index_ + words;
  if (next >= tokens_.size()) return true;
  if (tokens_.separators[next].find_first_of(".!?\n") != std::string::npos) return true;
  return dictated_break_after(words);
}

bool Reader::dictated_break_after(std::size_t words) const {
  const std::size_t next = index_ + words;
  if (next >= tokens_.size()) return false;
  const Reader following(tokens_, next);
  if (following.layout()) return true;
  const auto closing = following.quote_or_parenthesis();
  return closing && (closing->mark == Mark::close_quote || closing->mark == Mark::close_parenthesis);
}

bool Reader::line_talked_about(std::size_t words) const {
  if (after_is(words, names_a_line)) return true;
  const std::size_t which = index_ + words + 1;
  return after_is(words, continues_a_noun) && which < tokens_.size() &&
         joins_command(tokens_.separators[which]) && names_which_line(tokens_.lower[which]);
}

// The recogniser wrote the next word with a capital, as after a full stop;
// an address ("Dupont@exemple.fr") is not a sentence.
bool Reader::next_word_opens_sentence(std::size_t words) const {
  const std::size_t next = index_ + words;
  if (next >= tokens_.size() || !is_spaces(tokens_.separators[next])) return false;
  return unicode::is_uppercase(unicode::code_point_at(tokens_.written[next], 0)) &&
         tokens_.after(next).find('@') == std::string::npos;
}

// Between two numbers "virgule" is a decimal comma, which stays in words.
std::optional<Command> Reader::comma() const {
  if (ends_phrase_after("point")) return std::nullopt;
  if (before_is(is_number_word) && after_is(1, is_number_word)) return std::nullopt;
  if (after_is(1, names_a_number_format)) return std::nullopt;
  return not_a_noun(Mark::comma, 1);
}

// "point" alone ends a sentence only where one visibly ends or the next word
// has a capital. Elsewhere it is a word: "un point de vue", "point commun",
// "trois point cinq".
std::optional<Command> Reader::point() const {
  if (auto words = phrase({{"point"}, {"virgule"}})) return not_a_noun(Mark::semicolon, words);
  if (auto words = phrase({{"point"}, {"d"}, {"interrogation"}})) return not_a_noun(Mark::question, words);
  if (auto words = phrase({{"point"}, {"d"}, {"exclamation"}})) return not_a_noun(Mark::exclamation, words);
  if (!sentence_ends_after(1) && !next_word_opens_sentence(1)) return std::nullopt;
  return not_a_noun(Mark::period, 1);
}

// "deux points" announces what follows; at a sentence end, within a number
// or before what is counted it is a score: "il a marqué deux points",
// "vingt deux points", "deux points d'avance".
std::optional<Command> Reader::deux_points() const {
  const auto words = phrase({{"deux"}, {"points"}});
  if (words == 0 || before_is(is_number_word)) return std::nullopt;
  // A colon before a dictated line break opens a list.
  if (!dictated_break_after(words) && (sentence_ends_after(words) || after_is(words, counts_points))) {
    return std::nullopt;
  }
  return not_a_noun(Mark::colon, words);
}

std::optional<Command> Reader::layout() const {
  if (auto words = phrase({{"nouveau"}, {"paragraphe"}})) return not_a_noun(Mark::paragraph, words);
  auto words = phrase({{"nouvelle"}, {"ligne"}});
  if (words == 0) words = phrase({{"retour"}, {"à"}, {"la"}, {"ligne"}});
  if (words > 0) return line_talked_about(words) ? std::nullopt : not_a_noun(Mark::line_break, words);
  // "à" itself is a preposition: only what follows can make this a line talked about.
  words = phrase({{"à"}, {"la"}, {"ligne"}});
  if (ends_phrase_after("retour")) return std::nullopt;
  return words == 0 || line_talked_about(words) ? std::nullopt : unglued(Mark::line_break, words);
}

std::optional<Command> Reader::quote_or_parenthesis() const {
  const Alternatives quotes{"guillemets", "guillemet"};
  const Alternatives parenthesis{"parenthèse", "parenthèses"};
  const Alternatives open{"ouvrez", "ouvre", "ouvrir"};
  const Alternatives close{"fermez", "ferme", "fermer"};
  for (const bool opening : {true, false}) {
    const Alternatives& verbs = opening ? open : close;
    if (auto words = std::max(phrase({verbs, {"les"}, quotes}), phrase({verbs, quotes}))) {
      return unglued(opening ? Mark::open_quote : Mark::close_quote, words);
    }
    if (auto words = std::max(phrase({verbs, {"la"}, parenthesis}), phrase({verbs, parenthesis}))) {
      return unglued(opening ? Mark::open_parenthesis : Mark::close_parenthesis, words);
    }
  }
  return std::nullopt;
}

std::optional<Command> Reader::command() const {
  const std::string_view first = tokens_.lower[index_];
  if (first == "virgule") return comma();
  if (first == "point") return point();
  if (first == "points") return not_a_noun(Mark::ellipsis, phrase({{"points"}, {"de"}, {"suspension"}}));
  if (first == "deux") return deux_points();
  if (auto line = layout()) return line;
  return quote_or_parenthesis();
}

}  // namespace

std::optional<Command> command_at(const WordTokens& tokens, std::size_t index) {
  if (index >= tokens.size()) return std::nullopt;
  return Reader(tokens, index).command();
}

}  // namespace ulo::text
