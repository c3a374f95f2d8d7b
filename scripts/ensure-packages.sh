#!/usr/bin/env bash
# Installs the Debian packages Halvo needs for a purpose ("run", "test", "bench", "fuzz",
# "style" for the format and clang-tidy checks, "package" to build the .deb, "check-install" to
# check it) that are missing.
# As root it runs apt-get; otherwise it prints the exact apt-get line and fails.
set -euo pipefail

purpose="${1:?usage: ensure-packages.sh run|test|bench|fuzz|style|package|check-install}"

build_packages=(cmake make g++ qt6-base-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n fonts-ipafont-gothic libgif-dev libpng-dev libtbb-dev zlib1g-dev libdeflate-dev libtiff-dev)
test_packages=(googletest libfftw3-dev pkg-config libgtest-dev libgmock-dev xvfb xdotool x11-utils openbox imagemagick librsvg2-bin poppler-utils strace)
bench_packages=(libbenchmark-dev libcairo2-dev pkg-config imagemagick python3-pil time)
fuzz_packages=(clang libclang-rt-14-dev)
package_packages=(help2man librsvg2-bin dpkg-dev file)
check_install_packages=(desktop-file-utils appstream lintian man-db xvfb xdotool x11-utils openbox)
# The format check and clang-tidy need the engine configured, hence the build packages.
style_packages=(clang-format clang-tidy)

case "$purpose" in
    run) wanted=("${build_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    bench) wanted=("${build_packages[@]}" "${bench_packages[@]}") ;;
    fuzz) wanted=("${build_packages[@]}" "${fuzz_packages[@]}") ;;
    style) wanted=("${build_packages[@]}" "${style_packages[@]}") ;;
    package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
    check-install)
        wanted=("${build_packages[@]}" "${package_packages[@]}" "${check_install_packages[@]}") ;;
    *)
        echo "ensure-packages.sh: unknown purpose '$purpose'" \
            "(run, test, bench, fuzz, style, package or check-install)" >&2
        exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Halvo needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
