# Front door: every target installs what is missing, configures if needed and builds.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
GAME := $(RELEASE)/app/railstrike

.PHONY: all deps build play test bench asan format clean

all: build

deps:
	@scripts/install-deps

$(RELEASE)/build.ninja:
	cmake --preset release >/dev/null

$(ASAN)/build.ninja:
	cmake --preset asan >/dev/null

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

# Windowed when a display is present; otherwise a headless run of the game.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && $(GAME) --help | grep -q -- '--window'; then \
		$(GAME) --window $(ARGS); \
	else \
		$(GAME) --headless --frames 600 $(ARGS); \
	fi

test: build
	ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

bench: build
	@for b in $(RELEASE)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

format:
	@git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
