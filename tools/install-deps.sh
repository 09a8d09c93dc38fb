#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

PACKAGES=(
  g++ make cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libsqlite3-dev sqlite3
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libssl-dev zlib1g-dev libboost-context-dev libxerces-c-dev libxalan-c-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  clang libclang-rt-14-dev llvm mold
  libcppunit-dev libxml2-utils curl openssl
  poppler-utils chromium
)

# With --bench, also the interpreters (embedded in the benchmark programs), network peers and
# the web server (with its load generator) that the release tree's benchmarks measure against
# (the test tree and CI do without them).
if [[ "${1:-}" == "--bench" ]]; then
  PACKAGES+=(lua5.4 python3 liblua5.4-dev libpython3.11-dev iperf3 wrk nginx-light postgresql libpq-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
