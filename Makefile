# Tarvo Counselor: set-up, build, test and benchmarks on Debian 12.
JOBS  ?= $(shell nproc)
DEBUG  = build
RELEASE = build-release
FUZZ   = build-fuzz
ASAN   = build-asan
FUZZ_SECONDS ?= 60

.PHONY: all deps test test-asan run bench samples fuzz format clean package

all: test

deps:
	@bash scripts/setup-deps

$(DEBUG)/build.ninja:
	cmake -S . -B $(DEBUG) -G Ninja -DCMAKE_BUILD_TYPE=Debug

$(RELEASE)/build.ninja:
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BUILD_TESTS=OFF

# Installs what is missing, builds and runs every test suite.
test: deps $(DEBUG)/build.ninja
	cmake --build $(DEBUG) -j $(JOBS)
	cd $(DEBUG) && ctest --output-on-failure -j $(JOBS)

# Every suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer: a memory error or undefined
# behaviour fails the suite. Leak reports are off (Qt and fontconfig keep caches until exit). The package test
# is left out: it builds the Release packages, which the sanitizers do not touch.
$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVO_BUILD_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -E debian_package

# Installs what is missing, builds in Release and starts the reference backend and the program.
run: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@bash scripts/run-program $(RELEASE)

# Every bench on the large data set and on ten times that (about 20 MB); SCALE=10 runs only the larger.
SCALE ?= 1 10
bench: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@for s in $(SCALE); do for b in $(RELEASE)/bench/*_bench; do \
	  echo "== $$(basename $$b) (scale $$s)"; \
	  TARVO_BENCH_SCALE=$$s QT_QPA_PLATFORM=offscreen $$b || { echo "$$(basename $$b) failed" >&2; exit 1; }; \
	done; done

# The Debian packages (tarvo-counselor, tarvo-server) in build-release/packages.
package: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && rm -rf packages && cpack -G DEB
	@ls -1 $(RELEASE)/packages/*.deb

# The seven documents as PDF and PNG pages in build/samples, to look at.
samples: deps $(DEBUG)/build.ninja
	cmake --build $(DEBUG) -j $(JOBS) --target make_sample_documents
	mkdir -p $(DEBUG)/samples
	QT_QPA_PLATFORM=offscreen $(DEBUG)/bench/make_sample_documents $(DEBUG)/samples
	cd $(DEBUG)/samples && for f in *.pdf; do pdftoppm -png -r 60 "$$f" "$${f%.pdf}"; done
	@echo "samples: $(DEBUG)/samples"

# libFuzzer targets built with clang and AddressSanitizer, each run for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTARVO_FUZZ=ON \
	  -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF -DTARVO_BUILD_DEVSERVER=OFF \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=address,fuzzer-no-link -O1 -g"
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_store fuzz_restore
	mkdir -p $(FUZZ)/corpus/store
	cp -n tests/fuzz/seeds/* $(FUZZ)/corpus/store/ 2>/dev/null || true
	QT_QPA_PLATFORM=offscreen $(FUZZ)/tests/fuzz/fuzz_store -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  $(FUZZ)/corpus/store
	mkdir -p $(FUZZ)/corpus/restore
	cp -n tests/fuzz/seeds/* $(FUZZ)/corpus/restore/ 2>/dev/null || true
	QT_QPA_PLATFORM=offscreen $(FUZZ)/tests/fuzz/fuzz_restore -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  $(FUZZ)/corpus/restore

format:
	find app bench devserver host tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(DEBUG) $(RELEASE) $(FUZZ) $(ASAN)
