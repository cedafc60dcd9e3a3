/*
 * Serves typed entries as the X clipboard from a private connection and event thread, and puts an
 * earlier snapshot back once a paste has read them. The public calls pass their work to that
 * thread and wait, so the state shared by requests, transfers and the timer needs no lock. Each
 * successful take gets a new offer number, to which fetches, type queries and the pending restore
 * are matched. Requests go from on_event through answer to serve, and large entries follow piece
 * by piece as the requestor deletes each one. on_timer drops stalled transfers and decides when
 * the restore is due.
 */
#include "clipboard_owner.hpp"

#include <X11/Xatom.h>

#include <algorithm>
#include <map>
#include <optional>

#include "event_thread.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "utf8_text.hpp"
#include "x_connection.hpp"

namespace ulo::platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// Entries larger than this go in increments (INCR), as the request size of
// the X protocol is bounded.
constexpr std::size_t increment_size = 256 * 1024;
// A requestor that stops reading an incremental transfer is dropped after this.
constexpr auto transfer_timeout = std::chrono::seconds(5);

struct Transfer {
  Atom type = None;
  // A copy of its own, so a requestor can read on after the entries are cleared or another program
  // has taken the clipboard.
  std::string data;
  std::size_t sent = 0;
  std::uint64_t offer = 0;
  Clock::time_point last_activity;
};

struct PendingRestore {
  std::uint64_t offer = 0;
  ClipboardSnapshot snapshot;
  Clock::time_point armed;
  std::chrono::milliseconds grace{};
  // An absolute time, fixed when the restore is posted; the grace period counts from the fetch
  // instead.
  Clock::time_point deadline;
};

class X11ClipboardOwner final : public ClipboardOwner {
 public:
  explicit X11ClipboardOwner(std::unique_ptr<Connection> connection)
      : connection_(std::move(connection)),
        window_(create_message_window(*connection_)),
        clipboard_(connection_->atom("CLIPBOARD")),
        targets_(connection_->atom("TARGETS")),
        timestamp_(connection_->atom("TIMESTAMP")),
        incr_(connection_->atom("INCR")),
        text_(connection_->atom("TEXT")),
        utf8_(connection_->atom("UTF8_STRING")),
        thread_(
            connection_->display(), [this](XEvent& event) { on_event(event); }, [this] { return on_timer(); }) {}

  // The window goes while the thread still runs; thread_, declared last, is then destroyed first
  // and so joined before connection_ is destroyed.
  ~X11ClipboardOwner() override {
    thread_.run([this] { XDestroyWindow(display(), window_); });
  }

  std::expected<std::uint64_t, std::string> offer(std::vector<ClipboardSnapshot::Entry> entries) override {
    std::expected<std::uint64_t, std::string> result;
    thread_.run([&] {
      result = take_clipboard(std::move(entries), server_time());
      if (result) pending_restore_.reset();
    });
    return result;
  }

  void restore_after_fetch(std::uint64_t offer, ClipboardSnapshot snapshot, Clock::time_point armed,
                           std::chrono::milliseconds grace, std::chrono::milliseconds deadline) override {
    thread_.run([&] {
      pending_restore_ = PendingRestore{offer, std::move(snapshot), armed, grace, Clock::now() + deadline};
    });
    // Makes the loop drop its stored wake-up time and ask on_timer for the new one.
    thread_.wake();
  }

  std::optional<ClipboardSnapshot> pending_snapshot() override {
    std::optional<ClipboardSnapshot> snapshot;
    thread_.run([&] {
      if (pending_restore_ && owned_ && pending_restore_->offer == offer_) snapshot = pending_restore_->snapshot;
    });
    return snapshot;
  }

  bool types_read(std::uint64_t offer) override {
    bool read = false;
    thread_.run([&] { read = types_read_ == offer; });
    return read;
  }

