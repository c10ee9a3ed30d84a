# make test   set up, build and run every test (ends with CTest's summary)
# make demo   set up, build the demonstration program and its tables, run it and
#             explain its exit code in one line
# make build  set up and build only
# make sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make bench  build and run the benchmarks
# make fuzz FUZZ_SECONDS=S  build the fuzz targets and run each for S seconds
#             (default 600), all at once, then print each one's last stats line
# make install PREFIX=P  build, then install the libraries, public headers,
#             machine profiles, table tool and CMake package under P

BUILD    ?= build
SANBUILD ?= build-sanitize
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
FUZZ_SECONDS ?= 600
PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
            libncurses-dev tmux python3 python3-dbf python3-dbfread \
            libpng-dev zlib1g-dev console-data git libshp-dev pgdbf strace

.PHONY: all setup build test demo sanitize bench bench-large fuzz install clean

all: build

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing packages. Run: sudo apt-get install -y" $$missing; exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

demo: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target demo
	@sh tools/run_demo.sh $(BUILD)/demo

sanitize: setup
	cmake -S . -B $(SANBUILD) -G Ninja -DGESTERR_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest -j $(JOBS) --output-on-failure

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bench/bench_run $(BUILD)/bench
	$(BUILD)/bench/bench_index
	$(BUILD)/bench/bench_demo
	$(BUILD)/bench/bench_report
	$(BUILD)/bench/bench_shared
	$(BUILD)/bench/bench_index_paths

# The index paths at 10 M keys: about 2 GB of disk under /tmp.
bench-large: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bench/bench_index_paths large

# One process per target; new inputs go to work/<target>, its output to
# work/<target>.log and a crash to work/<target>-crash-*; a target that
# stopped on a finding fails the run once all have ended.
fuzz: setup $(BUILD)/build.ninja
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

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# make pictures  remake the README's pictures (docs/pictures) from scripted runs
.PHONY: pictures
pictures: build
	sh tools/make_pictures.sh $(BUILD) docs/pictures

clean:
	rm -rf $(BUILD) $(SANBUILD)
