# Two commands for a fresh Debian or Ubuntu machine:
#   make run    install what is missing, build, generate res/, start the intro
#   make test   the same set-up, then every test, headless
#   make package  the Debian package, build/tavolin2_*.deb
#   make windows  the Windows program, build/windows/tavolin2-windows.zip
#   make web      the intro for a browser, build/web/tavolin2.html and its files
#   make test-sanitize   every test again under ASan and UBSan
#   make video    the intro as a 1080p video, build/video/tavolin2.mp4
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test test-sanitize build deps test-deps bench package windows web video clean

run: build
	cd $(BUILD) && ./tavolin2

test: test-deps
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DTAVOLIN_VIDEO=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (CMakePresets.json, preset "sanitize", in build-sanitize). Leak checking is
# off there: the exit-time leaks of SDL, SDL2 and the X libraries would drown
# ours; the valgrind run of the real program checks our own.
test-sanitize: test-deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	scripts/install-deps.sh packages-build.txt

# The browser tests' libraries are built here, from Debian's sources, so that
# the tests themselves never fetch anything.
test-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt packages-web.txt packages-video.txt
	scripts/web-deps.sh >/dev/null

bench: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target bench
	$(BUILD)/bench/frame_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

package: build
	cd $(BUILD) && cpack -G DEB

windows: deps
	scripts/install-deps.sh packages-windows.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target windows

web: deps
	scripts/install-deps.sh packages-web.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target web

# One whole pass of the text at 1920 x 1080 with the intro's own music.
video: deps
	scripts/install-deps.sh packages-video.txt
	cmake -S . -B $(BUILD) -DTAVOLIN_VIDEO=ON
	cmake --build $(BUILD) -j $(JOBS) --target tavolin2-video
	mkdir -p $(BUILD)/video
	cd $(BUILD) && ./tavolin2-video --output video/tavolin2.mp4

clean:
	rm -rf $(BUILD) build-sanitize
