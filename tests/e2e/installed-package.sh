#!/usr/bin/env bash
# Checks the Debian package and its debug symbols beside it with lintian,
# installs it as a user would, checks its files, desktop entry, metainfo and
# manual page, asks the installed program one egg and a table page from the
# command line, starts its windows under Xvfb, ends it with "Exit", then
# removes the package again.
#   installed-package.sh PACKAGE.deb
set -euo pipefail
package=$(realpath "$1")
source "$(dirname "$0")/xsession.sh"

# Any error or warning fails; informational tags are shown.
dbgsym="$(dirname "$package")/haugh-dbgsym_$(dpkg-deb -f "$package" Version)_$(dpkg-deb -f "$package" Architecture).ddeb"
[ -f "$dbgsym" ] || fail "no debug symbols beside the package: $dbgsym"
lintian --fail-on error,warning --info "$package" "$dbgsym" || fail "lintian finds fault with the package"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$package" >/dev/null
trap 'apt-get purge -y -qq haugh >/dev/null; cleanup' EXIT
dpkg --verify haugh || fail "the installed files differ from the package's md5sums"

desktop-file-validate /usr/share/applications/example.ovalis.Haugh.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/example.ovalis.Haugh.metainfo.xml >/dev/null ||
    appstreamcli validate --no-net /usr/share/metainfo/example.ovalis.Haugh.metainfo.xml
for size in 32 256; do
    [ -f /usr/share/icons/hicolor/${size}x${size}/apps/example.ovalis.Haugh.png ] || fail "no ${size} px icon"
done

[ -f /usr/share/man/man1/Haugh.1.gz ] || fail "no manual page"
[ "$(DISPLAY= LC_ALL=de_DE.UTF-8 Haugh --hu 62,75 7,5)" = "HU = 86,00" ] || fail "the command line does not answer"
# --table is served by a part the program loads from /usr/lib/ARCH/haugh.
DISPLAY= LC_ALL=de_DE.UTF-8 Haugh --table 45 75 2,5 7,5 --csv "$work/seite.csv" ||
    fail "the command line's pages do not answer"
head -n 1 "$work/seite.csv" | grep -q '^Höhe (mm) / Gewicht (g);45;46;' || fail "the page's numbers are not written"

start_display
LC_ALL=de_DE.UTF-8 Haugh >"$work/app.log" 2>&1 &
app=$!
calculator=$(window "$calculator_title")
click "$calculator" 128 276 # "Exit"
wait_for_exit
echo "installed, validated, started and ended: $(dpkg-deb -f "$package" Package Version | tr '\n' ' ')"