  std::expected<void, std::string> restore(const ClipboardSnapshot& snapshot) override {
    std::expected<void, std::string> result;
    thread_.run([&] {
      pending_restore_.reset();
      // A fresh server time lets this win over the present owner, whereas on_timer passes the time
      // of our own offer so as to lose to a newer one.
      result = give_back(snapshot, server_time());
    });
    return result;
  }

 private:
  Display* display() const { return connection_->display(); }

  // Puts `snapshot` on the clipboard (an empty one empties it) as of `at`.
  std::expected<void, std::string> give_back(const ClipboardSnapshot& snapshot, Time at) {
    if (snapshot.gives_nothing_back()) {
      log::warn(log_targets::clipboard,
                "clipboard not given back: it could not be read before the paste; it keeps the text");
      return {};
    }
    if (!snapshot.entries.empty()) {
      // We stay the owner and serve the snapshot's entries ourselves under a new offer number; the
      // program they came from is not involved.
      auto taken = take_clipboard(snapshot.entries, at);
      if (!taken) return std::unexpected(taken.error());
      return {};
    }
    XSetSelectionOwner(display(), clipboard_, None, at);
    entries_.clear();
    // Requests still queued are refused from here on.
    owned_ = false;
    XFlush(display());
    return {};
  }

  // A server timestamp, from a property change on our own window.
  Time server_time() {
    // Appending zero bytes leaves the property as it is but still raises a PropertyNotify with the
    // server's time. The wait below has no timeout, so window_ must have property changes
    // selected. It takes out only that event; others stay queued for the loop.
    XChangeProperty(display(), window_, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display(), window_, PropertyChangeMask, &event);
    return event.xproperty.time;
  }

  std::expected<std::uint64_t, std::string> take_clipboard(std::vector<ClipboardSnapshot::Entry> entries, Time at) {
    XSetSelectionOwner(display(), clipboard_, window_, at);
    // The server ignores a request with an outdated time without an error, so only asking back
    // shows whether it worked. On failure the old entries and offer number stay, but owned_ keeps
    // them from being served.
    if (XGetSelectionOwner(display(), clipboard_) != window_) {
      owned_ = false;
      return std::unexpected(std::string("the X server did not give us the clipboard"));
    }
    time_ = at;
    entries_ = std::move(entries);
    owned_ = true;
    fetched_at_.reset();
    // Transfers of the earlier offer end here, half read or not, which is why on_timer puts off a
    // restore while one is running.
    transfers_.clear();
    return ++offer_;
  }

  void on_event(XEvent& event) {
    switch (event.type) {
      case SelectionRequest:
        answer(event.xselectionrequest);
        break;
      case SelectionClear:
        if (event.xselectionclear.selection == clipboard_) owned_ = false;
        break;
      case PropertyNotify:
        if (event.xproperty.state == PropertyDelete) {
          // A deletion can mean that the type list was read or that the next piece is wanted; each
          // call ignores a window and property it does not know.
          note_types_read(event.xproperty.window, event.xproperty.atom);
          continue_transfer(event.xproperty.window, event.xproperty.atom);
        }
        break;
      default:
        break;
    }
  }

  // Entries are matched by type name and the first match wins. The pointer leads into entries_ and
  // holds until that list is next replaced or cleared.
  const ClipboardSnapshot::Entry* entry_for(Atom target) const {
    const auto name = connection_->atom_name(target);
    for (const auto& entry : entries_) {
      if (entry.type == name) return &entry;
    }
    return nullptr;
  }

  void answer(const XSelectionRequestEvent& request) {
    // Obsolete requestors name no property: the target serves as one.
    const Atom property = request.property == None ? request.target : request.property;
    // The data is written before the notice goes out, as the notice tells the requestor to read
    // it. A refused request is answered too, with property None, so the requestor does not wait in
    // vain.
    const bool served = owned_ && request.selection == clipboard_ && serve(request.requestor, property, request.target);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = served ? property : None;
    reply.time = request.time;
    XSendEvent(display(), request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display());
  }

