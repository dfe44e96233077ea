#!/usr/bin/env bash
# A private MariaDB server for the tests of database type "MYSQL".
#
#   scripts/mariadb-test-server.sh start  [folder]   initialise, start, wait until it answers
#   scripts/mariadb-test-server.sh stop   [folder]   stop it and remove the folder
#   scripts/mariadb-test-server.sh halt   [folder]   stop it, keeping its data and connection data
#   scripts/mariadb-test-server.sh resume [folder]   start a halted server again on the same port
#                                                    and socket, and wait until it answers
#
# halt and resume are a server restart or outage that the clients of a test live through.
#
# The folder (default: $TMPDIR/w260-mariadb-<user>) holds the data files, the socket, the log
# and connection.env, which the tests read (variable W260_TEST_MARIADB names it). The server
# listens on its own socket and on a free port of 127.0.0.1 only, runs as the calling user and
# uses lower_case_table_names=1 and utf8mb4 like a production server of the system. The test
# account gets a random password; the administrator account logs in through the socket only,
# as the user who started the server.
#
# With W260_MARIADB_OLD_DEFAULTS=1 the server starts as older installations run: latin1 as
# its character set, MyISAM as its default engine and a lax sql_mode (the defaults before
# MariaDB 10.2 and MySQL 5.7), so that tests meet the databases users' sites hold.
# W260_MARIADB_OPTIONS adds options of the server's own (blank-separated), for a server of a
# test's own that needs a setting of the whole server (a small max_allowed_packet, say).
# W260_MARIADB_SQL_MODE, where set, is the server's sql_mode (MySQL's defaults, say, which
# forbid new zero dates); give it to resume as well.
set -euo pipefail

command=${1:-}
folder=${2:-${TMPDIR:-/tmp}/w260-mariadb-$(id -un)}
folder=$(realpath -m "$folder")
env_file="$folder/connection.env"
pid_file="$folder/mariadbd.pid"
log_file="$folder/mariadbd.log"
test_user=w260test
restricted_user=w260ohnesperre
test_database=w260

log() { echo "mariadb-test-server: $*" >&2; }

