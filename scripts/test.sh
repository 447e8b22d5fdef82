#!/usr/bin/env bash
# Set-up as scripts/setup.sh, then the whole test suite, then the engine
# libraries and the project-store tests once more built with AddressSanitizer
# and UndefinedBehaviorSanitizer (in ./build-asan); any sanitizer report fails
# the run. KELVARA_JOBS sets the parallelism (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${KELVARA_JOBS:-$(nproc)}"
export KELVARA_JOBS="$JOBS"

start=$(date +%s)
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
echo "Build and test suite: $(( $(date +%s) - start )) s"

bash scripts/sanitize.sh
echo "Whole run: $(( $(date +%s) - start )) s"