  bool serve(Window requestor, Atom property, Atom target) {
    if (target == targets_) {
      std::vector<Atom> atoms{targets_, timestamp_};
      for (const auto& entry : entries_) atoms.push_back(connection_->atom(entry.type.c_str()));
      // The requestor deletes the property once it has read it.
      XSelectInput(display(), requestor, PropertyChangeMask);
      XChangeProperty(display(), requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      // Only the latest list is tracked: another TARGETS request before it is read replaces this
      // record.
      types_answer_ = TypesAnswer{requestor, property, offer_};
      return true;
    }
    if (target == timestamp_) {
      // Xlib takes format 32 items as long, even where long has 64 bits.
      const long time = static_cast<long>(time_);
      XChangeProperty(display(), requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&time), 1);
      return true;
    }
    const auto* entry = entry_for(target);
    if (!entry) return false;
    // TEXT leaves the encoding to the owner, so the reply names the actual one.
    const Atom type = target == text_ ? utf8_ : target;
    // 262144 bytes still go in one write; 262145 start a transfer.
    if (entry->data.size() <= increment_size) {
      XChangeProperty(display(), requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(entry->data.data()), static_cast<int>(entry->data.size()));
      // Counted as fetched once written, before the requestor has read it; the grace period covers
      // that gap. TARGETS and TIMESTAMP requests do not count.
      fetched_at_ = Clock::now();
      return true;
    }
    start_transfer(requestor, property, type, entry->data);
    return true;
  }

  // Announces the transfer with INCR and the total size but sends no data yet; deleting this
  // property brings the first piece. Property changes must be selected before the write, or a
  // quick deletion could go unseen.
  void start_transfer(Window requestor, Atom property, Atom type, const std::string& data) {
    XSelectInput(display(), requestor, PropertyChangeMask);
    const long size = static_cast<long>(data.size());
    XChangeProperty(display(), requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_[{requestor, property}] = Transfer{type, data, 0, offer_, Clock::now()};
  }

  void note_types_read(Window requestor, Atom property) {
    if (types_answer_ && types_answer_->requestor == requestor && types_answer_->property == property) {
      types_read_ = types_answer_->offer;
      types_answer_.reset();
    }
  }

  // The requestor deleted the property: it has read the last piece.
  void continue_transfer(Window requestor, Atom property) {
    const auto found = transfers_.find({requestor, property});
    if (found == transfers_.end()) return;
    auto& transfer = found->second;
    // For 614400 bytes, successive deletions send 262144, 262144, 90112 and then 0 bytes.
    const auto size = std::min(increment_size, transfer.data.size() - transfer.sent);
    XChangeProperty(display(), requestor, property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.data.data() + transfer.sent),
                    static_cast<int>(size));
    XFlush(display());
    transfer.last_activity = Clock::now();
    if (size == 0) {  // the empty piece that ends the transfer is written
      if (transfer.offer == offer_) fetched_at_ = Clock::now();
      XSelectInput(display(), requestor, NoEventMask);
      // Both found and transfer are invalid after this, hence the return before sent is updated.
      transfers_.erase(found);
      return;
    }
    transfer.sent += size;
  }

