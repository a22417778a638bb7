#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. As root it runs
# apt-get for whatever is missing; otherwise it names the packages to install.
# Then it installs the npm packages of the editor tests (editors/vscode).
set -euo pipefail

packages=(cmake ninja-build g++ make bison libgtest-dev libgmock-dev libbenchmark-dev jlha-utils lhasa
          libcli11-dev nlohmann-json3-dev clang libclang-rt-14-dev clang-format clang-tidy)

# node runs the editor tests; Debian's packages serve where none is installed.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  :
elif [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "These Debian packages are missing; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

# The TextMate engine for the editor tests, at the versions package-lock.json
# pins; installed again only when the lock file changes.
vscode_dir="$(cd "$(dirname "$0")/../editors/vscode" && pwd)"
stamp="$vscode_dir/node_modules/.installed-package-lock.json"
if ! cmp -s "$vscode_dir/package-lock.json" "$stamp"; then
  echo "Installing the editor test packages (npm ci in editors/vscode)"
  (cd "$vscode_dir" && npm ci --no-audit --no-fund --ignore-scripts)
  cp "$vscode_dir/package-lock.json" "$stamp"
fi
