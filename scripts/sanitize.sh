#!/usr/bin/env bash
# The engine libraries and the project-store tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer into ./build-asan, and their tests run. A
# sanitizer report ends the test process with a failure, which fails the run.
# Expects the packages of scripts/setup.sh. KELVARA_JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${KELVARA_JOBS:-$(nproc)}"
start=$(date +%s)

ENGINE_FOLDERS=(EngineeringUnits CO2Properties BraytonCycle PlantDesign MachineCommon TurbineDesign CompressorDesign
                HeatExchangers OffDesign CFD)
# The application's tests of project files and the project store.
STORE_TESTS=(Kelvara_ProjectCodingTests Kelvara_ProjectReadingTests Kelvara_ProjectStoreTests
             Kelvara_ProjectSaveKillTests Kelvara_ComponentLibraryTests)

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# -O1 and line tables only: quicker to build, a third of the disk, and the
# reports still name file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DKELVARA_SANITIZE=ON -DKELVARA_BUILD_BENCH=OFF "${launcher[@]}"

targets=()
for folder in "${ENGINE_FOLDERS[@]}"; do
  if [ -f "$folder/CMakeLists.txt" ]; then targets+=("$folder/all"); fi
done
targets+=("${STORE_TESTS[@]}")
cmake --build build-asan -j "$JOBS" --target "${targets[@]}"

# Reports that come from GCC 12 rather than from our code are turned off: a
# false alloc-dealloc mismatch inside std::stable_sort's temporary buffer, a
# false null load on OffDesign's thread_local call counters (OffDesign is
# built with -fno-sanitize=null, see cmake/Kelvara.cmake), and the elements
# of initializer lists it leaks when a later element throws (see
# scripts/lsan-suppressions.txt).
export ASAN_OPTIONS="alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# Tests of targets not built here are registered as "<target>_NOT_BUILT".
ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 1200 -E '_NOT_BUILT$'
echo "Sanitizer pass: $(( $(date +%s) - start )) s"
