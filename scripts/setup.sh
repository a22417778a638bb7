#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. As root it runs
# apt-get for whatever is missing; otherwise it names the packages to install.
set -euo pipefail

packages=(cmake ninja-build g++ make bison libgtest-dev libgmock-dev libbenchmark-dev jlha-utils lhasa libcli11-dev nlohmann-json3-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "These Debian packages are missing; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
