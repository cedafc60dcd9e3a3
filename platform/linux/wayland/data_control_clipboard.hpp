#pragma once
// The clipboard through the data-control protocol (wlroots desktops): reading
// every type the clipboard offers, owning it with our own entries, and giving
// the user's clipboard back once the paste target has fetched ours — never
// over a clipboard someone else set meanwhile.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session.hpp"
#include "ulo/platform/desktop_input.hpp"

struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace ulo::platform::wayland {

class DataControlClipboard {
 public:
  // Unavailable (every call fails) when the compositor offers no data control.
  explicit DataControlClipboard(Session& session);
  ~DataControlClipboard();
  DataControlClipboard(const DataControlClipboard&) = delete;
  DataControlClipboard& operator=(const DataControlClipboard&) = delete;

  bool available() const { return device_ != nullptr && !withdrawn_; }

  // Every type the clipboard offers. While a paste waits to give the user's
  // clipboard back, that pending snapshot is what is returned (and the
  // caller now gives it back): the clipboard then holds our own text.
  std::expected<ClipboardSnapshot, std::string> snapshot();
  // The clipboard's text as it is now (ours too); nullopt when it offers none.
  std::expected<std::optional<std::string>, std::string> text();
  // Changes of the clipboard made by others, to compare with a snapshot's stamp.
  std::uint64_t stamp();

  // Puts the entries on the clipboard; returns the id of this offer.
  std::expected<std::uint64_t, std::string> offer(std::vector<ClipboardSnapshot::Entry> entries);
  // Gives `previous` back `grace` after offer `id` is next fetched, or after
  // `unfetched` when nobody fetches it; not at all once another owner has
  // replaced the offer.
  void restore_after_fetch(std::uint64_t id, ClipboardSnapshot previous, std::chrono::milliseconds grace,
                           std::chrono::milliseconds unfetched);
  std::expected<void, std::string> restore(const ClipboardSnapshot& snapshot);

 private:
  struct Source {
    std::uint64_t id;
    std::vector<ClipboardSnapshot::Entry> entries;
  };
  struct PendingRestore {
    std::uint64_t id;
    ClipboardSnapshot previous;
    std::chrono::steady_clock::time_point due;
    std::chrono::milliseconds grace;
    bool fetched = false;
  };

  struct Transfer {
    std::string type;
    int fd;
  };
  void request(const std::string& type, std::vector<Transfer>& transfers);
  static std::vector<ClipboardSnapshot::Entry> receive_all(const std::vector<Transfer>& transfers);

  static void on_data_offer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
  static void on_selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
  static void on_finished(void* data, zwlr_data_control_device_v1*);
  static void on_offer_type(void* data, zwlr_data_control_offer_v1* offer, const char* type);
  static void on_send(void* data, zwlr_data_control_source_v1* source, const char* type, std::int32_t fd);
  static void on_cancelled(void* data, zwlr_data_control_source_v1* source);

  std::expected<std::uint64_t, std::string> offer_locked(std::vector<ClipboardSnapshot::Entry> entries);
  void restore_when_due();

  Session& session_;
  zwlr_data_control_device_v1* device_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers_;
  zwlr_data_control_offer_v1* selection_ = nullptr;
  std::uint64_t stamp_ = 0;
  std::map<zwlr_data_control_source_v1*, std::shared_ptr<const Source>> sources_;
  std::uint64_t next_id_ = 1;
  std::optional<PendingRestore> pending_;
  bool stopping_ = false;
  std::atomic<bool> withdrawn_ = false;  // the compositor ended our clipboard control
  std::thread restorer_;
};

}  // namespace ulo::platform::wayland
