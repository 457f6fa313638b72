# Debian packages the program needs to build and run, and those its tests add.
# Sourced by ./run, ./test and ./bench.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-translations-l10n fonts-liberation)
TEST_PACKAGES=(locales cups printer-driver-cups-pdf poppler-utils)
