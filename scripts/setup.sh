#!/bin/sh
# Prepares a fresh Debian machine for building, running and testing Rewrix:
# packages, the mingw builds of cJSON and libcurl, and a Wine prefix.
# Idempotent: every step is skipped when its result is already there.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${REWRIX_CACHE:-$HOME/.cache/rewrix}
DEPS=$CACHE/deps
export WINEPREFIX=${WINEPREFIX:-$CACHE/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

PACKAGES="mingw-w64 wine64 xvfb xauth fonts-wqy-zenhei locales imagemagick xdotool
googletest osslsigncode openssl cmake ninja-build dpkg-dev python3 coreutils"

need_packages() {
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || return 0
    done
    return 1
}

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

if need_packages; then
    echo "setup: installing packages"
    sudo_ apt-get update -q
    DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y -q --no-install-recommends $PACKAGES
fi

# Wine draws Chinese text and converts arguments only with a generated glibc locale.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    echo "setup: generating zh_CN.UTF-8"
    sudo_ sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | sudo_ tee -a /etc/locale.gen >/dev/null
    sudo_ locale-gen >/dev/null
fi

# cJSON and libcurl for mingw, from Debian's source packages.
CJSON_VER=1.7.15
CURL_VER=7.88.1
if [ ! -f "$DEPS/.cjson-$CJSON_VER" ] || [ ! -f "$DEPS/.curl-$CURL_VER" ]; then
    if [ ! -f /etc/apt/sources.list.d/rewrix-src.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | sudo_ tee /etc/apt/sources.list.d/rewrix-src.sources >/dev/null
        sudo_ apt-get update -q
    fi
    SRC=$CACHE/src
    mkdir -p "$SRC" "$DEPS/lib" "$DEPS/include"
    cd "$SRC"
    ls cjson_*.dsc >/dev/null 2>&1 || apt-get source --download-only cjson
    ls curl_*.dsc >/dev/null 2>&1 || apt-get source --download-only curl
fi

if [ ! -f "$DEPS/.cjson-$CJSON_VER" ]; then
    echo "setup: building cJSON $CJSON_VER for mingw"
    cd "$CACHE/src"
    rm -rf cjson-build && dpkg-source --no-check -x cjson_$CJSON_VER-*.dsc cjson-build >/dev/null
    cd cjson-build
    x86_64-w64-mingw32-gcc-posix -O2 -c cJSON.c -o cJSON.o
    x86_64-w64-mingw32-ar rcs "$DEPS/lib/libcjson.a" cJSON.o
    mkdir -p "$DEPS/include/cjson" && cp cJSON.h "$DEPS/include/cjson/"
    touch "$DEPS/.cjson-$CJSON_VER"
fi

if [ ! -f "$DEPS/.curl-$CURL_VER" ]; then
    echo "setup: building libcurl $CURL_VER for mingw (a few minutes)"
    cd "$CACHE/src"
    rm -rf curl-build && dpkg-source --no-check -x curl_$CURL_VER-*.dsc curl-build >/dev/null
    cd curl-build
    CC=x86_64-w64-mingw32-gcc-posix ./configure -q --host=x86_64-w64-mingw32 --prefix="$DEPS" \
        --disable-shared --enable-static --with-schannel --without-libpsl --without-zlib \
        --without-brotli --without-zstd --disable-ldap --disable-ldaps --without-libidn2 \
        --without-nghttp2 --disable-manual --disable-docs >/dev/null
    make -s -j"$(nproc)" -C lib >/dev/null
    make -s -C lib install >/dev/null
    make -s -C include install >/dev/null
    touch "$DEPS/.curl-$CURL_VER"
fi

# A throw-away code-signing certificate for local builds and tests, named as the
# default REWRIX_UPDATE_SIGNER (cmake/Signing.cmake checks the name).
SIGNING=$CACHE/signing
if [ ! -f "$SIGNING/cert.pem" ] || [ ! -f "$SIGNING/key.pem" ]; then
    echo "setup: creating the test signing certificate"
    mkdir -p "$SIGNING" && chmod 700 "$SIGNING"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Rewrix Local Signer" \
        -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
        -keyout "$SIGNING/key.tmp" -out "$SIGNING/cert.tmp" 2>/dev/null
    mv "$SIGNING/key.tmp" "$SIGNING/key.pem" && mv "$SIGNING/cert.tmp" "$SIGNING/cert.pem"
fi

# A private Wine prefix with Wine's prompts and crash dialog switched off.
if [ ! -f "$WINEPREFIX/.rewrix-ready" ]; then
    echo "setup: preparing the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    LANG=zh_CN.UTF-8 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    LANG=zh_CN.UTF-8 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.rewrix-ready"
fi
echo "setup: ready (cache $CACHE)"
