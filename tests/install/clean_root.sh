#!/bin/sh
# Run inside a fresh Debian root (scripts/package --clean-root): installs the package with apt, plays
# it headless to level 1, removes it and checks that none of its files are left; the player's save
# stays in their data folder.
set -eu
export DEBIAN_FRONTEND=noninteractive
# A player's PATH on Debian has /usr/games; root's does not.
export PATH="$PATH:/usr/games"
apt-get install -y -q /tmp/stuntline.deb >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }
dpkg -L stuntline | sort >/tmp/files
mkdir -p /tmp/player
printf '%s\n' 'advance 4.2' 'press /Canvas/Dialogs/DialogConsent/ConsentFrame/Accept' 'press /Canvas/MainPanel/Play' 'press /Canvas/CarPanel/Select' 'advance 0.5' \
  'press /Canvas/LevelPanel/LevelFrame/Page1/Level1' 'advance 5.5' 'scene' |
  HOME=/tmp/player stuntline --headless --script - 2>/dev/null | tee /tmp/out
grep -q 'scene = "GamePlay"' /tmp/out || { echo "FAIL: the installed game did not reach level 1"; exit 1; }
[ -f /tmp/player/.local/share/stuntline/prefs.sqlite ] || { echo "FAIL: no save in the player's data folder"; exit 1; }
apt-get purge -y -q stuntline >/dev/null
apt-get autoremove --purge -y -q >/dev/null
left=0
while read -r f; do
  if [ -f "$f" ] || [ -L "$f" ]; then echo "FAIL: left behind: $f"; left=1; fi
done </tmp/files
[ -d /usr/share/stuntline ] && { echo "FAIL: /usr/share/stuntline is still there"; left=1; }
[ -f /tmp/player/.local/share/stuntline/prefs.sqlite ] || { echo "FAIL: removing the game took the save"; left=1; }
[ $left = 0 ] && echo "installed with apt, played, removed: no file of it left, the save kept"
exit $left
