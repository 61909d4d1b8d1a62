#!/usr/bin/env bash
# The station's ports on a real display with real input: two serial ports on socat pseudo
# terminals (COM1 and COM2 named in KTInstal.ZUL), a TCP instrument listening on 127.0.0.1 and
# a "NADA" port. At start the ports stored open turn green and the "NADA" one stays red; port 1,
# stored closed, is opened by its button, takes its initialisation text and turns green; the
# station ended by SIGTERM keeps the flags, so port 1 opens again at the next start.
# usage: estacion-puertos.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v socat >/dev/null || e2e_falla "socat is missing: run scripts/setup.sh"
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
tav="$planta/TavConf2012.mdb" cat="$planta/KSTR2012.MDB"

# ---- the main program's first start writes the settings; the station's makes its database
e2e_estacion_inicial "$planta"

# ---- two pty pairs for COM1 and COM2, and a TCP instrument
for n in 1 2; do
  socat pty,raw,echo=0,link="$E2E_RAIZ/com${n}a" pty,raw,echo=0,link="$E2E_RAIZ/com${n}b" 2>>"$E2E_ARTEFACTOS/socat.log" &
  E2E_PIDS+=($!)
done
tcp=""
for intento in $(seq 1 20); do
  p=$(( 20000 + RANDOM % 30000 ))
  socat TCP-LISTEN:$p,bind=127.0.0.1,reuseaddr,fork EXEC:cat 2>>"$E2E_ARTEFACTOS/socat.log" &
  pid=$!
  n=0
  until socat -u OPEN:/dev/null TCP:127.0.0.1:$p 2>/dev/null; do
    sleep 0.1; n=$((n + 1)); kill -0 $pid 2>/dev/null && [ $n -lt 50 ] || break
  done
  if kill -0 $pid 2>/dev/null; then tcp=$p; E2E_PIDS+=($pid); break; fi
done
[ -n "$tcp" ] || e2e_falla "no TCP listener"
n=0
until [ -e "$E2E_RAIZ/com1a" ] && [ -e "$E2E_RAIZ/com2a" ]; do
  sleep 0.1; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 10)) ] || e2e_falla "socat made no ptys"
done
printf 'COM1=%s\r\nCOM2=%s\r\n' "$E2E_RAIZ/com1a" "$E2E_RAIZ/com2a" >>"$planta/ZUL/KTInstal.ZUL"
e2e_sql "$cat" "INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO) VALUES ('DL-10', 'RS-232', '9600', 'N', '8', '1'), ('BAL', 'RS-232', '9600', 'N', '8', '1');
  INSERT INTO INS (INSCLAVE, INSTIPOC, INSRMTIP, INSTCPPR) VALUES ('RED', 'TCP/IP', '127.0.0.1', $tcp)"
e2e_sql "$tav" "INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES
  (1, 'Calibrador', 'DL-10', 0), (2, 'Báscula de línea', 'BAL', -1), (3, 'Balanza en red', 'RED', -1), (4, 'Sin equipo', 'NADA', -1)"

# Lamp p of the window: the column right of the pages, one port every 24 pixels.
lampara() { echo 771 $((102 + ($1 - 1) * 24)); }
rojo='#FF0000' verde='#00FF00'

# ---- the start opens ports 2 and 3, leaves 1 closed and the "NADA" port 4 red
e2e_arranca_estacion "$planta"
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
e2e_espera_color "$estacion" $(lampara 2) "$verde"
e2e_espera_color "$estacion" $(lampara 3) "$verde"
e2e_sin_mensajes
e2e_igual "$rojo" "$(e2e_color_en "$estacion" $(lampara 1))" "port 1, stored closed, is red"
e2e_igual "$rojo" "$(e2e_color_en "$estacion" $(lampara 4))" "the NADA port is red"
e2e_foto estacion-puertos

# ---- the first page by a click on its tab, then its open button
cat "$E2E_RAIZ/com1b" >"$E2E_RAIZ/com1.rx" 2>/dev/null &
E2E_PIDS+=($!)
e2e_clic_en 20 100
e2e_clic_en 330 40
e2e_espera_color "$estacion" $(lampara 1) "$verde"
e2e_sin_mensajes
e2e_foto puerto-1-abierto
recibido() { [ "$(od -An -c "$E2E_RAIZ/com1.rx" | tr -d ' \n')" = 'S1A1000\r' ]; }
e2e_espera "the initialisation text on COM1" recibido
e2e_log "ok: COM1 received S1A1000 and a carriage return"

# ---- the close box does not end it; SIGTERM does, with every flag kept
E2E_VENTANA=$estacion
e2e_tecla alt+F4
e2e_espera "the station window to keep the keyboard" e2e_tiene_foco
kill -0 "$E2E_PID" || e2e_falla "the close box ended the station"
e2e_termina
e2e_igual "1:-1|2:-1|3:-1|4:-1" "$(e2e_sql "$tav" "SELECT group_concat(Puert || ':' || [Open], '|') FROM (SELECT * FROM COMPUERTOS ORDER BY Puert)")" "the open flags"
e2e_igual ok "$(e2e_sql "$tav" "PRAGMA integrity_check")" "the configuration database is whole"

# ---- the next start opens port 1 again and shows its page
e2e_arranca_estacion "$planta"
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
e2e_espera_color "$estacion" $(lampara 1) "$verde"
e2e_espera_color "$estacion" $(lampara 2) "$verde"
e2e_igual "$rojo" "$(e2e_color_en "$estacion" $(lampara 4))" "the NADA port stays red"
e2e_sin_mensajes
e2e_foto reinicio
e2e_termina
