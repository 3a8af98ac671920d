#!/usr/bin/env bash
# isolated.sh COMMAND ARGS...: runs an end-to-end test in a network namespace of its own where it
# can (as root, with unshare), so that tests run side by side never meet: the game's one-copy
# rule is a name in the kernel's abstract socket namespace, one per network namespace, and so are
# the abstract sockets of X servers and buses. Elsewhere the command runs as it is (and ctest
# runs such tests one at a time).
if [[ $(id -u) == 0 ]] && unshare -n true 2>/dev/null; then
  exec unshare -n "$@"
fi
exec "$@"
