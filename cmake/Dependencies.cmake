# System libraries from Debian packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(GTest REQUIRED)

if(NOT ULO_CORE_ONLY OR ULO_SANITIZE_THREAD)
  # The HTTP clients, and the loopback servers of their tests.
  find_package(CURL REQUIRED)
  find_package(OpenSSL REQUIRED)
  # Debian ships cpp-httplib compiled; its flags must match the library's.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

if(NOT ULO_CORE_ONLY)
  find_package(CLI11 REQUIRED)
  find_package(benchmark REQUIRED)
  find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
  # The sound server's sources (microphones by the names the sound settings show).
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
  # The X11 desktop input: core protocol, XInput2 raw keys, XTest synthesis.
  pkg_check_modules(XINPUT REQUIRED IMPORTED_TARGET x11 xi xtst)
  # WAV files for `ulo-voice transcribe`.
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  # The Linux desktop: GTK windows hosting WebKitGTK pages, the tray item, X11.
  pkg_check_modules(DESKTOP REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1 x11 xi xtst egl)
  # The Wayland desktop input: client library, keymaps for the virtual keyboard.
  pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client xkbcommon)
  pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
endif()
