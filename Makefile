# The two set-up commands: `make run` and `make test` (see README.md).
# Each installs what is missing, builds, then runs.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# What the demo of `make run` needs; `make run` builds only these (not the tests): the window program with
# its help and pictures, and ririvar-cli for runs without a display.
DEMO_TARGETS ?= ririvar ririvar-cli

.PHONY: run test deps test-deps configure build bench clean

run: deps configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(DEMO_TARGETS)
	scripts/run-demo.sh $(BUILD_DIR)

test: test-deps build
	scripts/run-tests.sh $(BUILD_DIR)

deps:
	scripts/install-deps.sh

test-deps:
	scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

bench: build
	scripts/install-deps.sh bench
	bench/run-engine.sh $(BUILD_DIR)
	bench/run-fetch.sh $(BUILD_DIR)
	bench/run-cli.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
