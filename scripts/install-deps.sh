#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, only when something is missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libjpeg-dev libmuparser-dev libpugixml-dev libtinyxml2-dev
  libarchive-dev liblua5.4-dev
  pkg-config
  libfreetype-dev libfontconfig-dev libgif-dev libpng-dev libpixman-1-dev
  libjpeg-turbo-progs imagemagick unrtf
  fonts-dejavu-core fonts-liberation2 fonts-wine
  libsdl2-dev libx11-dev libxrandr-dev libxext-dev xvfb xdotool
  python3-pyftpdlib python3-clang-14 lftp
  libsmbclient-dev samba rsync
  hunspell-de-de libhunspell-dev
  libdbus-1-dev dbus-daemon
  libcairo2-dev libpango1.0-dev poppler-utils zbar-tools
  libkf5syntaxhighlighting-dev
  socat netcat-openbsd libzmq3-dev
  dovecot-pop3d libxml2-dev
  libfluidsynth-dev timgm6mb-soundfont sox
  mscompress libinih-dev icoutils
  minisign
  nginx-light
  nodejs node-terser
  libcrypt-dev
  xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl xclip
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