  std::optional<Clock::time_point> on_timer() {
    const auto now = Clock::now();
    std::erase_if(transfers_, [&](const auto& item) {
      // The time since the last piece counts, not that of the whole transfer, so a slow but steady
      // reader is kept.
      if (now - item.second.last_activity <= transfer_timeout) return false;
      log::warn(log_targets::clipboard, "a program stopped reading the clipboard mid-transfer; dropped",
                {{"sent", item.second.sent}, {"size", item.second.data.size()}});
      return true;
    });
    // With no restore pending the timer only has to catch stalled transfers, so a look each second
    // will do.
    if (!pending_restore_) return transfers_.empty() ? std::nullopt : std::optional(now + std::chrono::seconds(1));
    auto& restore = *pending_restore_;
    std::optional<Clock::time_point> due = restore.deadline;
    if (fetched_at_ && *fetched_at_ >= restore.armed && restore.offer == offer_) {
      // A further fetch moves this back, but not past the deadline. With a grace of 300 ms and a
      // deadline at 5000 ms, a fetch at 200 gives 500, another at 400 gives 700, and a lone one at
      // 4900 gives 5000.
      due = std::min(*due, *fetched_at_ + restore.grace);
    }
    if (now < *due) return due;
    // A target still reading our text in increments would lose it: the
    // restore waits for that transfer (which ends or times out on its own).
    const bool reading = std::ranges::any_of(transfers_, [&](const auto& item) { return item.second.offer == offer_; });
    // Looks again every 100 ms, past the deadline if need be.
    if (reading && owned_ && restore.offer == offer_) return now + std::chrono::milliseconds(100);
    // Another program took the clipboard (the user copied something): theirs
    // stays. Restoring as of our own offer makes the server refuse too when
    // that copy is newer but its notice has not reached us yet.
    if (owned_ && restore.offer == offer_) (void)give_back(restore.snapshot, time_);
    // There is one attempt only: the restore is dropped even when give_back fails or the clipboard
    // is no longer ours.
    pending_restore_.reset();
    return std::nullopt;
  }

  std::unique_ptr<Connection> connection_;
  Window window_;
  Atom clipboard_, targets_, timestamp_, incr_, text_, utf8_;
  // Used on the event thread only.
  std::vector<ClipboardSnapshot::Entry> entries_;
  bool owned_ = false;
  // Server time of our last successful take, given out for TIMESTAMP and reused by on_timer.
  Time time_ = CurrentTime;
  // The first take makes this 1, so the initial 0 of types_read_ matches no real offer.
  std::uint64_t offer_ = 0;
  struct TypesAnswer {
    Window requestor;
    Atom property;
    std::uint64_t offer;
  };
  std::optional<TypesAnswer> types_answer_;  // the last TARGETS answer, until read
  std::uint64_t types_read_ = 0;             // the last offer whose TARGETS answer was read
  std::optional<Clock::time_point> fetched_at_;
  // Keyed by window and property, as one requestor may read several types at once.
  std::map<std::pair<Window, Atom>, Transfer> transfers_;
  std::optional<PendingRestore> pending_restore_;
  // The last member, so that all the others exist before its loop first calls back.
  EventThread thread_;
};

}  // namespace

// The owner gets a connection of its own, since its thread must be the only user of it.
std::expected<std::unique_ptr<ClipboardOwner>, std::string> ClipboardOwner::start(const std::string& display_name) {
  auto connection = Connection::open(display_name);
  if (!connection) return std::unexpected(connection.error());
  return std::make_unique<X11ClipboardOwner>(std::move(*connection));
}

std::vector<ClipboardSnapshot::Entry> text_entries(std::string_view text) {
  std::vector<ClipboardSnapshot::Entry> entries{{"UTF8_STRING", std::string(text)},
                                                {"text/plain;charset=utf-8", std::string(text)},
                                                {"TEXT", std::string(text)}};
  // STRING means Latin-1, so it is offered only when the text converts. The copy for STRING has to
  // come before the move.
  if (auto latin1 = utf8_to_latin1(text)) {
    entries.push_back({"STRING", *latin1});
    entries.push_back({"text/plain", std::move(*latin1)});
  }
  return entries;
}

std::vector<ClipboardSnapshot::Entry> transient_text_entries(std::string_view text) {
  auto entries = text_entries(text);
  // Listed in the TARGETS answer like the text types, so a clipboard manager can see it without
  // fetching the text.
  entries.push_back({"x-kde-passwordManagerHint", "secret"});
  return entries;
}

}  // namespace ulo::platform::x11
