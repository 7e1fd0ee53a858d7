# SPDX-License-Identifier: MIT
# Two commands for a fresh Debian 12 or 13 machine:
#   make run    install what is missing, build, generate res/, start the intro
#               through its launcher, as the installed command starts it
#   make test   the same set-up with the test packages, then every test, headless
# and the others:
#   make build          the set-up of make run and the plain build, not started
#   make check          the quick tests (ctest label "quick"): the in-process
#                       suites and the real program on a private Xvfb, about a
#                       minute; installs only the build and test packages and
#                       fetches no library or chroot
#   make bench          the frame benchmarks, the video renderer's speed and a
#                       frame's cost on each screen size,
#                       built for speed in build-bench/
#   make package        the Debian package, build/tavolin2_<version>_<arch>.deb
#   make package ARCH=arm64 (or armhf)  the same cross-built for that machine,
#                       in a Debian chroot of its own in the cache
#   make source-package the Debian source package and the binary one, in build/
#   make package-check  the same, then lintian and the package's autopkgtest,
#                       which installs the package on this machine
#   make windows        the Windows program, build/windows/tavolin2-windows.zip
#   make web            the intro for a browser, the site build/web/ (index.html)
#   make video          the intro as a 1080p video, build/video/tavolin2.mp4;
#                       SIZE=2160p the 4K master for upload sites,
#                       build/video/tavolin2-2160p.mp4 (SIZE=720p likewise),
#                       VIDEO_SECONDS=S a video S seconds long
#   make test-sanitize  every test again under ASan and UBSan, in build-sanitize/
#   make fuzz           the two fuzz targets (tests/fuzz/), side by side, each for
#                       FUZZ_SECONDS (60) with FUZZ_JOBS libFuzzer workers (1);
#                       the corpus merged into tests/fuzz/corpus/, each new
#                       finding kept in tests/fuzz/findings/
#   make release        all of the above that ships, byte for byte reproducible, with
#                       SHA256SUMS, in build/release/tavolin2-<version>/: a package
#                       for each of RELEASE_ARCHES (this machine's, arm64, armhf)
#   make release-check  two releases, from a clone and from its source tarball as
#                       another machine would make it, compared file by file
#   make format         lays out the C and C++ with the pinned clang-format
#   make clean          removes build/, build-bench/, build-sanitize/,
#                       build-release-check/ and .ci/run's build-plain/,
#                       build-deb/ and build-ci/
# BUILD names the build folder (build), JOBS the compiler jobs (every core).
# Every configure step names the options its folder needs, so build/ holds the
# plain build after run and build, and the tested one after test; the packages
# build in copies of the tree, in build/package-tree/ and the cross chroots.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

PLAIN = -DBUILD_TESTING=OFF -DTAVOLIN_BENCHMARKS=OFF -DTAVOLIN_VIDEO=OFF
TESTED = -DBUILD_TESTING=ON -DTAVOLIN_BENCHMARKS=ON -DTAVOLIN_VIDEO=ON
CHECKED = -DBUILD_TESTING=ON -DTAVOLIN_BENCHMARKS=OFF -DTAVOLIN_VIDEO=OFF
# ctest's summary names skipped tests without saying why; the JUnit report
# keeps their output, and scripts/skipped-tests.sh prints each one's reason.
# $(call ctest,FOLDER,HOW): the tests of FOLDER, chosen by --test-dir or --preset.
# An older report goes first, lest a ctest that dies before writing its own
# leave the last run's skipped tests to be listed.
ctest = rm -f $(abspath $(1))/$(REPORT); ctest $(2) --output-on-failure -j $(JOBS) --output-junit $(abspath $(1))/$(REPORT); \
	status=$$?; scripts/skipped-tests.sh $(1)/$(REPORT); exit $$status
REPORT = Testing/junit.xml

.PHONY: run build check test test-sanitize fuzz bench package source-package package-check windows web video \
	release release-check format clean
.PHONY: deps check-deps fuzz-deps package-deps test-deps bench-deps windows-deps web-deps video-deps release-deps cross-deps

# The launcher set for the build tree (build/run/tavolin2): on either SDL 1.2 the
# window as large as fits, each pixel a sharp square; build/tavolin2 is the
# plain program, 320 x 240.
run: build
	"$(BUILD)/run/tavolin2"

build: deps
	cmake -S . -B $(BUILD) $(PLAIN)
	cmake --build $(BUILD) -j $(JOBS)

# The quick tests alone, for the loop of changing a line and checking it; the
# tests they leave out are labelled for what they need (tests/CMakeLists.txt).
check: check-deps
	cmake -S . -B $(BUILD) $(CHECKED)
	cmake --build $(BUILD) -j $(JOBS)
	$(call ctest,$(BUILD),--test-dir $(BUILD) -L '^quick$$')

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

