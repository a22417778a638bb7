# Entry points for newcomers and CI: `make demo` and `make test`.
# Both install missing Debian packages first (scripts/setup.sh).

BUILD      ?= build
BUILD_SAN  ?= build-asan
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build build-san demo test test-plain test-san bench clean

all: build

setup:
	@scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(GENERATOR) -DVARN_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-san: setup
	cmake -S . -B $(BUILD_SAN) $(GENERATOR) -DVARN_WERROR=ON -DVARN_SANITIZE=ON -DVARN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)

# Compiles the bundled example script into out/ and lists what it wrote.
demo: build
	@rm -rf out && mkdir -p out
	cp -r examples/. out/
	cd out && ../$(BUILD)/bin/varnc quest.a; echo "varnc exit status: $$?"
	@echo "Files in out/:"
	@ls -l out

test: test-plain test-san

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target bench

clean:
	rm -rf $(BUILD) $(BUILD_SAN) out
