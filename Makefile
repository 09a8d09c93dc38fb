# Two entry points: `make test` and `make run`. Both install missing packages first.
# `make test` also builds the fuzz targets (clang, its own tree) and runs each briefly.
JOBS         ?= $(shell nproc)
TEST_BUILD   ?= build/test
REL_BUILD    ?= build/release
FUZZ_BUILD   ?= build/fuzz
FUZZ_SECONDS ?= 3
CMAKE_GEN    := -G Ninja

.PHONY: deps test run build-test build-release build-fuzz fuzz-smoke clean

deps:
	@bash tools/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test fuzz-smoke
	@cd $(TEST_BUILD) && ctest -j $(JOBS) --timeout 300 --output-on-failure

build-fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON -DZK_TESTS=OFF -DZK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zk_fuzzers

# Every fuzz target for a few seconds from its seeds: a crash on a seed or a build break fails.
fuzz-smoke: build-fuzz
	@bash fuzz/run.sh -j $(JOBS) $(FUZZ_BUILD) $(FUZZ_SECONDS)

build-release: deps
	@cmake -S . -B $(REL_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(REL_BUILD) -j $(JOBS)

# The demo database (made by zkdemo in the release tree when missing), opened by zkapp in the
# foreground until Ctrl-C (SIGINT) or SIGTERM.
run: build-release
	@bash tools/run-demo.sh $(REL_BUILD) $(REL_BUILD)

clean:
	rm -rf build
