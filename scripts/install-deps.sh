#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fuzz targets need (through sudo when
# not run as root): lld 15 links the test build (scripts/test.sh); utf8proc gives Unicode's grapheme
# boundaries and letter case; the emoji font and a Devanagari font let the renderer draw emoji and Indic text (DejaVu covers Latin, Greek, Cyrillic, Hebrew and Arabic); the GUI kit draws with cairo and pango and shows its windows with GTK; the
# display's tests run on a virtual X server (Xvfb), driven and read back by their own X client
# (Xlib and XTEST), with no window manager and under openbox and fluxbox; xdotool, xwd and
# xwininfo stay for a developer's look at a window by hand. A display test runs under a locale whose
# decimal mark is a comma (de_DE.UTF-8), generated here.
set -euo pipefail
packages=(build-essential cmake ninja-build g++ clang lld lld-15 libclang-rt-14-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 libssl-dev pkg-config
          libutf8proc-dev libcairo2-dev libpango1.0-dev libgtk-3-dev fonts-dejavu-core fonts-noto-color-emoji fonts-lohit-deva xvfb libx11-dev libxtst-dev xdotool x11-apps x11-utils
          openbox fluxbox locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${as_root[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
fi
