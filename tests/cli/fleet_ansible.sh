#!/usr/bin/env bash
# examples/ansible/fleet.yml with the local connection: this machine is the one site host,
# its fleet two simulated routers on loopback; the site's report must come back.
#   fleet_ansible.sh SOURCE_DIR ROUTERSIM CLI
# Exit 77 (skipped) without ansible-playbook or without the ICMP echo the install needs.
set -u
src=$1 sim=$2 cli=$3
command -v ansible-playbook >/dev/null || { echo "SKIP: no ansible-playbook (Debian package ansible)"; exit 77; }
if [ "$(id -u)" -ne 0 ]; then
  set -- $(cat /proc/sys/net/ipv4/ping_group_range 2>/dev/null || echo "1 0")
  gid=$(id -g)
  if ! { [ "$gid" -ge "$1" ] && [ "$gid" -le "$2" ]; }; then
    echo "SKIP: no ICMP echo for this user (root or net.ipv4.ping_group_range needed)"
    exit 77
  fi
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-ansible.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  test_ports_release 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/play.out" 2>/dev/null; exit 1; }

# shellcheck source=../ports.sh
. "$(dirname "$0")/../ports.sh"
tport=$(test_port)
uport=$(test_port)
password=site-$RANDOM-secret
sed -e 's/^compaction_run = .*/compaction_run = 1/' -e "s/^password = .*/password = $password/" \
  "$src/examples/router/normal.ini" > "$work/router.ini"
for n in 20 21; do
  "$sim" --scenario "$work/router.ini" --listen "127.0.0.$n:$tport" --tftp-port "$uport" --tftp-server 127.0.0.1 \
    --quiet &
  pids+=($!)
done
for _ in $(seq 100); do [ "$(ss -Htln "( sport = :$tport )" | wc -l)" -ge 2 ] && break; sleep 0.1; done
printf 'label,address\nlab-a,127.0.0.20\nlab-b,127.0.0.21\n' > "$work/lab.csv"
cat > "$work/inventory.ini" <<INV
[sites]
lab ansible_connection=local ansible_python_interpreter=/usr/bin/python3 fleet_file=$work/lab.csv
INV
cat > "$work/vars.json" <<JSON
{"package_dir": "$src/examples/package", "package_file": "vx500-240.ini", "router_password": "$password",
 "morvane_cli": "$cli", "fleet_work": "$work/site", "reports_dir": "$work/reports",
 "fleet_extra_args": ["--telnet-port", "$tport", "--tftp-port", "$uport"]}
JSON
ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_REMOTE_TEMP=$work/tmp ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
  ANSIBLE_HOME=$work/ansible ansible-playbook -i "$work/inventory.ini" "$src/examples/ansible/fleet.yml" \
  -e "@$work/vars.json" >"$work/play.out" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "ansible-playbook exit status $rc"
grep -q "morvane-cli: fleet every router installed (exit status 0)" "$work/play.out" || fail "no fleet outcome in the play's output"
! grep -qF "$password" "$work/play.out" || fail "the password shows in the play's output"
python3 - "$work/reports/lab.json" <<'PY' || fail "report: $(cat "$work/reports/lab.json" 2>/dev/null)"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["outcome"] == "success" and r["installed"] == 2, r
assert [x["label"] for x in r["routers"]] == ["lab-a", "lab-b"]
assert all(x["report"]["outcome"] == "success" for x in r["routers"])
PY
echo PASS
