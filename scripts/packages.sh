# Debian packages the program needs to build and run, and those its tests add.
# Sourced by ./run, ./test, ./bench, ./fuzz and ./package.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev
                qt6-translations-l10n fonts-liberation)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(locales libc-l10n strace cups printer-driver-cups-pdf poppler-utils xvfb xauth xdotool x11-utils openbox
               desktop-file-utils appstream lintian python3-pyatspi dbus at-spi2-core postgresql-15
               "${FUZZ_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
