#!/usr/bin/env bash
# Private Firebird server for the server tests: fbserver.sh start|stop <dir>
#
# start: builds a server root in <dir>/root (own firebird.conf, own security database, random
#        SYSDBA password), starts /usr/sbin/firebird on 127.0.0.1 at a free port, serving files
#        in <dir>/db only, and writes <dir>/info (mode 0600): port=, sysdba_password=, root=,
#        dbdir=, pid=.
# stop:  ends the server recorded in <dir>/info and removes the info file.
# restart: ends the server recorded in <dir>/info and starts it again on the same port, root,
#        password and databases, as a server that restarts does under its clients.
# pause: ends that server but keeps its info, as a server that is down; resume starts it again.
#
# With --ctest before the command, a start that fails outside CI=true exits 77 (reported as
# skipped), so a developer without a server still gets the other tests.
set -euo pipefail

FB_HOME=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_SERVER=/usr/sbin/firebird
ISQL=/usr/bin/isql-fb
SECURITY_SQL=/usr/share/firebird/3.0/security.sql
START_WAIT=30      # seconds for the server to answer
STOP_WAIT=20       # seconds for it to go before SIGKILL
ATTEMPTS=5         # another port is tried when the chosen one was taken meanwhile

ctest_mode=0
if [[ ${1:-} == --ctest ]]; then
    ctest_mode=1
    shift
fi

usage() {
    echo "usage: $0 [--ctest] start|stop|restart|pause|resume <dir>" >&2
    exit 2
}

