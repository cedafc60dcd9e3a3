// History statistics and listing over large stored histories of French
// dictations. Run with `make bench`; figures are milliseconds per call.
//
// Besides the two commands' cores, two partial measures show where the
// statistics spend their time: reading the rows out of SQLite alone, and the
// text work (word counts and the word-frequency table) alone.

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <random>

#include "temp_dir.hpp"
#include "ulo/db/history.hpp"
#include "ulo/stats/usage_stats.hpp"

namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 96> french_words = {
    "bonjour", "merci", "je", "vous", "envoie", "le", "rapport", "de", "la", "réunion", "demain", "matin",
    "nous", "devons", "revoir", "budget", "du", "projet", "avant", "vendredi", "pourriez-vous", "confirmer",
    "l'heure", "rendez-vous", "avec", "client", "j'ai", "bien", "reçu", "votre", "message", "et", "je", "reviens",
    "vers", "vous", "rapidement", "il", "faut", "mettre", "à", "jour", "la", "documentation", "technique",
    "équipe", "produit", "prépare", "une", "nouvelle", "version", "de", "l'application", "pour", "le", "mois",
    "prochain", "les", "résultats", "sont", "encourageants", "cette", "semaine", "n'oubliez", "pas", "d'envoyer",
    "facture", "au", "service", "comptable", "Marie", "Thomas", "GitHub", "Vercel", "Lyon", "Paris", "trimestre",
    "chiffre", "d'affaires", "augmente", "de", "12", "%", "environ", "présentation", "slides", "réunion",
    "d'équipe", "planning", "vacances", "août", "septembre", "rentrée", "priorités"};
constexpr std::array<std::string_view, 8> apps = {"com.apple.mail", "com.tinyspeck.slackmacgap",
                                                   "com.microsoft.VSCode", "com.apple.Notes", "md.obsidian",
                                                   "com.google.Chrome", "com.apple.TextEdit", "com.notion.id"};

std::string sentence(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> word(0, french_words.size() - 1);
  std::uniform_int_distribution<int> length(6, 45);
  std::string text;
  const int words = length(random);
  for (int i = 0; i < words; ++i) {
    std::string piece(french_words[word(random)]);
    if (i == 0) piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
    text += piece;
    text += (i + 1 == words) ? "." : (random() % 9 == 0 ? ", " : " ");
  }
  return text;
}

// Roughly what the cleanup model does to a dictation: a few words dropped
// (hesitations), the rest kept.
std::string cleaned_up(const std::string& raw, std::mt19937& random) {
  std::string text;
  std::size_t start = 0;
  while (start < raw.size()) {
    auto end = raw.find(' ', start);
    if (end == std::string::npos) end = raw.size();
    if (random() % 10 != 0 || end == raw.size()) text.append(raw, start, end - start).push_back(' ');
    start = end + 1;
  }
  text.pop_back();
  return text;
}

// One database file per size, filled once and shared by every benchmark.
std::expected<ulo::db::Connection*, std::string> history_of(std::int64_t rows) {
  static ulo::testing_support::TempDir dir;
  static std::map<std::int64_t, ulo::db::Connection> connections;
  if (auto found = connections.find(rows); found != connections.end()) return &found->second;
  auto connection = ulo::db::open_history_db(dir.path() / ("history-" + std::to_string(rows) + ".db"));
  if (!connection) return std::unexpected(connection.error());
  std::mt19937 random(42);
  const auto start = system_clock::now() - days{730};
  std::uniform_int_distribution<std::int64_t> offset_s(0, 730LL * 86400);
  (void)connection->execute("BEGIN");
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::string raw = sentence(random);
    // With cleanup on (the default), the stored text differs from the raw text.
    const std::string text = cleaned_up(raw, random);
    const auto at = start + seconds{offset_s(random)};
    auto inserted = ulo::db::history::insert(
        *connection,
        {.text = text,
         .raw_text = raw,
         .duration_ms = static_cast<std::int64_t>(text.size()) * 55,
         .language = "fr",
         .app_context = std::string(apps[static_cast<std::size_t>(random() % apps.size())])},
        at);
    if (!inserted) return std::unexpected(inserted.error());
  }
  (void)connection->execute("COMMIT");
  return &connections.emplace(rows, std::move(*connection)).first->second;
}

// The shared history for the benchmark's size, or nullptr after reporting why.
ulo::db::Connection* history_for(benchmark::State& state) {
  auto db = history_of(state.range(0));
  if (!db) {
    state.SkipWithError(db.error().c_str());
    return nullptr;
  }
  return *db;
}

void BM_HistoryStats(benchmark::State& state) {
  auto* db = history_for(state);
  if (db == nullptr) return;
  const auto zone = ulo::stats::machine_zone();
  for (auto _ : state) {
    auto stats = ulo::stats::compute_usage_stats(*db, *zone, system_clock::now());
    if (!stats) state.SkipWithError(stats.error().c_str());
    benchmark::DoNotOptimize(ulo::stats::to_json(*stats));
  }
}

void BM_HistoryList100(benchmark::State& state) {
  auto* db = history_for(state);
  if (db == nullptr) return;
  for (auto _ : state) {
    auto entries = ulo::db::history::list(*db, 100, 0);
    if (!entries) state.SkipWithError(entries.error().c_str());
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const auto& entry : *entries) json.push_back(ulo::db::history::to_json(entry));
    benchmark::DoNotOptimize(json);
  }
}

// Part of the statistics: only stepping through the rows.
void BM_StatsRowScanOnly(benchmark::State& state) {
  auto* db = history_for(state);
  if (db == nullptr) return;
  for (auto _ : state) {
    auto statement = db->prepare("SELECT text, raw_text, duration_ms, app_context, created_at FROM transcriptions");
    std::size_t bytes = 0;
    while (statement->step() == ulo::db::Statement::Step::row) bytes += statement->text_view(1).size();
    benchmark::DoNotOptimize(bytes);
  }
}

// Part of the statistics: only the text work on rows already in memory.
void BM_StatsTextWorkOnly(benchmark::State& state) {
  auto* db = history_for(state);
  if (db == nullptr) return;
  std::vector<std::pair<std::string, std::string>> texts;
  auto statement = db->prepare("SELECT text, raw_text FROM transcriptions");
  while (statement->step() == ulo::db::Statement::Step::row) texts.emplace_back(statement->text(0), statement->text(1));
  for (auto _ : state) {
    ulo::stats::WordCounter counter;
    std::uint64_t words = 0;
    for (const auto& [text, raw] : texts) {
      words += ulo::stats::count_words(text);
      counter.add_text(raw);
    }
    benchmark::DoNotOptimize(words);
    benchmark::DoNotOptimize(counter.top(3, 8));
  }
}

BENCHMARK(BM_HistoryStats)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryList100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsRowScanOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsTextWorkOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
