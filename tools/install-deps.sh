#!/usr/bin/env bash
# Installs the Debian packages of the named groups, when any is missing:
#   build       what building and running the program need (the default)
#   test        build, plus what the test suite needs
#   ci          test, plus the sanitizer and fuzzing tool chain
#   bench       build, plus what tools/benchmark.sh needs
#   screenshot  build, plus the virtual display of tools/screenshot.sh
set -euo pipefail

build=(cmake make g++ pkg-config liblapack-dev libblas-dev libopenblas-dev libgfortran-12-dev
       qt6-base-dev qt6-svg-dev librdkit-dev libboost-dev nlohmann-json3-dev libjemalloc-dev gettext
       librsvg2-dev libfmt-dev libcpp-httplib-dev libbrotli-dev zlib1g-dev libcli11-dev
       libmumps-seq-dev libmumps-dev libeigen3-dev libopenmpi-dev libboost-locale-dev)
test=(libgtest-dev libgmock-dev clang-format libxml2-dev librsvg2-bin dpkg-dev file lintian appstream
      desktop-file-utils man-db groff-base python3 python3-rdkit python3-jsonschema chromium
      python3-dev pybind11-dev python3-pytest python3-numpy libboost-python1.74-dev
      chromium-driver python3-selenium python3-scipy openmpi-bin
      python3-venv python3-setuptools python3-wheel python3-build python3-pandas
      python3-brotli)
ci=(clang libclang-rt-14-dev)
bench=(libbenchmark-dev python3 python3-numpy python3-scipy hyperfine time bc openmpi-bin)
screenshot=(xvfb xauth)

packages=("${build[@]}")
# npm installs the lab page's molecule editor at build time; a Node.js from elsewhere brings its
# own npm, which Debian's package would conflict with.
command -v npm >/dev/null || packages+=(npm)
for group in "${@:-build}"; do
  case $group in
    build) ;;
    test) packages+=("${test[@]}") ;;
    ci) packages+=("${test[@]}" "${ci[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    screenshot) packages+=("${screenshot[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (build, test, ci, bench, screenshot)" >&2
       exit 64 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Root installs directly; anyone else through sudo.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
