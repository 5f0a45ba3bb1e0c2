# Front door: every target installs what is missing, configures if needed and builds.
# Jobs: one per core, as far as the memory goes (scripts/build-jobs); JOBS=N overrides.
ifndef JOBS
JOBS := $(shell scripts/build-jobs)
endif
RELEASE := build/release
ASAN := build/asan
GAME := $(RELEASE)/app/railstrike

.PHONY: all deps build play services test bench asan fuzz format format-check clean \
	web-deps web serve-web web-node-test web-test

all: build

deps:
	@scripts/install-deps

$(RELEASE)/build.ninja:
	cmake --preset release >/dev/null

$(ASAN)/build.ninja:
	cmake --preset asan >/dev/null

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

# The windowed game from the boot scene: the main menu of the level reached,
# played with the mouse or a finger.
# Without a display, the autoplay bot plays level 1 headless instead and the
# run prints its result line. Builds the executable alone, not the tests and
# benchmarks (a few minutes on a fresh clone instead of several times that).
play: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target railstrike
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(GAME) $(ARGS); \
	else \
		echo "make play: no display; the autoplay bot plays level 1 headless"; \
		$(GAME) --headless --level 1 --autostart --autoplay --frames 12000 $(ARGS); \
	fi

# The local services server on http://127.0.0.1:8765, until Ctrl-C: remote
# configuration, house-ad creatives, analytics into build/services/analytics.jsonl.
# In another terminal: build/release/app/railstrike --services-address http://127.0.0.1:8765
# ARGS passes its options (--port, --config, --fault slow, ...).
services: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target railstrike-services railstrike
	$(RELEASE)/tools/services-server/railstrike-services $(ARGS)

test: build
	ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

# Fails when a benchmark fails, errors or skips (scripts/run-benchmarks).
bench: build
	@scripts/run-benchmarks $(RELEASE)/bench

asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

# libFuzzer runs of every reader (clang, ASan + UBSan): the scene loader, replay
# files, WAV, PNG, sound recipes, animation clips and controllers, curved paths,
# meshes and glTF models, the services' settings and remote-configuration replies,
# each for FUZZ_SECONDS on a copy of its seeds (fuzz/corpus/<target>/ and the shipped
# content it reads) in build/fuzz/corpus. Crash, leak, timeout
# and out-of-memory inputs go to build/fuzz/artifacts; the run ends with one line
# per target (executions, corpus, findings) and fails when anything was found.
# FUZZ_TARGETS picks targets (e.g. 'replay wav'), FUZZ_JOBS runs that many at once
# (1 to 5), FUZZ_ARGS adds libFuzzer flags, e.g. FUZZ_ARGS='-fork=1 -ignore_crashes=1'.
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
FUZZ_ARGS ?=

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DRAILSTRIKE_FUZZ=ON -DRAILSTRIKE_TESTS=OFF \
		-DRAILSTRIKE_BENCH=OFF >/dev/null

fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers
	FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_ARGS='$(FUZZ_ARGS)' fuzz/run-fuzzers $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The browser build (emscripten): build/web/railstrike.html with its .js, .wasm
# and .data. scripts/build-web-deps builds Bullet, SDL2, SQLite and GoogleTest for
# WebAssembly from Debian's sources into build/web-deps once (minutes; later
# runs skip what is there).
WEB := build/web
WEB_TESTS := build/web-tests
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
export NODE_PATH := /usr/share/nodejs

web-deps:
	@scripts/install-deps --web
	@JOBS=$(JOBS) scripts/build-web-deps

$(WEB)/build.ninja: | web-deps
	cmake --preset web >/dev/null

web: web-deps $(WEB)/build.ninja
	cmake --build $(WEB) -j $(JOBS) --target railstrike
	@echo "make web: $(WEB)/railstrike.html"

# Serves the page until Ctrl-C. WEB_HOST=0.0.0.0 makes it reachable from a
# phone on the same network (see the README).
serve-web: web
	@scripts/serve-web $(WEB) $(WEB_HOST) $(WEB_PORT)

$(WEB_TESTS)/build.ninja: | web-deps
	cmake --preset web-tests >/dev/null

# The engine and game suites built for WebAssembly (-O1) and run under node.
web-node-test: web-deps $(WEB_TESTS)/build.ninja
	cmake --build $(WEB_TESTS) -j $(JOBS)
	ctest --test-dir $(WEB_TESTS) -j $(JOBS) --output-on-failure --no-tests=error

# Those, then the page in headless Chromium (scripts/web-smoke-test; its
# screenshots go to build/web-tests/smoke/). The page tested is the one the test
# build links beside its suites (-O1): the same sources as `make web`'s, and a
# second whole optimised build is spared on CI's two cores.
web-test: web-node-test
	scripts/web-smoke-test $(WEB_TESTS)

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

# Fails, naming each place, when a tracked source is not as `make format` leaves it.
format-check: deps
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
