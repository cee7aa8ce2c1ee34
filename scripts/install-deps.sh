#!/usr/bin/env bash
# Installs the Debian packages the build needs. Installs only what is missing and
# refreshes the package lists only when something must be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev libsimdjson-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libzip-dev zipcmp zipmerge ziptool
  libasio-dev libcli11-dev pkg-config
  clang-format clang-tidy-14 curl unzip zip python3
  nlohmann-json3-dev rapidjson-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
