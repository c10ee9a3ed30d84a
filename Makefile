# make test   set up, build and run every test (ends with CTest's summary)
# make demo   set up, build the demonstration program and its tables, run it and
#             explain its exit code in one line
# make build  set up and build only
# make sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make bench  build and run the benchmarks
# make install PREFIX=P  build, then install the libraries, public headers,
#             machine profiles, table tool and CMake package under P

BUILD    ?= build
SANBUILD ?= build-sanitize
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
            libncurses-dev tmux python3 python3-dbf python3-dbfread \
            libpng-dev zlib1g-dev console-data git libshp-dev pgdbf strace

.PHONY: all setup build test demo sanitize bench install clean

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

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# make pictures  remake the README's pictures (docs/pictures) from scripted runs
.PHONY: pictures
pictures: build
	sh tools/make_pictures.sh $(BUILD) docs/pictures

clean:
	rm -rf $(BUILD) $(SANBUILD)
