# Two entry points: `make test` and `make run`. Both install missing packages first.
# `make test` builds one instrumented tree with clang (AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzer's coverage hooks): the test programs and the fuzz targets link the same library
# objects. It runs every test, then each fuzz target briefly.
# `make run` builds only the program, the demo maker and the tools the build runs (GCC, -O2).
JOBS         ?= $(shell nproc)
TEST_BUILD   ?= build/test
REL_BUILD    ?= build/release
FUZZ_SECONDS ?= 3
CMAKE_GEN    := -G Ninja
# What `make run` needs; the release tree makes no test program, and its benchmarks are built
# only when named (make bench-release, or ninja -C build/release language_runtime_bench).
RUN_TARGETS  := zkapp zkdemo resource_data

.PHONY: deps test run configure-test build-test check-test fuzz-smoke build-release bench-release clean

deps:
	@bash tools/install-deps.sh

configure-test: deps
	@cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON -DZK_SANITIZE=ON -DZK_TESTS=ON -DZK_BENCHMARKS=OFF >/dev/null

build-test: configure-test
	@cmake --build $(TEST_BUILD) -j $(JOBS)

# The tests of a built tree (ctest), then every fuzz target for a few seconds from its seeds: a
# crash on a seed fails.
check-test:
	@cd $(TEST_BUILD) && ctest -j $(JOBS) --timeout 300 --output-on-failure

fuzz-smoke:
	@bash fuzz/run.sh -j $(JOBS) $(TEST_BUILD) $(FUZZ_SECONDS)

test: build-test
	@$(MAKE) --no-print-directory check-test
	@$(MAKE) --no-print-directory fuzz-smoke

build-release: deps
	@cmake -S . -B $(REL_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZK_TESTS=OFF >/dev/null
	@cmake --build $(REL_BUILD) -j $(JOBS) --target $(RUN_TARGETS)

# Every benchmark program of the release tree (the interpreter's: language_runtime_bench).
bench-release: deps
	@bash tools/install-deps.sh --bench
	@cmake -S . -B $(REL_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZK_TESTS=OFF >/dev/null
	@cmake --build $(REL_BUILD) -j $(JOBS)

# The demo database (made by zkdemo in the release tree when missing), opened by zkapp in the
# foreground until Ctrl-C (SIGINT) or SIGTERM.
run: build-release
	@bash tools/run-demo.sh $(REL_BUILD) $(REL_BUILD)

clean:
	rm -rf build
