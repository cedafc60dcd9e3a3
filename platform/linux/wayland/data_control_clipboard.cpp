/*
 * Reads, owns and gives back the clipboard over the data-control protocol. One mutex guards the
 * offers, sources and pending restore, which callers, Wayland event handlers and a restorer thread
 * share. Events track the current selection and its types; reads request types under the lock but
 * drain the pipes after releasing it, because on_send needs that lock to serve our own entries. A
 * paste goes through snapshot, offer and then restore_after_fetch with the id that offer returned;
 * the fetch of that offer sets the deadline on which the restorer acts.
 */
#include "data_control_clipboard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data-control-v1-client.h"
#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"

namespace ulo::platform::wayland {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Offered beside our entries so that our own clipboard is told from others'.
constexpr const char* own_marker = "application/x-ulo-voice-own";
// Bounds of a snapshot: every type together, and the wait for each type.
constexpr std::size_t snapshot_bound = 64 * 1024 * 1024;
constexpr int read_timeout_ms = 1000;
// In order of preference: text() asks for the first of these that is offered, so `text/plain` wins
// over `STRING`.
constexpr std::string_view text_types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING",
                                           "TEXT"};

bool has_marker(const std::vector<std::string>& types) {
  return std::find(types.begin(), types.end(), own_marker) != types.end();
}

// Reads a pipe to its end; nullopt when it stalls or goes over `room`.
std::optional<std::string> read_all(int fd, std::size_t room) {
  std::string data;
  char buffer[65536];
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    // The timeout starts afresh for each chunk, so a slow owner that keeps sending is not cut off.
    // A timeout (0) and a poll error (-1) both give up, and what was read so far is dropped.
    if (poll(&waiting, 1, read_timeout_ms) <= 0) return std::nullopt;
    const auto count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    // The end of the pipe means that every writer has closed it; an empty string is a complete
    // result here, not a failure.
    if (count == 0) return data;
    if (data.size() + static_cast<std::size_t>(count) > room) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(count));
  }
}

// Writes on its own thread: a reader that is slow (or never reads) must not
// hold up the Wayland events.
void write_detached(std::shared_ptr<const ClipboardSnapshot::Entry> entry, int fd) {
  // The thread owns the descriptor and a share of the entry, so the source may be cancelled and
  // erased while the data is still being written.
  std::thread([entry = std::move(entry), fd] {
    // A reader that closes early gives EPIPE here, not a signal to the process.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    std::size_t written = 0;
    while (written < entry->data.size()) {
      // A pipe may take only part of the data: if the first write of a 100000-byte entry takes
      // 65536, the next one starts there with the remaining 34464.
      const auto count = write(fd, entry->data.data() + written, entry->data.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    // Closing is what tells the reader that the data is complete.
    close(fd);
  }).detach();
}

}  // namespace

DataControlClipboard::DataControlClipboard(Session& session) : session_(session) {
  const auto& globals = session.globals();
  // Without the protocol device_ stays null: available() is then false and no restorer thread is
  // started.
  if (globals.data_control == nullptr) return;
  device_ = zwlr_data_control_manager_v1_get_data_device(globals.data_control, globals.seat);
  // Static because the proxy keeps a pointer to the listener rather than a copy; the other
  // listeners are static for the same reason.
  static const zwlr_data_control_device_v1_listener device_listener{on_data_offer, on_selection, on_finished};
  zwlr_data_control_device_v1_add_listener(device_, &device_listener, this);
  restorer_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "ulo-clip-restore");
    restore_when_due();
  });
}

DataControlClipboard::~DataControlClipboard() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that the restorer cannot check the flag, miss the notification and
    // then sleep for good. A restore still pending is dropped.
    stopping_ = true;
  }
  changed_.notify_all();
  if (restorer_.joinable()) restorer_.join();
}

// An offer is announced before its types and before it becomes the selection, so its list starts
// empty here and on_offer_type fills it. The listener must be attached in this handler, or the
// type events that follow would be lost.
void DataControlClipboard::on_data_offer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto* self = static_cast<DataControlClipboard*>(data);
  static const zwlr_data_control_offer_v1_listener listener{on_offer_type};
  {
    std::lock_guard lock(self->mutex_);
    self->offers_[offer];
  }
  zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
}

void DataControlClipboard::on_offer_type(void* data, zwlr_data_control_offer_v1* offer, const char* type) {
  auto* self = static_cast<DataControlClipboard*>(data);
  std::lock_guard lock(self->mutex_);
  self->offers_[offer].emplace_back(type);
}

// A null offer means that the clipboard is now empty. The replaced offer is destroyed and
// forgotten here, which is why requests on selection_ are made under the lock.
void DataControlClipboard::on_selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto* self = static_cast<DataControlClipboard*>(data);
  std::lock_guard lock(self->mutex_);
  if (self->selection_ != nullptr && self->selection_ != offer) {
    zwlr_data_control_offer_v1_destroy(self->selection_);
    self->offers_.erase(self->selection_);
  }
  self->selection_ = offer;
  // Counts only changes that do not carry our marker: at stamp 7, an offer of ours leaves 7 and a
  // copy by another program makes it 8. Testing for null first also keeps a null key out of
  // offers_.
  if (offer == nullptr || !has_marker(self->offers_[offer])) ++self->stamp_;
  self->changed_.notify_all();
}

