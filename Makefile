# Front door: every target installs what is missing, configures if needed and builds.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
GAME := $(RELEASE)/app/railstrike

.PHONY: all deps build play test bench asan fuzz format clean

all: build

deps:
	@scripts/install-deps

$(RELEASE)/build.ninja:
	cmake --preset release >/dev/null

$(ASAN)/build.ninja:
	cmake --preset asan >/dev/null

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

# The windowed game: level 1's main menu, played with the mouse or a finger.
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

test: build
	ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

# Fails when a benchmark fails, errors or skips (scripts/run-benchmarks).
bench: build
	@scripts/run-benchmarks $(RELEASE)/bench

asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

# libFuzzer run of the scene loader (clang, ASan + UBSan). New inputs go to a copy
# of the seed corpus; crash, leak and timeout inputs to build/fuzz/artifacts.
# FUZZ_ARGS adds libFuzzer flags, e.g. FUZZ_ARGS='-fork=1 -ignore_crashes=1'.
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DRAILSTRIKE_FUZZ=ON -DRAILSTRIKE_TESTS=OFF \
		-DRAILSTRIKE_BENCH=OFF >/dev/null

fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target scene_loader_fuzz
	mkdir -p $(FUZZ)/corpus $(FUZZ)/artifacts
	cp fuzz/corpus/scene_loader/* $(FUZZ)/corpus/
	RAILSTRIKE_FUZZ_CONTENT=$(CURDIR)/fuzz/content \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(FUZZ)/fuzz/scene_loader_fuzz $(FUZZ)/corpus -dict=fuzz/scene_loader.dict \
		-max_total_time=$(FUZZ_SECONDS) -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
		-artifact_prefix=$(FUZZ)/artifacts/ -print_final_stats=1 $(FUZZ_ARGS)

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
