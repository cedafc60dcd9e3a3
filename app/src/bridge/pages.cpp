/*
 * Answers a page path with one built-in HTML document, the same for four fixed paths and for
 * nothing else. The page's script then talks to the back end: in a web view, invoke posts a JSON
 * call under a fresh id and keeps its promise in pending until __uloIpcReply settles it by that
 * id. In a browser it posts to /ipc/ plus the command name, with the token taken from the URL
 * fragment. Events come in through __uloIpcEvent or an EventSource, and both end in append.
 */
#include "bridge/pages.hpp"

#include <array>

namespace ulo::app {
namespace {

// A minimal page until the real pages land: it shows which window it is, pings
// the back end and lists the events it receives, over the web view's message
// handler or the page bridge.
constexpr std::string_view shell_page = R"html(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'">
<title>Aurelo</title>
<style>body{font-family:system-ui,sans-serif;margin:2rem;color:#222}code{background:#eee;padding:0 .3em}</style>
</head>
<body>
<h1 id="drag" style="cursor:move">Aurelo</h1>
<p>Fenêtre <code id="window"></code> — back end : <span id="status">…</span></p>
<ul id="events"></ul>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('window') || '';
document.getElementById('window').textContent = label;
// In a web view the shell carries calls and events; in a browser, the page
// bridge does (its token travels in the URL fragment, never sent to a server).
const native = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
const token = new URLSearchParams(location.hash.slice(1)).get('token') || '';
const pending = new Map();
let nextId = 1;
window.__uloIpcReply = (id, status, body) => {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  status === 200 ? call.resolve(body) : call.reject(body);
};
window.__uloIpcEvent = (name, payload) => append(name, JSON.stringify(payload));
async function invoke(command, args = {}) {
  if (native) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, {resolve, reject});
      native.postMessage(JSON.stringify({id, command, args}));
    });
  }
  const response = await fetch('/ipc/' + command, {
    method: 'POST',
    headers: {'Authorization': 'Bearer ' + token, 'Content-Type': 'application/json'},
    body: JSON.stringify(args),
  });
  const body = await response.json();
  if (!response.ok) throw body;
  return body;
}
invoke('ping').then(
  answer => { document.getElementById('status').textContent = answer; },
  error => { document.getElementById('status').textContent = error.message || 'indisponible'; });
if (!native) {
  const events = new EventSource('/ipc/events?token=' + encodeURIComponent(token));
  events.onmessage = event => append('message', event.data);
  for (const name of ['settings:updated', 'recording:state', 'app:error', 'shortcut:pressed', 'shortcut:released']) {
    events.addEventListener(name, event => append(name, event.data));
  }
}
document.getElementById('drag').addEventListener('mousedown', () => invoke('window_start_drag', {label}));
function append(name, data) {
  const item = document.createElement('li');
  item.textContent = name + ' ' + data;
  document.getElementById('events').prepend(item);
}
</script>
</body>
</html>
)html";

// Full paths with their leading slash. The count in the type must follow the list: a count larger
// than the entries would leave empty views at the end, and an empty path would then match one.
constexpr std::array<std::string_view, 4> page_paths{"/index.html", "/onboarding.html", "/tray.html",
                                                     "/overlay.html"};

}  // namespace

// The comparison is exact, so "/tray.html" is found while "/" or "/tray.html?window=tray" gives
// nothing; a query has to be cut off before the call. Both views of the result point at string
// literals, so they stay valid for the whole run and nobody frees them.
std::optional<PageAsset> find_page_asset(std::string_view path) {
  for (const auto page : page_paths) {
    // The body does not depend on the path: the page learns which window it is from its `window`
    // query parameter.
    if (page == path) return PageAsset{"text/html; charset=utf-8", shell_page};
  }
  return std::nullopt;
}

}  // namespace ulo::app
