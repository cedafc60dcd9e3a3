#include "bridge/pages.hpp"

#include <array>

namespace ulo::app {
namespace {

// A minimal page until the real pages land: it reads the bridge token from the
// URL fragment (never sent to any server), answers which window it is, pings
// the back end and lists the events it receives.
constexpr std::string_view shell_page = R"html(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'">
<title>Aurelo</title>
<style>body{font-family:system-ui,sans-serif;margin:2rem;color:#222}code{background:#eee;padding:0 .3em}</style>
</head>
<body>
<h1>Aurelo</h1>
<p>Fenêtre <code id="window"></code> — back end : <span id="status">…</span></p>
<ul id="events"></ul>
<script>
const params = new URLSearchParams(location.search);
const token = new URLSearchParams(location.hash.slice(1)).get('token') || '';
document.getElementById('window').textContent = params.get('window') || location.pathname.slice(1, -5);
async function invoke(command, args = {}) {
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
const events = new EventSource('/ipc/events?token=' + encodeURIComponent(token));
events.onmessage = event => append('message', event.data);
for (const name of ['settings:updated', 'recording:state', 'app:error', 'shortcut:pressed', 'shortcut:released']) {
  events.addEventListener(name, event => append(name, event.data));
}
function append(name, data) {
  const item = document.createElement('li');
  item.textContent = name + ' ' + data;
  document.getElementById('events').prepend(item);
}
</script>
</body>
</html>
)html";

constexpr std::array<std::string_view, 4> page_paths{"/settings.html", "/onboarding.html", "/overlay.html",
                                                     "/tray-panel.html"};

}  // namespace

std::optional<PageAsset> find_page_asset(std::string_view path) {
  for (const auto page : page_paths) {
    if (page == path) return PageAsset{"text/html; charset=utf-8", shell_page};
  }
  return std::nullopt;
}

}  // namespace ulo::app
