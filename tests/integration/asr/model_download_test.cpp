/*
 * Runs download_model against a loopback host that serves a tiny real model in good and broken
 * ways, and checks the reply, the files on disk, the engine slot and the events sent. Data goes
 * from the host into a .partial file, which takes its final name when complete and is then loaded
 * into the slot; a file that fails to load ends up as .bad. The host is shared by the whole suite,
 * while each test has its own directory, slot, runtime and event list. Request counts are
 * therefore compared with the value from before the download.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "file_bytes.hpp"
#include "services/model_download.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;
using testing_support::file_bytes;
using Json = nlohmann::ordered_json;

// The most that one provider call sends, 262,144 bytes. The progress test derives its number of
// chunks from it.
constexpr std::size_t kChunk = 256 * 1024;

// A loopback model host: /ok/ (with length, paced chunks), /nolength/,
// /missing/ (404) and /cut/ (connection closed half-way).
class ModelHost {
 public:
  // The routes are regular expressions that accept any file name, so the same body is served
  // whichever variant is asked for. body_ is declared before server_ and so outlives the handlers
  // that read it.
  explicit ModelHost(std::string body) : body_(std::move(body)) {
    server_.Get("/ok/.*", [this](const httplib::Request&, httplib::Response& response) {
      // This is the only route that counts, so requests() means downloads from /ok/.
      ++requests_;
      // The library calls the provider again with a growing offset until the announced length is
      // sent.
      response.set_content_provider(body_.size(), "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // Spreads the body over time, so that several chunks fall
                                      // between two progress events.
                                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                      // The last chunk is cut to what is left: a body of 600,000
                                      // bytes goes out as 262,144, 262,144 and 75,712.
                                      sink.write(body_.data() + offset, std::min(kChunk, body_.size() - offset));
                                      return true;
                                    });
    });
    server_.Get("/nolength/.*", [this](const httplib::Request&, httplib::Response& response) {
      // A chunked response carries no Content-Length, so the client cannot learn the total size.
      response.set_chunked_content_provider("application/octet-stream",
                                            [this](std::size_t offset, httplib::DataSink& sink) {
                                              // With no length announced, the provider itself has
                                              // to mark the end; done() finishes the body
                                              // properly, so the client sees a complete transfer.
                                              if (offset >= body_.size()) {
                                                sink.done();
                                                return true;
                                              }
                                              sink.write(body_.data() + offset, std::min(kChunk, body_.size() - offset));
                                              return true;
                                            });
    });
    // A complete transfer of a file that is no model.
    server_.Get("/junk/.*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(1'500'000, 'x'), "application/octet-stream");
    });
    server_.Get("/missing/.*", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no such file", "text/plain");
    });
    server_.Get("/cut/.*", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(body_.size(), "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // The full length was announced in the header, so stopping
                                      // at half of it reaches the client as a broken body, not as
                                      // a short file.
                                      if (offset >= body_.size() / 2) return false;  // drops the connection
                                      sink.write(body_.data() + offset, kChunk);
                                      return true;
                                    });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The thread uses server_, so it has to end before the members are destroyed.
  ~ModelHost() {
    server_.stop();
    thread_.join();
  }

  std::string url(std::string_view route) const { return fmt::format("http://127.0.0.1:{}/{}", port_, route); }
  int requests() const { return requests_; }

 private:
  std::string body_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> requests_ = 0;
};

struct Event {
  std::string name;
  Json payload;
};

class ModelDownloadTest : public testing::Test {
 protected:
  // The model file is read once for the suite. The counter of this shared host keeps growing from
  // test to test.
  static void SetUpTestSuite() { host_ = new ModelHost(file_bytes(test::tiny_model())); }
  static void TearDownTestSuite() { delete host_; }

  // Runs before the fixture's members are destroyed, so the warm-up of a loaded engine is over by
  // then. The slot is empty in tests where nothing was loaded.
  void TearDown() override {
    if (const auto engine = slot_.get()) engine->wait_for_warm_up();
  }

  // The models subdirectory is not created here, so a download into a fresh fixture has to create
  // it. The callback locks because two downloads can append to events_ at once; it holds this, so
  // the fixture must outlive the download.
  ModelDownload download_from(std::string_view route) {
    return {models_.path() / "models", host_->url(route), slot_, [this](const std::string& name, const Json& payload) {
              std::scoped_lock lock(events_mutex_);
              events_.push_back({name, payload});
            }};
  }

  // Runs a download and waits for its reply.
  Result<Json> download_now(ModelDownload download) {
    // The callback refers to this local promise, and get() keeps the frame alive until the reply
    // is set. A download that never replied would block the test here.
    std::promise<Result<Json>> reply;
    download_model(std::move(download), runtime_, [&reply](Result<Json> result) { reply.set_value(std::move(result)); });
    return reply.get_future().get();
  }

  fs::path target() const { return models_.path() / "models" / asr::kQuantisedModel.file_name; }
  fs::path partial() const { return models_.path() / "models" / "ggml-large-v3-turbo-q5_0.partial"; }

  // Reads events_ without the lock, so call it only after the reply, when no download is running.
  // The order of arrival is kept.
  std::vector<Event> progress_events() const {
    std::vector<Event> progress;
    for (const auto& event : events_) {
      if (event.name == "model:download:progress") progress.push_back(event);
    }
    return progress;
  }

  static ModelHost* host_;
  test::TempDir models_{"download"};
  RecogniserSlot slot_;
  Runtime runtime_;
  std::mutex events_mutex_;
  std::vector<Event> events_;
};

ModelHost* ModelDownloadTest::host_ = nullptr;

TEST_F(ModelDownloadTest, StatusNamesTheQuantisedModelUntilAModelIsPresent) {
  const auto models = models_.path() / "models";
  EXPECT_EQ(model_status(models), (Json{{"status", "not-downloaded"},
                                        {"variant", "large-v3-turbo-q5"},
                                        {"path", (models / "ggml-large-v3-turbo-q5_0.bin").string()}}));
  // Junk is enough for the status to change: it reports ready for a file that could not be loaded.
  // The full model also takes the place of the quantised one as the named variant.
  test::write_junk(models / "ggml-large-v3-turbo.bin", 1'000'001);
  EXPECT_EQ(model_status(models), (Json{{"status", "ready"},
                                        {"variant", "large-v3-turbo"},
                                        {"path", (models / "ggml-large-v3-turbo.bin").string()}}));
}

TEST_F(ModelDownloadTest, StreamsToDiskWithPacedProgressThenLoads) {
  const auto size = fs::file_size(test::tiny_model());
  const auto status = download_now(download_from("ok"));
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(*status, (Json{{"status", "ready"}, {"variant", "large-v3-turbo-q5"}, {"path", target().string()}}));
  EXPECT_EQ(fs::file_size(target()), size);
  // The partial file was moved to the target, not copied.
  EXPECT_FALSE(fs::exists(partial()));
  ASSERT_TRUE(slot_.get());
  EXPECT_EQ(slot_.get()->model_path(), target());

  const auto progress = progress_events();
  // Rounds up so that a last, shorter chunk counts: 600,000 bytes give (600,000 + 262,143) /
  // 262,144 = 3.
  const auto chunks = (size + kChunk - 1) / kChunk;
  ASSERT_GE(progress.size(), 2u);
  EXPECT_LT(progress.size(), chunks);  // at most one every 100 ms, with 20 ms between chunks
  EXPECT_LE(progress.front().payload["bytesDownloaded"].get<std::uint64_t>(), kChunk);  // the first chunk
  // The last progress event has to show the full size even if it falls within the pacing interval.
  EXPECT_EQ(progress.back().payload,
            (Json{{"bytesDownloaded", size}, {"totalBytes", size}, {"percent", 100.0F}}));
  EXPECT_EQ(events_.back().name, "model:download:complete");
  EXPECT_EQ(events_.back().payload, (Json{{"path", target().string()}, {"bytes", size}}));
}

TEST_F(ModelDownloadTest, WithoutALengthTheAssumedSizeIsTheTotal) {
  const auto status = download_now(download_from("nolength"));
  ASSERT_TRUE(status) << status.error().message();
  for (const auto& event : progress_events()) {
    EXPECT_EQ(event.payload["totalBytes"], 573'571'072u);
    // The percentage is taken from the assumed total, so it stays low to the end: 2 % of
    // 573,571,072 is about 11.47 million bytes, more than the tiny model has.
    EXPECT_LT(event.payload["percent"].get<float>(), 2.0F);
  }
  EXPECT_EQ(fs::file_size(target()), fs::file_size(test::tiny_model()));
}

TEST_F(ModelDownloadTest, AnErrorStatusIsReportedWithItsReason) {
  const auto status = download_now(download_from("missing"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), AppError(ErrorKind::network, "model download HTTP 404 Not Found"));
  EXPECT_FALSE(fs::exists(target()));
  // The body of the 404 answer must not be taken for model data, so it causes neither progress nor
  // a complete event.
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(slot_.has_engine());
}

TEST_F(ModelDownloadTest, ABrokenBodyLeavesOnlyThePartialFile) {
  const auto status = download_now(download_from("cut"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), ErrorKind::network);
  // Only the prefix is compared; the rest of the message depends on how the transfer broke.
  EXPECT_TRUE(status.error().detail().starts_with("model chunk error: ")) << status.error().detail();
  EXPECT_FALSE(fs::exists(target()));
  // The bytes received so far stay under the partial name, where they cannot pass for a finished
  // model.
  EXPECT_TRUE(fs::exists(partial()));
  EXPECT_FALSE(slot_.has_engine());
}

TEST_F(ModelDownloadTest, AnUnreachableHostIsARequestFailure) {
  // Port 1 on loopback refuses the connection.
  auto download = download_from("");
  download.base_url = "http://127.0.0.1:1";
  const auto status = download_now(download);
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().detail().starts_with("model download failed: ")) << status.error().detail();
}

TEST_F(ModelDownloadTest, ConcurrentCallsDownloadOnce) {
  const int before = host_->requests();
  // Starts both entries as failures, so a thread that stored nothing would fail the checks below.
  // Each thread writes its own element and the joins come before the reads, so no lock is needed.
  std::vector<Result<Json>> results(2, fail(ErrorKind::internal, "not run"));
  std::thread first([&] { results[0] = download_now(download_from("ok")); });
  std::thread second([&] { results[1] = download_now(download_from("ok")); });
  first.join();
  second.join();
  // Holds for either timing: the later call may meet the download still running or find the file
  // already there, and in both cases it makes no request of its own.
  EXPECT_EQ(host_->requests() - before, 1);
  for (const auto& result : results) {
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ((*result)["status"], "ready");
  }
}

TEST_F(ModelDownloadTest, ANamedVariantIsFetchedByItsFileAndItsEventsNameIt) {
  auto download = download_from("ok");
  // The host ignores the file name, so the tiny model's bytes arrive here under the name of the
  // base variant.
  download.variant = "base";
  const auto status = download_now(download);
  ASSERT_TRUE(status) << status.error().message();
  const auto base = models_.path() / "models" / "ggml-base-q5_1.bin";
  EXPECT_EQ(*status, (Json{{"status", "ready"}, {"variant", "base"}, {"path", base.string()}}));
  EXPECT_EQ(slot_.get()->model_path(), base);
  EXPECT_FALSE(fs::exists(target()));
  // The empty default turns a missing variant key into a failed comparison instead of an
  // exception.
  for (const auto& event : events_) EXPECT_EQ(event.payload.value("variant", ""), "base") << event.name;
  EXPECT_EQ(model_status(models_.path() / "models", "base"), *status);
}

TEST_F(ModelDownloadTest, AFileThatDoesNotLoadIsSetAsideAndTheNextCallDownloadsAgain) {
  // This transfer succeeds as a download; the failure comes from loading the finished file, which
  // is why neither the target nor a network error is expected.
  const auto first = download_now(download_from("junk"));
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().detail().starts_with("failed to load Whisper model")) << first.error().detail();
  EXPECT_FALSE(fs::exists(target()));
  // Under this name the file no longer counts as a model, so the status falls back to
  // not-downloaded and the next call fetches again.
  EXPECT_TRUE(fs::exists(models_.path() / "models" / "ggml-large-v3-turbo-q5_0.bad"));
  EXPECT_EQ(model_status(models_.path() / "models")["status"], "not-downloaded");
  EXPECT_FALSE(slot_.has_engine());

  // Uses the same directory, with the .bad file still in it: that leftover must not stop a new
  // download.
  const auto second = download_now(download_from("ok"));
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_TRUE(slot_.has_engine());
}

TEST_F(ModelDownloadTest, APresentModelIsOnlyLoaded) {
  fs::create_directories(models_.path() / "models");
  // Puts the full model in place although the download would fetch the quantised one by default; a
  // file that is already there wins and no request is made.
  fs::copy_file(test::tiny_model(), models_.path() / "models" / asr::kFullModel.file_name);
  const int before = host_->requests();
  const auto status = download_now(download_from("ok"));
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ((*status)["variant"], "large-v3-turbo");
  EXPECT_EQ(host_->requests(), before);
  EXPECT_TRUE(slot_.has_engine());
}

}  // namespace
}  // namespace ulo::app
