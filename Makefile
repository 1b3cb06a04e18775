# Quick start:
#   make demo   installs what is missing, builds, runs transkit on samples/
#   make test   installs what is missing, builds, runs the whole suite
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# The most seconds for all fuzz targets together (0: no cap).
FUZZ_BUDGET ?= 210
PREFIX ?= /usr/local
DESTDIR ?=
# cmake's own makefiles run below this one: keep their directory notices out
# of the demo's output.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build demo test sanitize fuzz bench install deb clean

all: build

deps:
	@tools/ensure-packages.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@tools/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRANSKIT_SANITIZE=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS seconds, all of them within
# FUZZ_BUDGET seconds.
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRANSKIT_FUZZ=ON \
		-DTRANSKIT_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@FUZZ_BUDGET=$(FUZZ_BUDGET) fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	@bench/run.sh $(BUILD)

# transkit, libbe, libtranslation, the add-ons, headers, pkg-config file,
# CMake package, manual page and bash completion under DESTDIR/PREFIX.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian binary package, in $(BUILD)/.
deb: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-fuzz
