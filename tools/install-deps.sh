#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Mirl need, if any is missing.
# Runs apt-get as root, through sudo when not root already.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libtomlplusplus-dev
    # The classroom: its web server, its WebSockets, the QR code of its address.
    qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
    fonts-liberation2 fontconfig
    # The Python module: pybind11 and Debian's own Python with NumPy.
    pybind11-dev python3-dev python3-numpy
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev clang-format
        # The sweep's recipes for spreading its shards over cores and hosts.
        parallel
        # The Python module's tests: its tables, a sweep over a Dask cluster, the notebook.
        python3-pytest python3-pandas python3-distributed python3-nbconvert python3-ipykernel
        python3-matplotlib
        # Qt Charts only for the benchmark that compares it with our own drawing.
        qt6-charts-dev libqt6opengl6-dev
        xvfb openbox xdotool wmctrl imagemagick x11-utils
        # The classroom's clients: Python's WebSockets, and the page in a real browser.
        python3-websockets python3-selenium chromium chromium-driver
        dpkg-dev lintian appstream desktop-file-utils man-db file bash-completion
        # The fuzz harnesses: clang, its libFuzzer and sanitizer runtimes, and the symbolizer
        # that puts file and line into their reports.
        clang-14 libclang-rt-14-dev llvm-14
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
