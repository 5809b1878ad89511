#!/usr/bin/env bash
# Runs PROGRAM [ARGUMENTS...] with a Japanese input method: a D-Bus session
# of its own, ibus in it with the mozc engine, Qt's ibus plugin.  Mozc
# serves no root, so root runs it all as "nobody" (HOME and the folders the
# program uses must be that user's).  Once the program ends, ibus ends too.
set -eu
if [ "$(id -u)" = 0 ]; then
  exec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$0" "$@"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
ibus-daemon --daemonize --replace --panel=disable
for _ in $(seq 200); do
  ibus engine mozc-jp 2>/dev/null && break
  sleep 0.1
done
QT_IM_MODULE=ibus "$@" || status=$?
ibus exit 2>/dev/null || true
exit "${status:-0}"
