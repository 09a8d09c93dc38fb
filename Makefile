# Two entry points: `make test` and `make run`. Both install missing packages first.
JOBS       ?= $(shell nproc)
TEST_BUILD ?= build/test
REL_BUILD  ?= build/release
CMAKE_GEN  := -G Ninja

.PHONY: deps test run build-test build-release clean

deps:
	@bash tools/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	@cd $(TEST_BUILD) && ctest -j $(JOBS) --timeout 300 --output-on-failure

build-release: deps
	@cmake -S . -B $(REL_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(REL_BUILD) -j $(JOBS)

run: build-release
	@if [ -x $(REL_BUILD)/zkapp.app/Contents/MacOS/zkapp ]; then \
	  $(REL_BUILD)/zkapp.app/Contents/MacOS/zkapp; \
	else \
	  echo "Built every library and benchmark in $(REL_BUILD). The application program itself is not built yet: run 'make test' to exercise what exists."; \
	fi

clean:
	rm -rf build
