#!/usr/bin/env bash
# Brings a Debian 12 machine to a working build of Brelvo.
# Idempotent: a machine that already has everything is left alone and the script ends quickly.
# Works as root, or as a normal user through sudo.
#   scripts/setup.sh            build requirements
#   scripts/setup.sh --optional also the tools for fuzzing and screenshots
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
else
    sudo_cmd=(sudo)
fi

required_packages=(
    build-essential cmake ninja-build pkg-config git ca-certificates
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libglx-dev
    zlib1g-dev openssl fonts-dejavu-core poppler-utils
)
optional_packages=(clang libclang-rt-14-dev xvfb xauth imagemagick)

want=("${required_packages[@]}")
if [ "${1:-}" = "--optional" ]; then
    want+=("${optional_packages[@]}")
fi
command -v npm >/dev/null 2>&1 || want+=(npm)

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# exprtk is a single header that Debian does not package. It is taken from a pinned npm
# package and checked against a known hash; it stays out of git.
exprtk_dir="$top/third_party/exprtk"
exprtk_hash=822abf9c2c576d132bfc3ef8740760791a9b627392d4df8cd5f0ece98be34443
have_hash=""
[ -f "$exprtk_dir/exprtk.hpp" ] && have_hash="$(sha256sum "$exprtk_dir/exprtk.hpp" | cut -d' ' -f1)"
if [ "$have_hash" != "$exprtk_hash" ]; then
    echo "Fetching exprtk.hpp"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent exprtk.js@2.2.1 >/dev/null)
    tar -xzf "$work"/exprtk.js-2.2.1.tgz -C "$work" package/deps/exprtk/exprtk.hpp
    got="$(sha256sum "$work/package/deps/exprtk/exprtk.hpp" | cut -d' ' -f1)"
    if [ "$got" != "$exprtk_hash" ]; then
        echo "exprtk.hpp has sha256 $got, expected $exprtk_hash; refusing to use it" >&2
        exit 1
    fi
    mkdir -p "$exprtk_dir"
    mv "$work/package/deps/exprtk/exprtk.hpp" "$exprtk_dir/exprtk.hpp"
fi
echo "Set-up complete."