# The socket path must stay below the kernel's limit of 107 bytes.
socket_path() {
  local s="$folder/mysqld.sock"
  if ((${#s} > 100)); then
    s="${TMPDIR:-/tmp}/w260-mariadb-$(printf '%s' "$folder" | md5sum | cut -c1-12).sock"
  fi
  printf '%s\n' "$s"
}

free_port() {
  /usr/bin/python3 - <<'EOF'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
EOF
}

server_pid() {
  [[ -s "$pid_file" ]] || return 1
  local pid
  pid=$(<"$pid_file")
  [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
  printf '%s\n' "$pid"
}

admin_sql() {
  mariadb --no-defaults --protocol=socket --socket="$socket" -u "$(id -un)" -e "$1"
}

user_args=()
if [[ $(id -u) -eq 0 ]]; then
  user_args=(--user=root)
fi
# Each server its own folder for temporary tables: servers that share /tmp may pick the same
# names and remove each other's files.
server_args=(
  --datadir="$folder/data"
  --tmpdir="$folder/tmp"
  --lower-case-table-names=1
  --skip-log-bin
  --innodb-buffer-pool-size=32M
  --innodb-log-file-size=16M
)
if [[ "${W260_MARIADB_OLD_DEFAULTS:-}" == 1 ]]; then
  server_args+=(
    --character-set-server=latin1
    --collation-server=latin1_swedish_ci
    --default-storage-engine=MyISAM
    --sql-mode=
  )
else
  server_args+=(
    --character-set-server=utf8mb4
    --collation-server=utf8mb4_general_ci
  )
fi
if [[ -n "${W260_MARIADB_SQL_MODE+set}" ]]; then
  server_args+=(--sql-mode="$W260_MARIADB_SQL_MODE")
fi

# Options of a test's own go to the running server only, not to the set-up of its data folder.
extra_args=()
if [[ -n "${W260_MARIADB_OPTIONS:-}" ]]; then
  read -r -a extra_args <<<"$W260_MARIADB_OPTIONS"
fi

# Starts the server on its data folder and the given port; true once it answers on its socket.
launch() {
  local port=$1
  mariadbd --no-defaults "${user_args[@]}" "${server_args[@]}" ${extra_args[@]+"${extra_args[@]}"} \
    --socket="$socket" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$pid_file" --log-error="$log_file" \
    </dev/null >/dev/null 2>&1 &
  local pid=$!
  local waited=0
  while ((waited < 300)); do
    if mariadb-admin --no-defaults --protocol=socket --socket="$socket" -u "$(id -un)" \
      ping >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 1
}

start() {
  if server_pid >/dev/null; then
    log "already running in $folder"
    return 0
  fi
  rm -rf "$folder"
  mkdir -p "$folder" "$folder/tmp"
  chmod 700 "$folder"
  socket=$(socket_path)
  rm -f "$socket"

  if ! mariadb-install-db --no-defaults "${user_args[@]}" "${server_args[@]}" \
    --auth-root-authentication-method=socket --auth-root-socket-user="$(id -un)" \
    --skip-test-db >"$folder/install.log" 2>&1; then
    cat "$folder/install.log" >&2
    log "mariadb-install-db failed"
    return 1
  fi

  local port attempt
  for attempt in 1 2 3; do
    port=$(free_port)
    if launch "$port"; then
      break
    fi
    log "start attempt $attempt on port $port failed"
    if ((attempt == 3)); then
      tail -n 30 "$log_file" >&2 || true
      return 1
    fi
  done

  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  admin_sql "CREATE USER '$test_user'@'127.0.0.1' IDENTIFIED BY '$password';
             CREATE USER '$test_user'@'localhost' IDENTIFIED BY '$password';
             GRANT ALL PRIVILEGES ON \`w260%\`.* TO '$test_user'@'127.0.0.1';
             GRANT ALL PRIVILEGES ON \`w260%\`.* TO '$test_user'@'localhost';
             CREATE DATABASE $test_database;"
  # A second account with every right a planner's changes use but LOCK TABLES, as some sites
  # set their accounts up.
  local restricted_password
  restricted_password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  admin_sql "CREATE USER '$restricted_user'@'127.0.0.1' IDENTIFIED BY '$restricted_password';
             GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX
               ON \`w260%\`.* TO '$restricted_user'@'127.0.0.1';"

  umask 077
  cat >"$env_file" <<EOF
host=127.0.0.1
port=$port
socket=$socket
user=$test_user
password=$password
database=$test_database
restricted_user=$restricted_user
restricted_password=$restricted_password
EOF
  log "running on 127.0.0.1:$port, connection data in $env_file"
}

# Ends the running server and waits for it; its folder stays.
halt() {
  local pid
  if pid=$(server_pid); then
    kill -TERM "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < 300)); do
      sleep 0.1
      waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
      log "server $pid did not stop in 30 s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
}

resume() {
  if server_pid >/dev/null; then
    log "already running in $folder"
    return 0
  fi
  local port
  port=$(sed -n 's/^port=//p' "$env_file" 2>/dev/null || true)
  if [[ -z "$port" || ! -d "$folder/data" ]]; then
    log "no halted server in $folder"
    return 1
  fi
  socket=$(socket_path)
  rm -f "$socket"
  if ! launch "$port"; then
    tail -n 30 "$log_file" >&2 || true
    log "the server did not start again on port $port"
    return 1
  fi
  log "running again on 127.0.0.1:$port"
}

stop() {
  halt
  socket=$(socket_path)
  rm -f "$socket"
  rm -rf "$folder"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  halt) halt ;;
  resume) resume ;;
  *)
    echo "usage: $0 start|stop|halt|resume [folder]" >&2
    exit 2
    ;;
esac
