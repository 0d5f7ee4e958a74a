#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when they are
# missing (the font packages supply the typefaces that the build embeds,
# adwaita-icon-theme the icons the SVG import is checked on, ieee-data the
# registry of network card makers that the system report reads, gerbv the
# sample boards and the renderer the Gerber import is checked against), and
# generates the de_DE.UTF-8 locale used by the locale tests.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build ccache pkg-config git
    juce-modules-source libfreetype-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libxrender-dev libxcomposite-dev
    libasound2-dev libcurl4-gnutls-dev libjpeg-dev libpng-dev libgif-dev libflac-dev
    libvorbis-dev libogg-dev zlib1g-dev
    libdxflib-dev libpolyclipping-dev libhidapi-dev libusb-1.0-0-dev libudev-dev
    libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
    xvfb xauth xdotool
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    locales libxml2-utils python3 libpython3.11 libpython3.11-stdlib python3.11-minimal
    fonts-courier-prime fonts-dejavu-core fonts-dejavu-extra
    ieee-data adwaita-icon-theme gerbv
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    if [ -f /etc/locale.gen ]; then
        as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen >/dev/null
    else
        as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
    fi
fi
