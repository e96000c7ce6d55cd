# The two set-up commands of the README.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps configure clean bench fuzz

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/orbitrak

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/orbitrak_bench

# The settings and catalogue readers, the two protocol codecs and the
# control channel's under
# libFuzzer (clang), FUZZ_SECONDS each; built apart from the program in
# build-fuzz/. Findings land in build-fuzz/.
FUZZ_SECONDS ?= 600
fuzz:
	bash scripts/install-deps --fuzz
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus && cp -n fuzz/corpus/* build-fuzz/corpus/
	cd build-fuzz && ./codec_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -print_final_stats=1 corpus
	mkdir -p build-fuzz/corpus-lx200 build-fuzz/corpus-stellarium build-fuzz/corpus-control
	cp -n fuzz/corpus-control/* build-fuzz/corpus-control/
	cd build-fuzz && ./fuzz_lx200 -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 corpus-lx200
	cd build-fuzz && ./fuzz_stellarium -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 corpus-stellarium
	cd build-fuzz && ./fuzz_control -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 corpus-control

clean:
	rm -rf $(BUILD_DIR)