# The module and picture paths under coverage-guided fuzzing: the program's
# checks, then libmikmod and SDL's BMP loader built with the sanitizers and
# libFuzzer's instrumentation (scripts/fuzz-deps.sh). Fails when a target
# finds anything; the suite replays what is kept (fuzz.replay_*).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: fuzz-deps
	cmake -S . -B $(BUILD) $(CHECKED)
	cmake --build $(BUILD) -j $(JOBS) --target fuzz_seeds res
	tests/fuzz/run.sh $(BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The frame benchmarks, the video renderer's frames a second at each size, then
# what showing a frame costs at each screen size, through the screen shim.
bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVOLIN_BENCHMARKS=ON \
		-DTAVOLIN_VIDEO=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/frame_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
	$(BENCH_BUILD)/bench/video_bench
	bench/screen_cost.sh $(BENCH_BUILD)

# dpkg-buildpackage, unsigned, in a copy of the tree (scripts/package.sh):
# the binary package alone, or with the source package (.dsc and tarball).
# ARCH, when given and not this machine's, cross-builds the binary package for
# that architecture (scripts/cross-build.sh).
ARCH ?=
NATIVE_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
ifneq ($(filter-out $(NATIVE_ARCH),$(ARCH)),)
package: cross-deps
	JOBS=$(JOBS) scripts/cross-build.sh $(ARCH) $(BUILD)
else
package: package-deps
	JOBS=$(JOBS) scripts/package.sh binary $(BUILD)
endif

source-package: package-deps
	JOBS=$(JOBS) scripts/package.sh full $(BUILD)

package-check: source-package
	scripts/package-check.sh $(BUILD)

windows: windows-deps
	cmake -S . -B $(BUILD) $(PLAIN)
	cmake --build $(BUILD) -j $(JOBS) --target windows

web: web-deps
	cmake -S . -B $(BUILD) $(PLAIN)
	cmake --build $(BUILD) -j $(JOBS) --target web

# One whole pass of the text with the intro's own music, at 1920 x 1080 or
# the SIZE named, its sound at the upload sites' loudness.
SIZE ?= 1080p
VIDEO_SECONDS ?=
video_size_1080p = 1920x1080
video_size_2160p = 3840x2160
video_size_720p = 960x720
video_file = $(if $(filter 1080p,$(SIZE)),tavolin2.mp4,tavolin2-$(SIZE).mp4)
video: video-deps
	$(if $(video_size_$(SIZE)),,$(error SIZE must be 1080p, 2160p or 720p, not "$(SIZE)"))
	cmake -S . -B $(BUILD) $(PLAIN) -DTAVOLIN_VIDEO=ON
	cmake --build $(BUILD) -j $(JOBS) --target tavolin2-video
	mkdir -p $(BUILD)/video
	cd $(BUILD) && ./tavolin2-video --size $(video_size_$(SIZE)) \
		$(if $(VIDEO_SECONDS),--seconds $(VIDEO_SECONDS)) --output video/$(video_file)

# The release holds a package for each architecture named here: this
# machine's and the ARM ones cross-built beside it.
RELEASE_ARCHES ?= $(NATIVE_ARCH) $(CROSS_ARCHS)

release: release-deps
	scripts/release.sh $(BUILD) $(RELEASE_ARCHES)

# Two releases of the commit checked out, compared file by file: one from a
# clone, one from its source tarball with a library cache of its own, its
# files listed in shuffled order, under another time zone, locale, umask and
# core count (scripts/release-check.sh).
release-check: release-deps
	scripts/install-deps.sh packages-release-check.txt
	scripts/release-check.sh $(RELEASE_ARCHES)

deps:
	scripts/install-deps.sh packages-build.txt

check-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt

fuzz-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt
	scripts/fuzz-deps.sh >/dev/null

package-deps:
	scripts/install-deps.sh --build-dep

# The browser tests' libraries and npm tools (scripts/npm-tools.txt, into
# the cache; where the registry cannot be reached, the tests that run them
# skip), the module player built with the sanitizers (under a minute), the
# fuzz targets' libraries (half a minute), and the Windows tests' libraries where the cross compiler
# is installed, are built here, from Debian's sources, and the arm64 and armhf
# tests' chroots made from Debian's archive (once: a few minutes and 1.8 GB
# each), so that the tests themselves never fetch anything.
CROSS_ARCHS = $(filter-out $(NATIVE_ARCH),arm64 armhf)
test-deps:
	scripts/install-deps.sh packages-build.txt packages-test.txt packages-bench.txt \
		packages-web.txt packages-video.txt packages-cross.txt
	scripts/web-deps.sh >/dev/null
	command -v npm >/dev/null || scripts/install-deps.sh packages-npm.txt
	scripts/npm-deps.sh --all || echo "npm-deps: the tests that run them will skip, saying why" >&2
	scripts/mikmod-sanitize.sh >/dev/null
	scripts/fuzz-deps.sh >/dev/null
	if command -v x86_64-w64-mingw32-g++ >/dev/null; then scripts/windows-deps.sh >/dev/null; fi
	for arch in $(CROSS_ARCHS); do scripts/cross-chroot.sh $$arch >/dev/null || exit 1; done

bench-deps:
	scripts/install-deps.sh packages-build.txt packages-bench.txt packages-video.txt

windows-deps:
	scripts/install-deps.sh packages-build.txt packages-windows.txt

web-deps:
	scripts/install-deps.sh packages-build.txt packages-web.txt
	scripts/web-deps.sh >/dev/null

cross-deps:
	scripts/install-deps.sh packages-cross.txt

video-deps:
	scripts/install-deps.sh packages-build.txt packages-video.txt

release-deps:
	scripts/install-deps.sh packages-build.txt packages-windows.txt packages-web.txt \
		packages-video.txt
	scripts/web-deps.sh >/dev/null
	scripts/windows-deps.sh >/dev/null

# The C and C++ laid out in place by the clang-format the tests pin; the test
# tools.format fails on any file this would change.
format: check-deps
	scripts/format.sh

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) build-sanitize build-release-check build-plain build-deb build-ci