[[ $# -eq 2 ]] || usage
cmd=$1
dir=$2
[[ -n $dir ]] || usage
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
info=$dir/info

fail() {
    echo "fbserver: $*" >&2
    if [[ $ctest_mode -eq 1 && ${CI:-} != true ]]; then
        echo "fbserver: no private server; the server tests will skip (under CI=true they fail)" >&2
        exit 77
    fi
    exit 1
}

info_value() { # key -> value from the info file
    sed -n "s/^$1=//p" "$info" 2>/dev/null | head -n 1
}

# True when pid is a running firebird server whose root is the given folder: a recycled pid
# of another process is never signalled.
is_our_server() {
    local pid=$1 root=$2
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$FB_SERVER" ]] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$root"
}

stop_server() {
    [[ -f $info ]] || return 0
    local pid root i
    pid=$(info_value pid)
    root=$(info_value root)
    if is_our_server "$pid" "$root"; then
        kill -TERM "$pid" 2>/dev/null || true
        for ((i = 0; i < STOP_WAIT * 10; i++)); do
            is_our_server "$pid" "$root" || break
            sleep 0.1
        done
        if is_our_server "$pid" "$root"; then
            echo "fbserver: server $pid did not stop in ${STOP_WAIT}s; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            for ((i = 0; i < 50; i++)); do
                is_our_server "$pid" "$root" || break
                sleep 0.1
            done
        fi
    fi
    rm -f "$info"
}

port_in_use() { # any socket bound to the port, IPv4 or IPv6, in any state
    local hex
    hex=$(printf '%04X' "$1")
    awk -v p=":$hex" 'NR > 1 && substr($2, length($2) - 4) == p { found = 1 } END { exit !found }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

free_port() { # below the kernel's ephemeral range, so outgoing connections do not take it
    local port i
    for ((i = 0; i < 200; i++)); do
        port=$((20000 + RANDOM % 12000))
        port_in_use "$port" || { echo "$port"; return 0; }
    done
    return 1
}

port_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

random_password() { # letters and digits only: it goes into isql input and the info file as is
    local p=""
    while [[ ${#p} -lt 20 ]]; do
        p+=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9')
    done
    echo "${p:0:20}"
}

sql_literal() { # text -> '...' with quotes doubled
    printf "'%s'" "${1//\'/\'\'}"
}

write_conf() { # port
    cat >"$root/firebird.conf" <<EOF
# Private test server: loopback only, its own security database, files of $dbdir only.
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
RemoteAuxPort = 0
ServerMode = Super
SecurityDatabase = $root/security3.fdb
DatabaseAccess = Restrict $dbdir
ExternalFileAccess = None
UdfAccess = None
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
TempDirectories = $dir/tmp
EOF
}

start_server() {
    [[ -x $FB_SERVER ]] || fail "$FB_SERVER is missing: install firebird3.0-server (./velt test installs it)"
    [[ -x $ISQL ]] || fail "$ISQL is missing: install firebird3.0-utils"
    [[ -f $SECURITY_SQL ]] || fail "$SECURITY_SQL is missing: install firebird3.0-server"
    [[ -d $FB_HOME/plugins && -f $FB_HOME/intl/libfbintl.so ]] || fail "$FB_HOME is incomplete: install firebird3.0-server-core"

    # A server left by an interrupted run goes first.
    stop_server

    root=$dir/root
    dbdir=$dir/db
    lock=$dir/lock
    rm -rf "$root" "$dbdir" "$lock" "$dir/tmp"
    (umask 077 && mkdir -p "$root" "$dbdir" "$lock" "$dir/tmp")

    ln -s "$FB_HOME/plugins" "$root/plugins"
    ln -s "$FB_HOME/lib" "$root/lib"
    ln -s "$FB_HOME/firebird.msg" "$root/firebird.msg"
    # Real copies: through links the engine does not find the character sets (WIN1251 "not defined").
    mkdir -p "$root/intl"
    cp -L "$FB_HOME/intl/libfbintl.so" "$FB_HOME/intl/fbintl.conf" "$root/intl/"
    cat >"$root/databases.conf" <<EOF
security.db = $root/security3.fdb
{
    RemoteAccess = false
    DefaultDbCachePages = 50
}
EOF
    cat >"$root/plugins.conf" <<'EOF'
Plugin = UDR {
    Module = $(dir_plugins)/udr_engine
    Config = UDR_config
}
Config = UDR_config {
    path = $(dir_plugins)/udr
}
EOF
    local port
    port=$(free_port) || fail "no free port found"
    write_conf "$port"

    # The security database, filled in embedded mode under this root.
    local sysdba_password account_password
    sysdba_password=$(random_password)
    account_password=${VELT_DB_PASSWORD:-Velt3013}
    if [[ $account_password == *[[:cntrl:]]* ]]; then
        fail "VELT_DB_PASSWORD holds a control character"
    fi
    local out
    if ! out=$(FIREBIRD=$root FIREBIRD_LOCK=$lock "$ISQL" -q -b -e 2>&1 <<EOF
SET SQL DIALECT 3;
CREATE DATABASE '$root/security3.fdb' USER 'SYSDBA';
INPUT '$SECURITY_SQL';
COMMIT;
CREATE OR ALTER USER SYSDBA PASSWORD '$sysdba_password' USING PLUGIN Srp;
CREATE OR ALTER USER VELT PASSWORD $(sql_literal "$account_password") USING PLUGIN Srp;
COMMIT;
GRANT CREATE DATABASE TO USER VELT;
COMMIT;
EOF
    ); then
        fail "could not create the security database:"$'\n'"$out"
    fi
    chmod 600 "$root/security3.fdb"

    local attempt pid i
    for ((attempt = 1; attempt <= ATTEMPTS; attempt++)); do
        # Own session, no terminal and no inherited output: CTest waits for the pipes of the
        # start test to close, and an interrupt of the caller must not reach the server.
        FIREBIRD=$root FIREBIRD_LOCK=$lock setsid "$FB_SERVER" </dev/null >>"$dir/server.log" 2>&1 &
        pid=$!
        for ((i = 0; i < START_WAIT * 10; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            if port_answers "$port"; then
                (umask 077 && printf 'port=%s\nsysdba_password=%s\nroot=%s\ndbdir=%s\npid=%s\n' \
                    "$port" "$sysdba_password" "$root" "$dbdir" "$pid" >"$info.new")
                mv -f "$info.new" "$info"
                echo "fbserver: started on 127.0.0.1:$port (pid $pid), databases in $dbdir"
                return 0
            fi
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            fail "server did not answer on 127.0.0.1:$port within ${START_WAIT}s (log: $dir/server.log)"
        fi
        wait "$pid" 2>/dev/null || true
        # Gone at once: most likely the port was taken meanwhile; try another one.
        port=$(free_port) || fail "no free port found"
        write_conf "$port"
    done
    fail "server exited at start $ATTEMPTS times (log: $dir/server.log)"
}

restart_server() {
    [[ -f $info ]] || fail "no server recorded in $info"
    local port sysdba_password pid i
    port=$(info_value port)
    sysdba_password=$(info_value sysdba_password)
    root=$(info_value root)
    dbdir=$(info_value dbdir)
    [[ $port =~ ^[0-9]+$ && -n $root && -n $dbdir ]] || fail "$info is incomplete"
    if [[ ${1:-} == pause ]]; then
        cp -p "$info" "$dir/info.paused"
        stop_server
        mv -f "$dir/info.paused" "$info"
        echo "fbserver: paused on 127.0.0.1:$port"
        return 0
    fi
    stop_server
    FIREBIRD=$root FIREBIRD_LOCK=$dir/lock setsid "$FB_SERVER" </dev/null >>"$dir/server.log" 2>&1 &
    pid=$!
    for ((i = 0; i < START_WAIT * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || fail "server exited at restart (log: $dir/server.log)"
        if port_answers "$port"; then
            (umask 077 && printf 'port=%s\nsysdba_password=%s\nroot=%s\ndbdir=%s\npid=%s\n' \
                "$port" "$sysdba_password" "$root" "$dbdir" "$pid" >"$info.new")
            mv -f "$info.new" "$info"
            echo "fbserver: restarted on 127.0.0.1:$port (pid $pid)"
            return 0
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    fail "server did not answer on 127.0.0.1:$port within ${START_WAIT}s after restart (log: $dir/server.log)"
}

case $cmd in
start) start_server ;;
stop) stop_server ;;
restart | resume) restart_server ;;
pause) restart_server pause ;;
*) usage ;;
esac
