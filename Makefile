# Entry points for newcomers and CI: `make demo`, `make test`, `make fuzz`, and
# `make format` / `make check-format` / `make tidy` for the code's own health.
# Both install missing Debian packages first (scripts/setup.sh).

BUILD      ?= build
BUILD_SAN  ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 180
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build build-san demo test test-plain test-san fuzz bench format check-format tidy clean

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

# Builds the libFuzzer targets with clang and the sanitizers, then runs each
# for FUZZ_SECONDS seconds in one process (fuzz/run.sh).
fuzz: setup
	cmake -S . -B $(BUILD_FUZZ) $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARN_FUZZ=ON -DVARN_WERROR=ON -DVARN_BUILD_TESTS=OFF -DVARN_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_frontend fuzz_tables fuzz_package fuzz_dump make_fuzz_seeds
	fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD) --target bench

# The project's own C and C++ files (expected outputs of golden cases are data).
SOURCES = $(shell git ls-files '*.cpp' '*.h' '*.c' ':!tests/golden/cases')
TIDY_SOURCES = $(filter %.cpp %.c,$(SOURCES))

format:
	clang-format -i $(SOURCES)

check-format: setup
	@clang-format --dry-run -Werror $(SOURCES)
	@echo "check-format: all $(words $(SOURCES)) files are formatted as .clang-format says"

# clang-tidy over every source file of the project in parallel, with the flags
# of the plain build; headers of the project are checked where they are used.
tidy: build
	@echo "clang-tidy over $(words $(TIDY_SOURCES)) files ($(JOBS) at a time)"
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet \
	  -header-filter='^$(CURDIR)/(addon|bench|common|compiler|fuzz|kvpviewer|tests)/' \
	  $(addprefix $(CURDIR)/,$(TIDY_SOURCES)) > $(BUILD)/clang-tidy.log 2>&1 \
	  || { grep -E 'warning:|error:' -A3 $(BUILD)/clang-tidy.log; echo "clang-tidy found problems (all in $(BUILD)/clang-tidy.log)"; exit 1; }
	@echo "clang-tidy: no findings"

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) out
