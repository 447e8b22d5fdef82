#!/usr/bin/env bash
# Set-up as scripts/setup.sh, then start the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/Kelvara/Kelvara "$@"
