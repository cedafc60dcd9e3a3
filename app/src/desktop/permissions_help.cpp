/*
 * Provides a help page on disk for the permissions and the URL to open it with.
 * write_permissions_help creates the directory, writes the built-in page and passes its path to
 * file_url, which escapes it for use in a URL.
 */
#include "desktop/permissions_help.hpp"

#include "ulo/atomic_file.hpp"

namespace ulo::app {
namespace {

// The style is inline and nothing else is loaded, so the single file is enough to display the
// page.
constexpr std::string_view help_page = R"html(<!doctype html>
<html lang="fr">
<head><meta charset="utf-8"><title>Aurelo — autorisations</title>
<style>body{font-family:system-ui,sans-serif;max-width:44rem;margin:2rem auto;line-height:1.5;color:#222}</style>
</head>
<body>
<h1>Autorisations d'Aurelo</h1>
<h2>Microphone</h2>
<p>Aurelo enregistre depuis l'entrée audio par défaut du système (PulseAudio ou PipeWire).
Branchez un micro, puis choisissez-le comme entrée par défaut dans les réglages du son
(par exemple avec <code>pavucontrol</code>, onglet « Périphériques d'entrée »).</p>
<h2>Accessibilité (coller le texte)</h2>
<p>Aurelo colle le texte dicté en simulant Ctrl+V grâce à l'extension XTEST du serveur X.
Elle est présente dans toute session X11 ; sous Wayland, ouvrez une session « sur Xorg ».</p>
<h2>Surveillance du clavier (raccourci global)</h2>
<p>Le raccourci de dictée est lu grâce à l'extension XInput 2 du serveur X, présente dans
toute session X11 récente. Sous Wayland, ouvrez une session « sur Xorg ».</p>
</body>
</html>
)html";

// The slash is let through along with the URL standard's unreserved characters, so that path
// separators stay readable as such.
bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_url(const std::filesystem::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes are read as unsigned, since a negative char would index outside hex. A space (0x20)
  // becomes %20, and é in UTF-8 (0xC3 0xA9) becomes %C3%A9.
  for (const unsigned char c : path.string()) {
    if (unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 0xF];
    }
  }
  return url;
}

std::expected<std::string, std::string> write_permissions_help(const std::filesystem::path& cache_dir) {
  const auto dir = cache_dir / "help";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return std::unexpected("cannot create " + dir.string() + ": " + error.message());
  const auto page = dir / "permissions.html";
  // The page is written again on each call, so a copy left by an earlier run is replaced. The
  // atomic write keeps a browser from reading a half-written page.
  if (auto written = write_file_atomically(page, help_page, 0644); !written) return std::unexpected(written.error());
  return file_url(page);
}

}  // namespace ulo::app
