/*
 * The constructor opens its own X connection, takes the CLIPBOARD selection and starts a thread
 * that handles the requests arriving for it. A TARGETS request gets the list of invented types; a
 * request for another target is dropped without a reply, so the asking side waits until it gives
 * up by itself. Once the thread runs it is the sole user of the connection, until the destructor
 * has joined it.
 */
#pragma once
// A program that owns the clipboard, lists `types` types when asked what it
// offers, and never hands any of them over: a stalled or very slow owner.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ulo::test {

class StalledClipboardOwner {
 public:
  StalledClipboardOwner(const std::string& display_name, int types) {
    display_ = XOpenDisplay(display_name.c_str());
    // Without a display no thread starts, and the destructor then finds nothing to join or close.
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    for (int index = 0; index < types; ++index) {
      offered_.push_back(XInternAtom(display_, ("application/x-stalled-" + std::to_string(index)).c_str(), False));
    }
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    // Waits for the server to process the claim, so the selection request has been handled before
    // the constructor returns.
    XSync(display_, False);
    thread_ = std::thread([this] { serve(); });
  }
  ~StalledClipboardOwner() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  StalledClipboardOwner(const StalledClipboardOwner&) = delete;
  StalledClipboardOwner& operator=(const StalledClipboardOwner&) = delete;

 private:
  void serve() {
    while (!stopping_) {
      // Empties Xlib's own queue before polling: events already read from the socket would not
      // wake poll().
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.target == targets_) list_types(event);
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      // The 20 ms limit lets the loop notice `stopping_` when no event comes.
      poll(&fd, 1, 20);
    }
  }

  void list_types(const XEvent& event) {
    const auto& request = event.xselectionrequest;
    // Xlib takes format 32 data as an array of longs, which is what Atom is, so the vector is
    // passed as it stands.
    XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered_.data()), static_cast<int>(offered_.size()));
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = request.property;
    reply.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
  }

  Display* display_ = nullptr;
  Window window_ = None;
  Atom clipboard_ = None;
  Atom targets_ = None;
  std::vector<Atom> offered_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace ulo::test
