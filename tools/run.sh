#!/usr/bin/env bash
# The run command: installs what is missing, builds the window program and starts it from the
# folder that holds its picture.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset app
cmake --build --preset app --target mirl005
cd build/app/bin
exec ./mirl005
