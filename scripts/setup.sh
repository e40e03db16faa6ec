#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages. Idempotent: when everything is
# present it does nothing; it refreshes the package lists once, only when something is missing.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh must run as root (it installs Debian packages)." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-charts-dev qt6-svg-dev qt6-multimedia-dev
  qt6-image-formats-plugins qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n qtkeychain-qt6-dev libgl-dev
  libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libicu-dev libzip-dev libexpat1-dev
  libpugixml-dev libzint-dev libzxing-dev libre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps xdotool imagemagick poppler-utils python3-aiosmtpd
  # Tests run with disk syncs turned off (tests/CMakeLists.txt); the application never loads it.
  libeatmydata1
  fonts-inter fonts-noto-core fonts-freefont-ttf fonts-liberation2 iso-flags-png-320x240
  # Makes the documents' copy of Inter at build time (scripts/fonts/strip_contextual_alternates.py).
  python3-fonttools
  # The MARC-8 code tables' source, read by scripts/generate_marc8_tables.pl when run by hand.
  libmarc-charset-perl
)
# SQLCipher 4.6 (FTS5, JSON functions, VACUUM INTO) is only in bookworm-backports.
BACKPORTS_PACKAGES=(libsqlcipher-dev sqlcipher)
SQLCIPHER_MIN_MAJOR=4

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sqlcipher_ok() {
  local v
  v=$(dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null || true)
  [ -n "$v" ] && [ "${v%%.*}" -ge "$SQLCIPHER_MIN_MAJOR" ] && dpkg-query -W sqlcipher >/dev/null 2>&1
}

if [ ${#missing[@]} -eq 0 ] && sqlcipher_ok; then
  exit 0
fi

# Add bookworm-backports by copying the machine's own Debian source entry (same mirror, same key).
ensure_backports() {
  if grep -rqs "bookworm-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local deb822=/etc/apt/sources.list.d/debian.sources
  if [ -f "$deb822" ]; then
    awk 'BEGIN{RS="";ORS="\n\n"} /Suites:[^\n]*bookworm([ \n]|$)/ && !/security/ {
           gsub(/Suites:[^\n]*/, "Suites: bookworm-backports"); print; exit }' "$deb822" \
      > /etc/apt/sources.list.d/shelvora-backports.sources
  else
    grep -hE '^deb .* bookworm( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
      | grep -v security | head -n 1 | sed -E 's/ bookworm( |$)/ bookworm-backports\1/' \
      > /etc/apt/sources.list.d/shelvora-backports.list
  fi
}
ensure_backports

apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! sqlcipher_ok; then
  apt-get install -y -qq --no-install-recommends -t bookworm-backports "${BACKPORTS_PACKAGES[@]}"
fi
