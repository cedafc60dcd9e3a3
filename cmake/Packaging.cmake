# The Debian package (`make package`, CPack DEB) and the installed layout.
#
# Only the component "app" goes into the package: the `ulo-voice` command (a
# small front program, bin/) and the application it starts (lib/ulo-voice/), the whisper.cpp
# libraries when they are shared (ULO_WHISPER_PORTABLE) in a private folder, the
# application-menu entry, icons, AppStream metainfo, the manual page and the
# Debian documentation files. whisper.cpp's own install rules (headers, CMake
# and pkg-config files) stay out.

include(GNUInstallDirs)

set(ULO_RELEASE_DATE "2026-12-15")
set(ULO_PRIVATE_LIBDIR "lib/ulo-voice")
set(ULO_DATA_DIR "${PROJECT_SOURCE_DIR}/data")
set(ULO_APP_ID "com.quenlar.voice")

# `ulo-voice --version`; only the entry point sees it, so a new version
# recompiles one file.
target_compile_definitions(ulo-voice-app PRIVATE ULO_VERSION="${PROJECT_VERSION}")

if(ULO_WHISPER_PORTABLE)
  # The application finds its recogniser libraries, and ggml its CPU kernels,
  # beside itself: the same package works installed or unpacked anywhere.
  set_property(SOURCE "${PROJECT_SOURCE_DIR}/app/src/services/whisper_kernels.cpp" TARGET_DIRECTORY ulo_app
               APPEND PROPERTY COMPILE_DEFINITIONS ULO_WHISPER_KERNEL_DIR=".")
  set_target_properties(ulo-voice-app PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(ulo_app ulo-voice-app PROPERTIES ULO_WHISPER_PLAIN_HEADERS ON)

  get_property(ggml_targets DIRECTORY "${ULO_WHISPER_CACHE_DIR}/whisper.cpp/ggml/src" PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER ggml_targets INCLUDE REGEX "^ggml-cpu")
  set(whisper_libraries whisper ggml ggml-base)
  set_target_properties(${whisper_libraries} ${ggml_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
  # Their headers are for building against them: not in the package.
  install(TARGETS ${whisper_libraries} LIBRARY DESTINATION ${ULO_PRIVATE_LIBDIR} NAMELINK_SKIP COMPONENT app
          PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
  install(TARGETS ${ggml_targets} LIBRARY DESTINATION ${ULO_PRIVATE_LIBDIR} COMPONENT app)
endif()

install(TARGETS ulo-voice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
# Where the front program looks for it (app/launcher/application_program.cpp).
install(TARGETS ulo-voice-app RUNTIME DESTINATION ${ULO_PRIVATE_LIBDIR} COMPONENT app)
install(FILES "${ULO_DATA_DIR}/${ULO_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES "${ULO_DATA_DIR}/${ULO_APP_ID}.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES "${ULO_DATA_DIR}/icons/${size}x${size}/${ULO_APP_ID}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()
configure_file("${ULO_DATA_DIR}/${ULO_APP_ID}.metainfo.xml.in" "${CMAKE_BINARY_DIR}/${ULO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/${ULO_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# Debian wants the manual page and the changelog compressed, reproducibly (-n).
find_program(ULO_GZIP gzip REQUIRED)
configure_file("${ULO_DATA_DIR}/changelog.in" "${CMAKE_BINARY_DIR}/package/changelog" @ONLY)
set(compressed_docs "${CMAKE_BINARY_DIR}/package/ulo-voice.1.gz" "${CMAKE_BINARY_DIR}/package/changelog.gz")
add_custom_command(
  OUTPUT ${compressed_docs}
  COMMAND ${ULO_GZIP} -9n -c "${ULO_DATA_DIR}/ulo-voice.1" > "${CMAKE_BINARY_DIR}/package/ulo-voice.1.gz"
  COMMAND ${ULO_GZIP} -9n -c "${CMAKE_BINARY_DIR}/package/changelog" > "${CMAKE_BINARY_DIR}/package/changelog.gz"
  DEPENDS "${ULO_DATA_DIR}/ulo-voice.1" "${CMAKE_BINARY_DIR}/package/changelog"
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(ulo_compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES "${CMAKE_BINARY_DIR}/package/ulo-voice.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
install(FILES "${CMAKE_BINARY_DIR}/package/changelog.gz" "${ULO_DATA_DIR}/copyright"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ulo-voice COMPONENT app)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulo-voice)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quenlar <aurelo@quenlar.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "local voice dictation, French first (Aurelo)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only our own install rules: see the top of this file.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};app;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quenlar.com/aurelo")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Hold a global shortcut in any application and speak: the speech is
recognised on the computer with whisper.cpp, corrected against the
user's vocabulary, and pasted into the focused application. A local
history keeps every dictation. The recogniser picks at start the CPU
kernels that suit the processor (any x86-64).")
# Dependencies from the libraries the program and its private libraries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${ULO_PRIVATE_LIBDIR}")
# xdg-open for `pages-url --open` and web links; a Secret Service for keys and
# the sign-in session; ALSA's route to the sound server for the microphone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring | kwalletmanager | keepassxc, libasound2-plugins | pipewire-alsa")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
