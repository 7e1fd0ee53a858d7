# Two commands for a fresh Debian or Ubuntu machine:
#   make run    install what is missing, build, generate res/, start the intro
#   make test   the same set-up, then every test, headless
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps test-deps bench clean

run: build
	cd $(BUILD) && ./tavolin2

test: test-deps
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	scripts/install-deps.sh packages-build.txt

test-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt

bench: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target bench
	$(BUILD)/bench/frame_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD)
