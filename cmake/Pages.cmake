# Builds the pages in ui/ (Vite, production mode) and embeds every output file
# in `target` as a generated source, so no page is read from disk at run time.
# The npm install runs only when node_modules is missing or the lockfile
# changed; the Vite build only when something under ui/ changed.
function(ulo_embed_pages target)
  find_program(ULO_NODE node REQUIRED)
  find_program(ULO_NPM npm REQUIRED)
  set(ui_dir ${PROJECT_SOURCE_DIR}/ui)
  set(dist_dir ${CMAKE_BINARY_DIR}/ui-dist)
  set(generated ${CMAKE_BINARY_DIR}/generated/embedded_pages.cpp)
  set(installed ${ui_dir}/node_modules/.package-lock.json)

  add_custom_command(
    OUTPUT ${installed}
    COMMAND ${ULO_NPM} ci --no-audit --no-fund --loglevel=error
    DEPENDS ${ui_dir}/package.json ${ui_dir}/package-lock.json
    WORKING_DIRECTORY ${ui_dir}
    COMMENT "Installing the page dependencies (npm ci)")

  file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${ui_dir}/src/* ${ui_dir}/*.html)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E env ULO_PAGES_OUT_DIR=${dist_dir} VITE_ULO_VERSION=${PROJECT_VERSION}
            ${ULO_NODE} node_modules/vite/bin/vite.js build --logLevel warn
    COMMAND ${ULO_NODE} ${PROJECT_SOURCE_DIR}/cmake/embed_pages.mjs ${dist_dir} ${generated}
    DEPENDS ${installed} ${page_sources} ${ui_dir}/vite.config.ts ${PROJECT_SOURCE_DIR}/cmake/embed_pages.mjs
    WORKING_DIRECTORY ${ui_dir}
    COMMENT "Building the pages (vite build) and embedding them")

  target_sources(${target} PRIVATE ${generated})
endfunction()

# The page tests: type check and Vitest, then the pages in Chromium against the
# real headless binary (screenshots under build/screenshots).
function(ulo_page_tests binary_target)
  set(ui_dir ${PROJECT_SOURCE_DIR}/ui)
  add_test(NAME ui_unit COMMAND ${ULO_NPM} run --silent check WORKING_DIRECTORY ${ui_dir})
  add_test(NAME ui_e2e
    COMMAND ${ULO_NODE} e2e/pages.test.mjs $<TARGET_FILE:${binary_target}> ${CMAKE_BINARY_DIR}/screenshots
            $<TARGET_FILE:ulo-make-test-model>
    WORKING_DIRECTORY ${ui_dir})
  set_tests_properties(ui_e2e PROPERTIES TIMEOUT 300)
endfunction()
