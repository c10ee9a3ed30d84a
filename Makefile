# make test   set up, build and run every test (ends with CTest's summary)
# make demo   set up, build the demonstration program and its tables, run it and
#             explain its exit code in one line
# make build  set up and build only
# make sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make bench  build and run the benchmarks (10,000 to 1,000,000 records),
#             then print every goal and how many are met
# make bench-large  the table and index paths at 10,000,000 records, one
#             after the other; needs about 2 GB free under TMPDIR (/tmp): the
#             table paths 1.3 GB (table 0.9 GB, index 0.3 GB), the index
#             paths at most 2 GB
# make fuzz FUZZ_SECONDS=S  build the fuzz targets and run each for S seconds
#             (default 600), all at once, then print each one's last stats line
# make install PREFIX=P [SHARED=ON]  build (in build-install, only what is
#             installed), then install the libraries, public headers, machine
#             profiles, tools, CMake package and gesterr.pc under P

BUILD    ?= build
SANBUILD ?= build-sanitize
INSTALL_BUILD ?= build-install
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
SHARED   ?= OFF
FUZZ_SECONDS ?= 600
# What each command needs: make install only the compiler, CMake and curses
# (ninja when it is there, else make); make demo ninja too; make test and the
# other targets the rest: clang for the sanitizers, GoogleTest, tmux and
# python3 for the terminal and table tests, libpng and the console font for
# the pictures, pkg-config for the installed package's test, the
# benchmarks' peers (libshp-dev, pgdbf) and strace (counts a table open's
# host calls).
INSTALL_PACKAGES := cmake g++ libncurses-dev
DEMO_PACKAGES := $(INSTALL_PACKAGES) ninja-build
PACKAGES := $(DEMO_PACKAGES) clang libclang-rt-14-dev libgtest-dev libgmock-dev \
            tmux python3 python3-dbf python3-dbfread libpng-dev zlib1g-dev console-data git \
            pkg-config libshp-dev pgdbf strace
GENERATOR := $(if $(shell command -v ninja),Ninja,Unix Makefiles)

.PHONY: all setup setup-demo setup-install configure build test demo sanitize bench bench-large fuzz install clean

all: build

# $(call install_missing,PACKAGES): as root, says which of PACKAGES are
# missing and the apt-get line, then runs it; otherwise prints that line.
define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Missing packages; running: apt-get install -y" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing packages. Run: sudo apt-get install -y" $$missing; exit 1; \
	  fi; \
	fi
endef

setup:
	$(call install_missing,$(PACKAGES))
setup-demo:
	$(call install_missing,$(DEMO_PACKAGES))
setup-install:
	$(call install_missing,$(INSTALL_PACKAGES))

# The build with the tests: configured once, and again when make demo made
# it without them.
configure: setup
	@grep -qs '^GESTERR_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt \
	  || cmake -S . -B $(BUILD) -G Ninja -DGESTERR_BUILD_TESTS=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

# The demonstration alone: a build without the tests unless one is there.
demo: setup-demo
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DGESTERR_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target demo
	@sh tools/run_demo.sh $(BUILD)/demo

sanitize: setup
	cmake -S . -B $(SANBUILD) -G Ninja -DGESTERR_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest -j $(JOBS) --output-on-failure

# Each benchmark's output is shown and kept in $(BENCH_LOG); the run ends
# with every goal line and how many are met, and fails when a benchmark did.
BENCH_LOG := $(BUILD)/bench.log
bench_step = { $(1) || echo "benchmark failed: $(1)"; } 2>&1 | tee -a $(BENCH_LOG)
bench_summary = echo; echo "Goals:"; grep '^goal:' $(BENCH_LOG); \
	echo "$$(grep -c '^goal:.*: met$$' $(BENCH_LOG)) of $$(grep -c '^goal:' $(BENCH_LOG)) goals met"; \
	! grep -q '^benchmark failed' $(BENCH_LOG)

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@: >$(BENCH_LOG)
	@$(call bench_step,$(BUILD)/bench/bench_run $(BUILD)/bench)
	@$(call bench_step,$(BUILD)/bench/bench_index)
	@$(call bench_step,$(BUILD)/bench/bench_demo)
	@$(call bench_step,$(BUILD)/bench/bench_report)
	@$(call bench_step,$(BUILD)/bench/bench_shared)
	@$(call bench_step,$(BUILD)/bench/bench_dump)
	@$(call bench_step,$(BUILD)/bench/bench_index_paths)
	@$(bench_summary)

bench-large: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@: >$(BENCH_LOG)
	@$(call bench_step,$(BUILD)/bench/bench_run $(BUILD)/bench 10000000)
	@$(call bench_step,$(BUILD)/bench/bench_index_paths large)
	@$(bench_summary)

# One process per target; new inputs go to work/<target>, its output to
# work/<target>.log and a crash to work/<target>-crash-*; a target that
# stopped on a finding fails the run once all have ended.
fuzz: configure
	cmake --build $(BUILD) -j $(JOBS) --target fuzz_targets
	@cd $(BUILD)/tests/fuzz && \
	for t in *_fuzz; do \
	  k=$${t%_fuzz}; mkdir -p work/$$k; \
	  { ./$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	      -artifact_prefix=work/$$k- work/$$k seeds/$$k >work/$$k.log 2>&1; echo $$? >work/$$k.status; } & \
	done; wait; failed=0; \
	for t in *_fuzz; do \
	  k=$${t%_fuzz}; \
	  printf '%-10s %s\n' $$k "$$(grep -E '^#[0-9]+' work/$$k.log | tail -n 1)"; \
	  if [ "$$(cat work/$$k.status)" != 0 ]; then echo "$$k: finding, see $(BUILD)/tests/fuzz/work/$$k.log"; failed=1; fi; \
	done; exit $$failed

# A build of its own, with nothing but what is installed: no tests, no
# link-time code in the archives; SHARED=ON installs shared modules.
install: setup-install
	cmake -S . -B $(INSTALL_BUILD) -G "$(GENERATOR)" -DGESTERR_BUILD_TESTS=OFF -DGESTERR_LTO=OFF \
	  -DBUILD_SHARED_LIBS=$(SHARED)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

# make pictures  remake the README's pictures (docs/pictures) from scripted runs
.PHONY: pictures
pictures: build
	sh tools/make_pictures.sh $(BUILD) docs/pictures

clean:
	rm -rf $(BUILD) $(SANBUILD) $(INSTALL_BUILD)
