# The two commands a newcomer needs: `make run` and `make test`. Both install
# what the machine lacks first (scripts/setup is idempotent and quiet).

BUILD_DIR     ?= build
ASAN_DIR      ?= build-asan
BUILD_TYPE    ?= Release
CMAKE_FLAGS   ?=
RUN_ARGS      ?=
# Let ccache share objects between checkouts of the project on this machine.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= 1

.PHONY: setup configure build run test test-asan bench clean

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/ulo-voice $(RUN_ARGS)

test: build test-asan
	ctest --test-dir $(BUILD_DIR) --output-on-failure

# The core and its unit tests again, under AddressSanitizer and UBSan.
test-asan: setup
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DULO_SANITIZE=ON -DULO_CORE_ONLY=ON >/dev/null
	@cmake --build $(ASAN_DIR) --target ulo_unit_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN_DIR)/tests/ulo_unit_tests --gtest_brief=1

bench: build
	@if [ -x $(BUILD_DIR)/bench/ulo_bench ]; then ./$(BUILD_DIR)/bench/ulo_bench; fi
	@for script in bench/*.sh; do [ -f "$$script" ] && bash "$$script" ./$(BUILD_DIR)/ulo-voice; done; true

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