void DataControlClipboard::on_finished(void* data, zwlr_data_control_device_v1*) {
  log::warn(log_targets::wayland, "the compositor withdrew the clipboard control", {});
  // Atomic because available() reads it without the lock.
  static_cast<DataControlClipboard*>(data)->withdrawn_ = true;
}

// The descriptor is ours to close on each path. For an unknown source or type, the marker
// included, it is closed at once and the reader gets empty data.
void DataControlClipboard::on_send(void* data, zwlr_data_control_source_v1* source, const char* type,
                                   std::int32_t fd) {
  auto* self = static_cast<DataControlClipboard*>(data);
  std::lock_guard lock(self->mutex_);
  const auto found = self->sources_.find(source);
  if (found == self->sources_.end()) return (void)close(fd);
  const auto& entries = found->second->entries;
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.type == type; });
  if (entry == entries.end()) return (void)close(fd);
  write_detached(std::make_shared<const ClipboardSnapshot::Entry>(*entry), fd);
  auto& pending = self->pending_;
  // Only the first fetch of the pending offer moves the deadline; later ones do not extend it. The
  // restorer may be sleeping until the old deadline, so it is woken to take up the new one.
  if (pending && pending->id == found->second->id && !pending->fetched) {
    pending->fetched = true;
    pending->due = Clock::now() + pending->grace;
    self->changed_.notify_all();
  }
}

// Also runs when a newer offer of ours replaces an older one. Comparing ids keeps a restore that
// waits on the newer offer.
void DataControlClipboard::on_cancelled(void* data, zwlr_data_control_source_v1* source) {
  auto* self = static_cast<DataControlClipboard*>(data);
  std::lock_guard lock(self->mutex_);
  const auto found = self->sources_.find(source);
  if (found != self->sources_.end()) {
    // Someone else owns the clipboard now: their copy is newer than the
    // snapshot, which is not given back over it.
    if (self->pending_ && self->pending_->id == found->second->id) self->pending_.reset();
    self->sources_.erase(found);
  }
  zwlr_data_control_source_v1_destroy(source);
}

std::expected<ClipboardSnapshot, std::string> DataControlClipboard::snapshot() {
  if (!available()) return std::unexpected(std::string("the compositor offers no clipboard control"));
  std::vector<Transfer> transfers;
  ClipboardSnapshot snapshot;
  {
    std::lock_guard lock(mutex_);
    // Taking the pending snapshot also cancels the timed restore, so the clipboard is not given
    // back twice. The stamp is renewed, as the caller compares against the clipboard of this
    // moment.
    if (pending_) {
      snapshot = std::move(pending_->previous);
      pending_.reset();
      snapshot.owner_stamp = stamp_;
      return snapshot;
    }
    snapshot.owner_stamp = stamp_;
    if (selection_ == nullptr) return snapshot;
    for (const auto& type : offers_[selection_]) {
      // The marker only identifies our offers and has no data to read.
      if (type != own_marker) request(type, transfers);
    }
  }
  snapshot.entries = receive_all(transfers);
  // There was an offer, so no entries means that nothing could be read, unlike the empty clipboard
  // that returned earlier.
  snapshot.unread = snapshot.entries.empty();
  return snapshot;
}

std::expected<std::optional<std::string>, std::string> DataControlClipboard::text() {
  if (!available()) return std::unexpected(std::string("the compositor offers no clipboard control"));
  // One type only: a copy is polled for, and every type of a large
  // clipboard would be read again at each poll.
  std::vector<Transfer> transfers;
  {
    std::lock_guard lock(mutex_);
    if (selection_ == nullptr) return std::nullopt;
    const auto& offered = offers_[selection_];
    for (const auto type : text_types) {
      if (std::find(offered.begin(), offered.end(), type) == offered.end()) continue;
      request(std::string(type), transfers);
      break;
    }
  }
  auto entries = receive_all(transfers);
  // A read that stalled or went over the bound gives nullopt too, just like a clipboard without
  // text.
  if (entries.empty()) return std::nullopt;
  return std::move(entries.front().data);
}

// Asks the clipboard's owner for one type; called with the lock held, as the
// offer may be replaced (and destroyed) by the event thread otherwise.
void DataControlClipboard::request(const std::string& type, std::vector<Transfer>& transfers) {
  int fds[2];
  // If no pipe can be made, this type is left out and the others are still requested.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  zwlr_data_control_offer_v1_receive(selection_, type.c_str(), fds[1]);
  // The request carries its own duplicate of the write end. Ours must be closed, or the reader
  // would never see the end of the pipe and would time out instead.
  close(fds[1]);
  transfers.push_back({type, fds[0]});
  // Without a flush the request could sit in the connection's buffer while the reader waits for an
  // answer.
  session_.flush();
}

