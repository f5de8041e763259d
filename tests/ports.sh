# Ports for the test scripts' own servers on loopback (sourced). Many scripts run at once, in
# one stage and across stages (the Windows tests beside the sanitizer ones), so a port that is
# free when one script looks may be the one another has just picked and not yet opened:
#   test_port            prints a port that nothing has open (TCP or UDP) and that no other
#                        script holds, and holds it until this script ends
#   test_ports_release   gives back this script's ports (in its EXIT trap)
# A port is held by a folder in $TMPDIR/morvane-test-ports that only one mkdir can make, with
# the holder's process number in it. The ports lie below the system's ephemeral range, so that
# no socket the kernel numbers (a client's, a server's on port 0) takes one in the meantime.
_test_ports_dir=${TMPDIR:-/tmp}/morvane-test-ports
_test_ports_owner=$$

test_port() {
    mkdir -p "$_test_ports_dir" || return 1
    local low=20000 high=32767 p range
    if range=$(cat /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null); then
        set -- $range
        [ "$1" -gt $((low + 1000)) ] && high=$(($1 - 1))
    fi
    # Folders that outlived their script (a test killed at its time-out): no test runs a day.
    find "$_test_ports_dir" -mindepth 1 -maxdepth 1 -mmin +1440 -exec rm -rf {} + 2>/dev/null
    while :; do
        p=$((low + RANDOM % (high - low + 1)))
        mkdir "$_test_ports_dir/$p" 2>/dev/null || continue
        echo "$_test_ports_owner" >"$_test_ports_dir/$p/holder"
        if ss -Htuan "( sport = :$p )" 2>/dev/null | grep -q .; then
            rm -rf "${_test_ports_dir:?}/$p"
            continue
        fi
        echo "$p"
        return 0
    done
}

test_ports_release() {
    local d
    for d in "$_test_ports_dir"/*/; do
        [ "$(cat "$d/holder" 2>/dev/null)" = "$_test_ports_owner" ] && rm -rf "$d"
    done
    return 0
}
