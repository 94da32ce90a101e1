#!/usr/bin/env bash
# Runs a command where only the loopback interface exists: a private network namespace, so nothing
# it starts can reach another address. Every script that runs tests, benchmarks, fuzzers or soaks
# goes through it.
#   scripts/isolated.sh COMMAND [ARGS...]
# Without root, a user namespace gives the right to make the network namespace. Where the machine
# allows neither, it says so and runs the command on the host's network: the tests bind loopback
# only. ORNIX_ISOLATED tells the commands inside which of the two it is (namespace, host); once it is
# set, the command runs as it is.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
[ -z "${ORNIX_ISOLATED:-}" ] || exec "$@"

unshare=(unshare -n)
[ "$(id -u)" -eq 0 ] || unshare=(unshare -rn)
if ! "${unshare[@]}" true 2>/dev/null; then
  echo "isolated: cannot create a network namespace here; running on the host network (loopback only)" >&2
  ORNIX_ISOLATED=host exec "$@"
fi
export ORNIX_ISOLATED=namespace
exec "${unshare[@]}" sh -c 'ip link set lo up && exec "$@"' isolated "$@"