// Reads without the lock: our own clipboard is served by the event thread.
std::vector<ClipboardSnapshot::Entry> DataControlClipboard::receive_all(const std::vector<Transfer>& transfers) {
  std::vector<ClipboardSnapshot::Entry> entries;
  std::size_t total = 0;
  for (const auto& transfer : transfers) {
    // The bound is shared by all types: after 60 MiB have been read, the next type may take 4 MiB.
    // A type that fails is skipped without giving up the rest.
    if (auto data = read_all(transfer.fd, snapshot_bound - total)) {
      total += data->size();
      entries.push_back({transfer.type, std::move(*data)});
    }
    close(transfer.fd);
  }
  return entries;
}

std::uint64_t DataControlClipboard::stamp() {
  std::lock_guard lock(mutex_);
  return stamp_;
}

// The caller must hold mutex_. It stays held until the source is recorded, so on_send and
// on_cancelled find the entry even if the compositor reacts at once.
std::expected<std::uint64_t, std::string> DataControlClipboard::offer_locked(
    std::vector<ClipboardSnapshot::Entry> entries) {
  auto* source = zwlr_data_control_manager_v1_create_data_source(session_.globals().data_control);
  if (source == nullptr) return std::unexpected(std::string("cannot create a clipboard source"));
  static const zwlr_data_control_source_v1_listener listener{on_send, on_cancelled};
  zwlr_data_control_source_v1_add_listener(source, &listener, this);
  for (const auto& entry : entries) zwlr_data_control_source_v1_offer(source, entry.type.c_str());
  // Lets on_selection recognise this offer as ours and leave the stamp alone, also when it gives
  // back a user's earlier clipboard.
  zwlr_data_control_source_v1_offer(source, own_marker);
  const auto id = next_id_++;
  sources_[source] = std::make_shared<const Source>(Source{id, std::move(entries)});
  zwlr_data_control_device_v1_set_selection(device_, source);
  session_.flush();
  return id;
}

std::expected<std::uint64_t, std::string> DataControlClipboard::offer(std::vector<ClipboardSnapshot::Entry> entries) {
  if (!available()) return std::unexpected(std::string("the compositor offers no clipboard control"));
  std::expected<std::uint64_t, std::string> id;
  {
    // The lock ends with this block, before the sync, because the event handlers need it to deal
    // with what arrives meanwhile.
    std::lock_guard lock(mutex_);
    id = offer_locked(std::move(entries));
  }
  // The compositor has made it the clipboard when this returns.
  if (id && !session_.sync()) return std::unexpected(std::string("the Wayland connection is broken"));
  return id;
}

// Replaces a restore that is already pending. With `unfetched` 5000 ms and `grace` 300 ms, a fetch
// 1000 ms from now moves the deadline to 1300 ms; without one it stays at 5000. A fetch served
// before this call does not count.
void DataControlClipboard::restore_after_fetch(std::uint64_t id, ClipboardSnapshot previous,
                                               std::chrono::milliseconds grace, std::chrono::milliseconds unfetched) {
  std::lock_guard lock(mutex_);
  pending_ = PendingRestore{id, std::move(previous), Clock::now() + unfetched, grace};
  changed_.notify_all();
}

std::expected<void, std::string> DataControlClipboard::restore(const ClipboardSnapshot& snapshot) {
  if (!available()) return std::unexpected(std::string("the compositor offers no clipboard control"));
  std::lock_guard lock(mutex_);
  // An immediate restore replaces the timed one, which would otherwise put its own snapshot over
  // this one later.
  pending_.reset();
  if (snapshot.gives_nothing_back()) {
    log::warn(log_targets::wayland,
              "clipboard not given back: it could not be read before the paste; it keeps the text");
    return {};
  }
  // The clipboard was empty before, so it is cleared; an offer with no entries would still put our
  // marker on it.
  if (snapshot.entries.empty()) {
    zwlr_data_control_device_v1_set_selection(device_, nullptr);
    session_.flush();
    return {};
  }
  auto id = offer_locked(snapshot.entries);
  if (!id) return std::unexpected(id.error());
  return {};
}

void DataControlClipboard::restore_when_due() {
  std::unique_lock lock(mutex_);
  // Each wake-up starts again from the top, because the waits may end for any change or for none:
  // stopping, a new or dropped restore and a moved deadline are all checked anew under the lock.
  while (!stopping_) {
    if (!pending_) {
      changed_.wait(lock);
      continue;
    }
    if (Clock::now() < pending_->due) {
      changed_.wait_until(lock, pending_->due);
      continue;
    }
    // Taken out before it is acted on, so a failed restore is logged once and not tried again.
    auto previous = std::move(pending_->previous);
    pending_.reset();
    if (previous.gives_nothing_back()) {
      log::warn(log_targets::wayland,
                "clipboard not given back: it could not be read before the paste; it keeps the text");
    } else if (previous.entries.empty()) {
      zwlr_data_control_device_v1_set_selection(device_, nullptr);
      session_.flush();
    } else if (auto restored = offer_locked(std::move(previous.entries)); !restored) {
      log::warn(log_targets::wayland, "the clipboard could not be given back", {{"error", restored.error()}});
    }
  }
}

}  // namespace ulo::platform::wayland
