/*
 * Exercises the key-value store on real files in temporary directories and reads the file back to
 * compare it with what the store holds in memory. Handles opened under one name share their data,
 * a file that cannot be understood is reported and left as it was, and a failed save changes
 * neither memory nor later saves. Concurrent saves must leave a complete file at every moment.
 * Damaged files are written before the service opens them.
 */
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "store/kv_store.hpp"
#include "temp_dir.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

using testing_support::TempDir;

TEST(KvStore, EveryOpenOfANameSharesOneCopy) {
  TempDir dir;
  KvStoreService service(dir.path());
  auto first = service.open("store.json").value();
  auto second = service.open("store.json").value();
  ASSERT_TRUE(first->put("settings", {{"a", 1}}).has_value());
  ASSERT_TRUE(second->put("privacyTextBytesLifetime", 7).has_value());
  // With separate copies, the second put would have written the file without `settings`.
  const auto saved = parse_json(read_file(dir.path() / "store.json").value()).value();
  EXPECT_EQ(saved, (nlohmann::json{{"settings", {{"a", 1}}}, {"privacyTextBytesLifetime", 7}}));
  EXPECT_NE(service.open("other.json").value(), first);
}

TEST(KvStore, KeepsMemberOrderOfRecords) {
  TempDir dir;
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the service reads it.
  std::ofstream(dir.path() / "store.json") << R"({"settings": {"z": 1, "a": 2}})";
  KvStoreService service(dir.path());
  auto store = service.open("store.json").value();
  ASSERT_TRUE(store->put("other", 1).has_value());
  // Compares the dumped text because order is the point; sorted members would give
  // `{"a":2,"z":1}`.
  EXPECT_EQ(store->get("settings")->dump(), R"({"z":1,"a":2})");
}

TEST(KvStore, UnreadableFileIsAnErrorAndStaysUntouched) {
  // Broken syntax, a top level that is not an object, and a key repeated at the top level: each
  // makes the whole open fail.
  for (const std::string contents : {"{ broken", "[1, 2]", R"({"a": 1, "a": 2})"}) {
    TempDir dir;
    std::ofstream(dir.path() / "store.json") << contents;
    KvStoreService service(dir.path());
    EXPECT_FALSE(service.open("store.json").has_value()) << contents;
    EXPECT_EQ(read_file(dir.path() / "store.json").value(), contents);
  }
}

// Here the repeat lies one level down, so the open succeeds and `settings` reads as null while its
// neighbour keeps its value. A put then replaces the damaged member on disk.
TEST(KvStore, ARepeatedKeyInsideAMemberSpoilsThatMemberOnlyUntilItIsSaved) {
  TempDir dir;
  std::ofstream(dir.path() / "store.json") << R"({"settings": {"a": 1, "a": 2}, "privacyTextBytesLifetime": 7})";
  KvStoreService service(dir.path());
  auto store = service.open("store.json").value();
  EXPECT_EQ(store->get("settings"), nlohmann::ordered_json(nullptr));
  EXPECT_EQ(store->get("privacyTextBytesLifetime"), nlohmann::ordered_json(7));
  ASSERT_TRUE(store->put("settings", {{"a", 3}}).has_value());
  const auto saved = parse_json(read_file(dir.path() / "store.json").value()).value();
  EXPECT_EQ(saved, (nlohmann::json{{"settings", {{"a", 3}}}, {"privacyTextBytesLifetime", 7}}));
}

// The first case fails on writing, the second on turning the value into JSON text. Both must leave
// `original` in memory.
TEST(KvStore, AFailedPutLeavesNoTraceForTheNextSave) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path& dir)> break_it;
    nlohmann::ordered_json value;
    ErrorKind kind;
  };
  const std::vector<Case> cases{
      {"unwritable directory",
       [](const std::filesystem::path& dir) {
         std::filesystem::remove_all(dir);
         std::ofstream(dir) << "a file where the directory should be";
       },
       "changed", ErrorKind::io},
      {"text that is not UTF-8", [](const std::filesystem::path&) {}, std::string("\xff\xfe"), ErrorKind::json},
  };
  for (const auto& c : cases) {
    TempDir root;
    const auto dir = root.path() / "data";
    KvStoreService service(dir);
    auto store = service.open("store.json").value();
    ASSERT_TRUE(store->put("settings", "original").has_value());
    c.break_it(dir);
    const auto failed = store->put("settings", c.value);
    ASSERT_FALSE(failed.has_value()) << c.name;
    EXPECT_EQ(failed.error().kind(), c.kind) << c.name << ": " << failed.error().message();
    EXPECT_EQ(store->get("settings"), nlohmann::ordered_json("original")) << c.name;
    // Removes whatever is at the path, the blocking file or the directory, so the next put has to
    // work without the directory in place. That put also saves `settings`, and would carry the
    // failed value to disk if memory had kept it.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(store->put("other", 1).has_value()) << c.name;
    EXPECT_EQ(parse_json(read_file(dir / "store.json").value()).value()["settings"], "original") << c.name;
  }
}

TEST(KvStore, ConcurrentSavesNeverLeaveATornFile) {
  TempDir dir;
  KvStoreService service(dir.path());
  auto store = service.open("store.json").value();
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    // `writer` is captured by value, as the loop changes it while the threads run.
    writers.emplace_back([&, writer] {
      for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(store->put("member" + std::to_string(writer), std::string(1000, static_cast<char>('a' + writer)))
                        .has_value());
        // Reads while other threads may be saving, so a save has to replace the file in one step.
        ASSERT_TRUE(parse_json(read_file(dir.path() / "store.json").value()).has_value());
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // One member for each writer: no save dropped what another had stored.
  EXPECT_EQ(parse_json(read_file(dir.path() / "store.json").value())->size(), 4u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace ulo::app
