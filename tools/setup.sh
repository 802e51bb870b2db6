#!/bin/sh
# Installs the Debian packages that building and testing Tavrin need.
# Does nothing when they are all present already.
set -e
PKGS="cmake g++ make libgtest-dev antlr libantlr-dev libmimalloc-dev"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
