# The two commands a newcomer needs: `make run` and `make test`. Both install
# what the machine lacks first (scripts/setup is idempotent and quiet).

BUILD_DIR     ?= build
ASAN_DIR      ?= build-asan
TSAN_DIR      ?= build-tsan
BUILD_TYPE    ?= Release
CMAKE_FLAGS   ?=
RUN_ARGS      ?=
# Let ccache share objects between checkouts of the project on this machine.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= 1

.PHONY: setup configure build run install package test test-asan test-tsan bench fuzz clean

setup:
	@scripts/setup

# The unit and integration test programs are built and run in the sanitizer
# tree (test-asan), not here.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DULO_BACKEND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/ulo-voice $(RUN_ARGS)

# The program, its application-menu entry and icon, for the current user by
# default (PREFIX=/usr/local as root for everyone).
PREFIX        ?= $(HOME)/.local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --component app

# The Debian package, built in its own tree with whisper.cpp's CPU kernels for
# every x86-64 level (chosen at run time), copied to
# $(BUILD_DIR)/ulo-voice_<version>_amd64.deb.
PACKAGE_DIR   ?= build-package
package: setup
	@[ -f $(PACKAGE_DIR)/build.ninja ] || cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DULO_WHISPER_PORTABLE=ON -DULO_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(PACKAGE_DIR)
	@cd $(PACKAGE_DIR) && rm -f ulo-voice_*.deb && cpack >cpack.log || { cat cpack.log; exit 1; }
	@mkdir -p $(BUILD_DIR) && rm -f $(BUILD_DIR)/ulo-voice_*_amd64.deb && \
	  cp $(PACKAGE_DIR)/ulo-voice_*_amd64.deb $(BUILD_DIR)/ && \
	  echo "package: $$(ls $(BUILD_DIR)/ulo-voice_*_amd64.deb | tail -n 1)"

# ctest runs one entry at a time: the package entry builds its own tree,
# whose page build reinstalls ui/node_modules that the page tiers run from.
# A failed entry runs once more before it fails the run: the desktop tiers
# drive real X and Wayland servers, where a rare timing fault is retried
# (every first failure stays in the output).
test: build test-asan test-tsan
	ctest --test-dir $(BUILD_DIR) --output-on-failure --repeat until-pass:2

# The core, the application library and their unit and integration tests
# (sessions, bridge, commands, shut-down) again, under AddressSanitizer and
# UBSan. -O1 keeps whisper.cpp's test decodes usable; asserts stay on. Line
# tables (-g1) are all the sanitizers' reports need (each frame's function,
# file and line) and compile about a third faster than full debug
# information; for a debugger: make test-asan ASAN_FLAGS="-O1 -g".
ASAN_FLAGS    ?= -O1 -g1
test-asan: setup
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULO_SANITIZE=ON -DULO_CORE_ONLY=OFF \
	  -DULO_PRECOMPILED_HEADERS=ON -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(ASAN_FLAGS)" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(ASAN_FLAGS)" >/dev/null
	@cmake --build $(ASAN_DIR) --target ulo_unit_tests ulo_integration_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN_DIR)/tests/ulo_unit_tests --gtest_brief=1
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 OMP_WAIT_POLICY=passive \
	  ./$(ASAN_DIR)/tests/ulo_integration_tests --gtest_brief=1

# The HTTP client shared by concurrent cleanup calls, and the core, under
# ThreadSanitizer; any race report fails the run.
test-tsan: setup
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULO_SANITIZE_THREAD=ON -DULO_CORE_ONLY=ON >/dev/null
	@cmake --build $(TSAN_DIR) --target ulo_tsan_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./$(TSAN_DIR)/tests/ulo_tsan_tests --gtest_brief=1

bench: build
	@if [ -x $(BUILD_DIR)/bench/ulo_bench ]; then ./$(BUILD_DIR)/bench/ulo_bench; fi
	@for script in bench/*.sh; do [ -f "$$script" ] && bash "$$script" ./$(BUILD_DIR)/ulo-voice; done; true

# libFuzzer targets of the text steps and of every parser of outside input
# (clang 16), each run FUZZ_SECONDS on one core; FUZZ_TARGETS picks some.
# New corpus entries stay in $(FUZZ_DIR); fuzz/corpus holds the seeds.
FUZZ_DIR      ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_TARGETS  ?= itn vocab_correct snippets french_text sse_reader settings_codec store_parser wav_pipeline page_call shortcut \
                 request_checks desktop_entry
fuzz: setup
	@CXX=clang++-16 cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_DIR) --parallel 2
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target $(FUZZ_DIR)/artifacts/$$target && \
	  ./$(FUZZ_DIR)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$target/ $(FUZZ_DIR)/corpus/$$target fuzz/corpus/$$target \
	    || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
