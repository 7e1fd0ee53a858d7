# Two commands for a fresh Debian 12 or 13 machine:
#   make run    install what is missing, build, generate res/, start the intro
#   make test   the same set-up with the test packages, then every test, headless
# and the others:
#   make bench          the frame benchmarks, built for speed in build-bench/
#   make package        the Debian package, build/tavolin2_*.deb
#   make windows        the Windows program, build/windows/tavolin2-windows.zip
#   make test-sanitize  every test again under ASan and UBSan, in build-sanitize/
# Every configure step names the options its folder needs, so build/ holds the
# plain build after run, build and package, and the tested one after test.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

PLAIN = -DBUILD_TESTING=OFF -DTAVOLIN_BENCHMARKS=OFF
TESTED = -DBUILD_TESTING=ON -DTAVOLIN_BENCHMARKS=ON
# ctest's summary names skipped tests without saying why; the JUnit report
# keeps their output, and scripts/skipped-tests.sh prints each one's reason.
# $(call ctest,FOLDER,HOW): the tests of FOLDER, chosen by --test-dir or --preset.
ctest = ctest $(2) --output-on-failure -j $(JOBS) --output-junit $(abspath $(1))/$(REPORT); \
	status=$$?; scripts/skipped-tests.sh $(1)/$(REPORT); exit $$status
REPORT = Testing/junit.xml

.PHONY: run build test test-sanitize bench package windows clean
.PHONY: deps test-deps bench-deps windows-deps

run: build
	cd $(BUILD) && ./tavolin2

build: deps
	cmake -S . -B $(BUILD) $(PLAIN)
	cmake --build $(BUILD) -j $(JOBS)

test: test-deps
	cmake -S . -B $(BUILD) $(TESTED)
	cmake --build $(BUILD) -j $(JOBS)
	$(call ctest,$(BUILD),--test-dir $(BUILD))

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (CMakePresets.json, preset "sanitize", in build-sanitize). Leak checking is
# off there: the exit-time leaks of SDL, SDL2 and the X libraries would drown
# ours; the valgrind run of the real program checks our own.
test-sanitize: test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	$(call ctest,build-sanitize,--preset sanitize)

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVOLIN_BENCHMARKS=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/frame_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

package: build
	cd $(BUILD) && cpack -G DEB

windows: windows-deps
	cmake -S . -B $(BUILD) $(PLAIN)
	cmake --build $(BUILD) -j $(JOBS) --target windows

deps:
	scripts/install-deps.sh packages-build.txt

test-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt packages-bench.txt

bench-deps:
	scripts/install-deps.sh packages-build.txt packages-bench.txt

windows-deps:
	scripts/install-deps.sh packages-build.txt packages-windows.txt

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) build-sanitize
